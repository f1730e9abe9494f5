// The score panel: both sides' names and runs and the inning, each name cut
// before the runs column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/teams.h"
#include "match/layout.h"
#include "match/match_setup.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "tests/support/solid_frames.h"
#include "tests/support/test_fonts.h"

namespace {

constexpr uint8_t GLYPH = 9, RUNS = 123;

// The columns of the name colour on a row's text and the runs' columns, in
// both modes, for the club with the longest short name.
TEST(ScorePanel, NamesEndBeforeTheRunsColumn) {
    int longest = 0;
    for (int t = 1; t < TEAM_COUNT; ++t)
        if (std::strlen(team_short_names[t]) > std::strlen(team_short_names[longest])) longest = t;
    for (uint8_t hi_res : {1, 0}) {
        SCOPED_TRACE(hi_res ? "hi-res" : "lo-res");
        game_options = {};
        game_options.hi_res = hi_res;
        game_options.team1 = game_options.team2 = uint8_t(longest);
        init_3d_game_resolution_dependant_globals();
        spanel_w = hi_res ? 120 : 60, spanel_h = hi_res ? 80 : 48;
        reset_event_lists();
        std::vector<solidframes::SolidFrame> shapes(29, solidframes::SolidFrame{4, 4, 0, 0, 1});
        shapes[28] = {uint16_t(spanel_w), uint16_t(spanel_h), 0, 0, 0};
        solidframes::SolidSet gico(SET_GICO, shapes);
        testfonts::RasterFont font(hi_res ? 7 : 4, GLYPH);  // about the match font's letters
        std::vector<uint8_t> image(size_t(spanel_w) * spanel_h, 0);
        ActorRender render{};
        render.buffer = image.data();
        render.buffer_size = uint32_t(image.size());
        ActorMotion motion{};
        motion.action = 82;
        Actor panel{&panel, &panel, nullptr, &render, nullptr, &motion};
        score_panel_update(&panel);

        for (int16_t baseline : {spanel_row1_y, spanel_row2_y}) {
            int name_right = -1, runs_left = spanel_w;
            for (int x = 0; x < spanel_w; ++x) {
                const uint8_t v = image[size_t(baseline - 1) * spanel_w + size_t(x)];
                if (v == GLYPH) name_right = x;
                if (v == RUNS) runs_left = std::min(runs_left, x);
            }
            EXPECT_GE(name_right, spanel_name_x) << "the name is drawn";
            EXPECT_LT(runs_left, spanel_w) << "the runs are drawn";
            EXPECT_LT(name_right, runs_left);
        }
    }
}

}  // namespace
