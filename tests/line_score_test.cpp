// The line score's columns by inning and half, and its box drawn and rolled
// open in both screen modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/options.h"
#include "match/layout.h"
#include "match/line_score.h"
#include "match/match_state.h"
#include "onfield/actors.h"

namespace {

TEST(LineScore, ColumnsShownByInningAndHalf) {
    struct Case {
        uint8_t inning, half;
        int visitors, home;
    };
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
        inning = 12, half_inning = 1;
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
            EXPECT_EQ(render.shown_h, step < 6 ? lscore_h / (6 - step) : lscore_h) << step;
            EXPECT_EQ(render.shown_w, lscore_w);
            EXPECT_EQ(motion.x, (hi ? 320 : 160) - lscore_w / 2);
            EXPECT_EQ(motion.y, hi ? 150 : 75);
        }
    }
}

}  // namespace
