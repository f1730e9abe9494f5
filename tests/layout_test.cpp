// Authored coordinates in each ScreenMode, and the stop on an unset mode.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/options.h"
#include "match/layout.h"

// Checks the scaling functions and the layout globals against authored numbers. The scalers read
// game_options.ScreenMode on each call, while init_3d_game_resolution_dependant_globals turns the
// hi_res option into a ScreenMode and fills the globals and needle lists for it. The options and
// layout are shared global state, so a test sets the mode it needs before it reads anything.
TEST(Layout, ScalingByScreenMode) {
    struct Case {
        uint8_t mode;
        int16_t in;
        int16_t x, y, w, h;
    };
    // In mode 3 only y and h take the 6/10 factor: 275 * 6 / 10 = 165, while x and w halve to 137.
    // The -3 rows tell a shift from a division, since -3 / 2 would give -1 and not -2.
    const Case cases[] = {
        {1, 275, 275, 275, 275, 275},
        {2, 275, 137, 137, 137, 137},
        {3, 275, 137, 165, 137, 165},
        {2, -3, -2, -2, -2, -2},  // arithmetic shift rounds down
        {3, -3, -2, -1, -2, -1},  // times 6/10 rounds toward zero
        {1, 640, 640, 640, 640, 640},
        {2, 640, 320, 320, 320, 320},
        {7, 99, 99, 99, 99, 99},  // any other mode keeps the value
    };
    for (const Case& c : cases) {
        game_options.ScreenMode = c.mode;
        EXPECT_EQ(scale_x(c.in), c.x) << int(c.mode) << " " << c.in;
        EXPECT_EQ(scale_y(c.in), c.y) << int(c.mode) << " " << c.in;
        EXPECT_EQ(scale_w(c.in), c.w) << int(c.mode) << " " << c.in;
        EXPECT_EQ(scale_h(c.in), c.h) << int(c.mode) << " " << c.in;
    }
    game_options.ScreenMode = 1;
    EXPECT_EQ(scale_y(275) / 2, 137);
    for (uint8_t mode : {1, 2, 3}) {
        game_options.ScreenMode = mode;
        EXPECT_EQ(scale_x(640) / 2, mode == 1 ? 320 : 160);
    }
}

TEST(LayoutDeathTest, UnsetScreenModeStopsWithItsText) {
    // The threadsafe style runs the test program afresh for the child process, so the child does
    // not depend on a fork of the running one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int16_t (*op)(int16_t) : {scale_x, scale_y, scale_w, scale_h}) {
        EXPECT_EXIT(
            {
                game_options.ScreenMode = 0;
                op(10);
            },
            ::testing::ExitedWithCode(255), "Undefined ScreenMode!");
    }
}

TEST(Layout, ValuesFollowTheHiResOptionEveryTime) {
    struct Sample {
        const char* name;
        // A pointer, not a copy: the table is built once, and each check reads what the latest
        // init stored.
        const int16_t* value;
        int16_t lo, hi;
    };
    const Sample samples[] = {
        {"hud_right_x", &hud_right_x, 270, 550},   {"hud_top_y", &hud_top_y, 13, 10},
        {"pbox_max_w", &pbox_max_w, 140, 200},     {"pbox_buf_h", &pbox_buf_h, 83, 134},
        {"pbox_y_two", &pbox_y_two, 7, 25},        {"meter_steps", &meter_steps, 79, 163},
        {"lscore_w", &lscore_w, 224, 388},         {"lscore_head_dx", &lscore_head_dx, 4, 0},
        {"lscore_e_x", &lscore_e_x, 210, 351},     {"lscore_caption_y", &lscore_caption_y, 52, 92},
        {"count_outs_y", &count_outs_y, 40, 60},   {"derby_num4_y", &derby_num4_y, 56, 75},
        {"radar_d1_x", &radar_d1_x, 29, 57},       {"wind_x_left", &wind_x_left, 255, 520},
        {"wind_speed_y", &wind_speed_y, 18, 28},   {"diamond_scale", &diamond_scale, 75, 106},
        {"diamond_half_far", &diamond_half_far, 26, 51},
        {"card_text_x", &card_text_x, 24, 132},    {"gauge_base", &gauge_base, 22, 38},
        {"spanel_row2_y", &spanel_row2_y, 37, 64}, {"dueup_row_gap", &dueup_row_gap, 3, 6},
        {"pause_panel_h", &pause_panel_h, 91, 152}, {"posn_panel_y", &posn_panel_y, 33, 16},
        {"posn_panel_w", &posn_panel_w, 232, 460}, {"posn_panel_h", &posn_panel_h, 101, 169},
    };
    game_options = {};
    // The third pass catches a global that the high layout leaves at its low value.
    for (uint8_t hi : {1, 0, 1}) {  // the low layout after a high one, and back
        game_options.hi_res = hi;
        init_3d_game_resolution_dependant_globals();
        EXPECT_EQ(game_options.ScreenMode, hi ? 1 : 2);
        for (const Sample& s : samples) EXPECT_EQ(*s.value, hi ? s.hi : s.lo) << s.name << " hi-res " << int(hi);
    }
}

TEST(Layout, NeedleListsFollowTheirArc) {
    struct Arc {
        uint8_t hi;
        bool outer;
        double radius;
        NeedlePoint first, middle, last;
    };
    // Screen y grows downward, so the arc opens at the bottom: it starts at the lower left, for
    // example (-13, 13), and its top has a negative y.
    const Arc arcs[] = {
        {0, true, 18.5, {-13, 13}, {0, -18}, {13, 13}},
        {0, false, 6.0, {-4, 4}, {0, -6}, {4, 4}},
        {1, true, 38.0, {-27, 27}, {0, -37}, {27, 27}},
        {1, false, 12.5, {-9, 9}, {0, -12}, {9, 9}},
    };
    for (const Arc& a : arcs) {
        game_options.hi_res = a.hi;
        init_3d_game_resolution_dependant_globals();
        const NeedlePoint* p = a.outer ? meter_needle_outer : meter_needle_inner;
        const int n = meter_steps;
        auto same = [](NeedlePoint u, NeedlePoint v) { return u.x == v.x && u.y == v.y; };
        EXPECT_TRUE(same(p[0], a.first)) << int(a.hi) << a.outer;
        // Both step counts are odd, so there is an exact middle entry: 39 of 79, or 81 of 163.
        EXPECT_TRUE(same(p[(n - 1) / 2], a.middle)) << int(a.hi) << a.outer;
        EXPECT_TRUE(same(p[n - 1], a.last)) << int(a.hi) << a.outer;
        // A zero point follows the last step, and the loop below checks that no earlier entry
        // equals it, so it marks the end unambiguously.
        EXPECT_TRUE(same(p[n], NeedlePoint{0, 0}));
        double previous = 1e9;
        for (int i = 0; i < n; ++i) {
            EXPECT_FALSE(same(p[i], NeedlePoint{0, 0}));
            // The tolerance covers whole-pixel points: (0, -37) is a full pixel short of radius
            // 38.
            EXPECT_NEAR(std::hypot(p[i].x, p[i].y), a.radius, 1.3) << i;
            // Clockwise on screen from the lower left over the top: the angle (y up) falls.
            double angle = std::atan2(-p[i].y, p[i].x) * 180.0 / 3.14159265358979323846;
            // atan2 gives -135 degrees for the lower left start. Adding 360 makes it 225, so the
            // angle falls without a jump to -45 at the lower right.
            if (angle < -90.0) angle += 360.0;
            // Equal angles pass because neighbouring steps can land on the same pixel, above all
            // on the small inner arc.
            EXPECT_LE(angle, previous + 1e-9) << i;
            previous = angle;
        }
    }
}
