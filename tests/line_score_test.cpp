// The line score's columns by inning and half, and its box drawn and rolled
// open in both screen modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/options.h"
#include "foundation/teams.h"
#include "match/layout.h"
#include "match/line_score.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "engine/platform/pads.h"
#include "foundation/pc_input.h"
#include "match/game_frame.h"
#include "match/overlays.h"
#include "tests/support/test_fonts.h"

namespace {

// A line-score actor with an image of the mode's box.
struct Box {
    // The image takes its size from the layout globals, so the layout must be initialised before a
    // Box is made.
    Box() : image(size_t(lscore_w) * size_t(lscore_h), 0) {
        render.buffer = image.data();
        render.buffer_size = uint32_t(image.size());
    }
    std::vector<uint8_t> image;
    ActorRender render{};
    ActorMotion motion{};
    // The actor points to itself and to its own Box's render and motion, so a Box must stay where
    // it was built; a copy would still point into the old one.
    Actor actor{&actor, &actor, nullptr, &render, nullptr, &motion};
};

TEST(LineScore, ColumnsShownByInningAndHalf) {
    struct Case {
        uint8_t inning, half;
        int visitors, home;
    };
    // The visitors' count stops at 10, and in a top half the home side shows one column fewer than
    // that capped count: the top of the 12th gives 10 and 9.
    const Case cases[] = {
        {1, 0, 1, 0}, {1, 1, 1, 1}, {9, 0, 9, 8}, {9, 1, 9, 9}, {10, 0, 10, 9}, {12, 0, 10, 9}, {12, 1, 10, 10},
    };
    for (const Case& c : cases) {
        inning = c.inning, half_inning = c.half;
        EXPECT_EQ(line_score_columns(1), c.visitors) << int(c.inning) << " " << int(c.half);
        EXPECT_EQ(line_score_columns(2), c.home) << int(c.inning) << " " << int(c.half);
    }
}

TEST(LineScore, DrawnIntoItsBoxAndRolledOpen) {
    for (uint8_t hi : {1, 0}) {
        game_options = {};
        game_options.hi_res = hi;
        init_3d_game_resolution_dependant_globals();
        // The bottom of the 12th shows all ten columns for both sides, the fullest box there is to
        // draw.
        inning = 12, half_inning = 1;
        // The 16 bytes past the box are a guard: buffer_size leaves them out, and they must still
        // be 0xEE after the drawing.
        std::vector<uint8_t> image(size_t(lscore_w) * size_t(lscore_h) + 16, 0xEE);
        ActorRender render{};
        ActorMotion motion{};
        Actor actor{&actor, &actor, nullptr, &render, nullptr, &motion};
        render.buffer = image.data();
        render.buffer_size = uint32_t(lscore_w) * uint32_t(lscore_h);
        draw_line_score(&actor);
        EXPECT_EQ(image[size_t(lscore_w) * 10 + 10], 65) << int(hi);  // the panel's fill
        EXPECT_TRUE(std::all_of(image.end() - 16, image.end(), [](uint8_t v) { return v == 0xEE; }));
        for (int step : {0, 3, 6}) {
            place_line_score(&actor, step);
            // The height is the full one divided by the steps left: with 110 lines, step 0 shows
            // 18 and step 3 shows 36. Step 6 needs its own case, since the divisor would be zero.
            EXPECT_EQ(render.shown_h, step < 6 ? lscore_h / (6 - step) : lscore_h) << step;
            EXPECT_EQ(render.shown_w, lscore_w);
            // Centred across the screen: 320 - 388 / 2 = 126 in the high mode, 160 - 224 / 2 = 48
            // in the low one.
            EXPECT_EQ(motion.x, (hi ? 320 : 160) - lscore_w / 2);
            EXPECT_EQ(motion.y, hi ? 150 : 75);
        }
    }
}

// The longest club names end before the first inning's cell in both modes.
TEST(LineScore, NamesEndBeforeTheInnings) {
    constexpr uint8_t GLYPH = 9;
    int longest = 0;
    for (int t = 1; t < TEAM_COUNT; ++t)
        if (std::strlen(team_short_names[t]) > std::strlen(team_short_names[longest])) longest = t;
    for (uint8_t hi : {1, 0}) {
        game_options = {};
        game_options.hi_res = hi;
        // Both sides get the longest name, so the visitors' and the home row are both put to the
        // test.
        game_options.team1 = game_options.team2 = uint8_t(longest);
        init_3d_game_resolution_dependant_globals();
        testfonts::RasterFont font(hi ? 7 : 4, GLYPH);  // about the match font's letters
        inning = 12, half_inning = 1;
        Box box;
        draw_line_score(&box.actor);
        const int first_cell = lscore_col0_x - lscore_cell_dx, last_cell = 10 * lscore_col_w + lscore_col0_x;
        for (int y : {lscore_team_y - 1, lscore_team_y + lscore_row_h - 1}) {
            const auto row = box.image.begin() + y * lscore_w;
            // Proves that a name was drawn at all; on a blank row the next check would pass for
            // nothing.
            EXPECT_NE(std::find(row + lscore_name_x, row + first_cell, GLYPH), row + first_cell) << "a name " << int(hi);
            EXPECT_EQ(std::find(row + first_cell, row + last_cell, GLYPH), row + last_cell) << "row " << y << " " << int(hi);
        }
    }
}

TEST(LineScore, OpensOnItsEventAndClosesEarlyOnAPress) {
    game_options = {};
    game_options.hi_res = 1;
    init_3d_game_resolution_dependant_globals();
    // Events and steps left by an earlier test would otherwise reach the first frame.
    reset_event_lists();
    reset_sim_steps();
    Pad pad{};
    player_one_pad = &pad;
    Box box;
    ActorRender& render = box.render;
    ActorMotion& motion = box.motion;
    Actor& actor = box.actor;
    motion.action = 100;
    // Plays one frame: events are posted before the update so it sees them at once, and the swap
    // afterwards keeps them from the next frame.
    auto frame = [&](std::initializer_list<GameEvent> events, uint32_t pressed = 0) {
        for (GameEvent e : events) post_event_now(e);
        pad.pressed = pressed;
        line_score_update(&actor);
        swap_event_lists();
    };
    frame({});
    EXPECT_EQ(render.visible, 0);
    // Event 78 takes the waiting action 100 to 104. The next frame draws the box and moves on to
    // 114, which rolls it open.
    frame({78});
    EXPECT_EQ(motion.action, 104);
    frame({});  // drawn
    EXPECT_EQ(motion.action, 114);
    std::vector<int> heights;
    for (int i = 0; i < 6; ++i) {
        frame({});
        heights.push_back(render.shown_h);
    }
    // Opening starts at step 1, so the heights run 22, 27, 36, 55 and 110. Step 5 already divides
    // by 1, and step 6 repeats the full height as the action becomes 102.
    EXPECT_EQ(heights, (std::vector<int>{110 / 5, 110 / 4, 110 / 3, 110 / 2, 110, 110}));
    EXPECT_EQ(motion.action, 102);
    frame({}, 1u << 10);  // a press while fully shown does nothing
    EXPECT_EQ(motion.action, 102);
    EXPECT_EQ(render.visible, 1);
    // Event 79 only switches to the closing action; the roll itself starts a frame later at step
    // 5, still at full height.
    frame({79});
    EXPECT_EQ(motion.action, 105);
    frame({});
    EXPECT_EQ(render.visible, 1);
    EXPECT_EQ(render.shown_h, 110 / 1);  // step 5
    frame({}, 1u << 17);  // a press while closing hides it at once
    EXPECT_EQ(render.visible, 0);
    EXPECT_EQ(motion.action, 100);
    // The pad is a local, so the global pointer must be cleared before it goes out of scope.
    player_one_pad = nullptr;
}

}  // namespace
