// The match's wind: parks with and without it, the directions and speeds the
// draws give, the arrow's sector by the angle to the camera, and the vector.
#include <gtest/gtest.h>

#include "foundation/blit.h"
#include "foundation/options.h"
#include "match/layout.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "match/wind.h"
#include "onfield/random.h"

namespace {

// Checks the choice of the wind, the arrow's sector and the wind vector against fixed numbers. The
// functions work on globals, so each test sets the options, the seed or the wind itself, makes the
// call and reads back what was left. choose_wind gives speed and direction, set_wind_vector turns
// them into two 8.8 numbers, and wind_panel_update does both over successive calls. The seed also
// serves as a witness: if it hasn't moved, nothing was drawn.
TEST(Wind, ChosenByThePark) {
    game_options = {};
    game_options.wind = 1;
    struct Case {
        int park;
        bool wind;
    };
    for (const Case& c : {Case{0, false}, Case{6, false}, Case{11, false}, Case{20, false}, Case{16, true},
                          Case{5, true}, Case{27, true}}) {
        rng_seed = 1234;
        // A speed left over from before shows that a park without wind clears it.
        wind_speed = 9;
        EXPECT_EQ(choose_wind(c.park), c.wind) << c.park;
        if (!c.wind) {
            EXPECT_EQ(wind_speed, 0) << c.park;
            EXPECT_EQ(rng_seed, 1234) << c.park;  // nothing drawn
        } else {
            uint16_t expected = 1234;  // the sector, the offset, and the speed unless the spread is 0
            for (int i = 0; i < (c.park == 16 ? 2 : 3); ++i) expected = lfsr16_step(expected);
            EXPECT_EQ(rng_seed, expected) << c.park;
        }
    }
    game_options.wind = 0;
    wind_speed = 9;
    EXPECT_FALSE(choose_wind(5));
    EXPECT_EQ(wind_speed, 0);
}

TEST(Wind, DirectionsAndSpeedsOverManyDraws) {
    game_options = {};
    game_options.wind = 1;
    int wrapped = 0;
    for (uint16_t seed = 1; seed < 3000; ++seed) {
        rng_seed = seed;
        ASSERT_TRUE(choose_wind(16));
        // The offset runs from -27 to 17, so the 270 sector covers 243 to 287.
        EXPECT_GE(wind_direction, 243);  // always the 270 sector, at speed 1
        EXPECT_LE(wind_direction, 287);
        EXPECT_EQ(wind_speed, 1);
        // Both parks start from the same seed, so the draws of the first don't shift those of the
        // second.
        rng_seed = seed;
        ASSERT_TRUE(choose_wind(3));
        EXPECT_GE(wind_direction, 0);
        EXPECT_LE(wind_direction, 359);
        EXPECT_GE(wind_speed, 5);  // 10 - 10 / 2 + 0..9
        EXPECT_LE(wind_speed, 14);
        if (wind_direction >= 333) ++wrapped;  // only 0 - 27..-1 lands there
    }
    EXPECT_GT(wrapped, 0);
}

TEST(Wind, ArrowSectorsAndVector) {
    struct Case {
        int angle, sector;
    };
    // The angles sit on both sides of a change: 10 and 11, 32 and 33, 337 and 338. From 338 on the
    // arrow is back in sector 0.
    for (const Case& c : {Case{0, 0}, Case{10, 0}, Case{11, 1}, Case{32, 1}, Case{33, 2}, Case{180, 8},
                          Case{337, 15}, Case{338, 0}, Case{359, 0}}) {
        EXPECT_EQ(wind_sector(c.angle), c.sector) << c.angle;
    }
    wind_direction = 0, wind_speed = 10;
    set_wind_vector();
    EXPECT_EQ(wind_vector[0].whole, 2);
    EXPECT_EQ(wind_vector[0].fraction, 0);
    EXPECT_EQ(wind_vector[1].whole, 0);
    wind_direction = 90, wind_speed = 7;
    set_wind_vector();
    EXPECT_EQ(wind_vector[0].whole, 0);
    EXPECT_EQ(wind_vector[1].whole, 1);
    // 7 / 5 is 1.4, and 0.4 * 256 = 102.4 is cut to 102.
    EXPECT_EQ(wind_vector[1].fraction, 102);  // 7 / 5 in 8.8
}

// The panel draws the wind once in a pitching view, places itself by the
// batter's side and computes the vector only when it draws.
TEST(Wind, ThePanelChoosesAndDrawsTheWind) {
    game_options = {};
    game_options.wind = 1;
    game_options.park_team = 3;
    reset_cameras();
    reset_event_lists();
    ActorRender render{};
    ActorMotion motion{};
    Actor panel{&panel, &panel, nullptr, &render, nullptr, &motion};
    motion.action = 82;
    wind_vector[0] = wind_vector[1] = {};
    rng_seed = 99;
    wind_panel_update(&panel);
    EXPECT_EQ(render.visible, 0) << "not in a pitching view";
    EXPECT_EQ(rng_seed, 99);
    // The view counts as a pitching view once the camera stands at this preset.
    const CameraView& p = camera_presets[1];
    camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    wind_panel_update(&panel);
    EXPECT_EQ(motion.action, 103);
    EXPECT_NE(rng_seed, 99) << "the wind is drawn";
    // The first call in view only chooses the wind. The vector stays zero until the next call, and
    // the OR tests all four parts at once.
    EXPECT_EQ(wind_vector[0].whole | wind_vector[0].fraction | wind_vector[1].whole | wind_vector[1].fraction, 0);
    wind_panel_update(&panel);
    EXPECT_EQ(render.visible, 1);
    EXPECT_EQ(motion.x, wind_x_right) << "no batter: right-handed";
    EXPECT_EQ(motion.y, wind_y);
    EXPECT_EQ(motion.value, wrap_degrees(wind_direction - camera_heading())) << "the angle it drew";
    // Keeps the panel's result, since the call below overwrites the globals; equal values show the
    // panel used the same direction and speed.
    FixedPair drawn[2] = {wind_vector[0], wind_vector[1]};
    set_wind_vector();
    EXPECT_EQ(drawn[0].whole, wind_vector[0].whole);
    EXPECT_EQ(drawn[1].fraction, wind_vector[1].fraction);

    // Switching the option off while the panel is showing must both still the wind and hide the
    // panel.
    game_options.wind = 0;
    wind_panel_update(&panel);
    EXPECT_EQ(wind_speed, 0);
    EXPECT_EQ(render.visible, 0);

    EXPECT_EQ(wind_arrow(5).frame, 33);
    EXPECT_EQ(wind_arrow(5).flips, BLIT_MIRROR_Y);
    EXPECT_EQ(wind_arrow(12).flips, BLIT_MIRROR_X);
    EXPECT_EQ(wind_arrow(9).flips, BLIT_MIRROR_X | BLIT_MIRROR_Y);
}

}  // namespace
