// The count box: shown from the batter's readiness to the ball in play,
// placed below the score panel while that shows; in the derby its four
// numbers every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "frontend/derby.h"
#include "match/count_box.h"
#include "match/layout.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "tests/support/solid_frames.h"
#include "tests/support/test_fonts.h"

namespace {

// The fills and the text colour all differ, so one pixel tells which background frame was drawn
// and whether a digit covers it.
constexpr uint8_t COUNT_FILL = 50, DERBY_FILL = 51, GLYPH = 9, TEXT = 123;
constexpr uint16_t BOX_W = 128, BOX_H = 84;

class CountBox : public ::testing::Test {
protected:
    void SetUp() override {
        game_options = {};
        // The resolution must be chosen before the layout positions that depend on it are
        // computed.
        game_options.hi_res = 1;
        init_3d_game_resolution_dependant_globals();
        count_w = BOX_W, count_h = BOX_H;
        game_mode = GM_EXHIBITION;
        reset_event_lists();
        // Indices 0 to 30 exist, and only 29 and 30, the two backgrounds, have the full box size;
        // the rest are small fillers.
        std::vector<solidframes::SolidFrame> shapes(31, solidframes::SolidFrame{4, 4, 0, 0, 1});
        shapes[29] = {BOX_W, BOX_H, 0, 0, COUNT_FILL};
        shapes[30] = {BOX_W, BOX_H, 0, 0, DERBY_FILL};
        gico_.emplace(SET_GICO, shapes);
        fonts_.emplace(4, GLYPH);
        // The render record keeps a raw pointer into this vector, so it must not be resized after
        // the pointer is taken.
        image_.assign(size_t(BOX_W) * BOX_H, 0);
        render_ = {};
        render_.buffer = image_.data();
        render_.buffer_size = uint32_t(image_.size());
        motion_ = {};
        // The box's first two pointers lead back to itself, so it can be updated with no other
        // actor around.
        box_ = Actor{&box_, &box_, nullptr, &render_, nullptr, &motion_};
        panel_render_ = {};
        panel_ = Actor{nullptr, nullptr, nullptr, &panel_render_, nullptr, nullptr};
        score_panel_actor = &panel_;
    }
    void TearDown() override {
        // The global points into this fixture and must be cleared before the fixture goes away.
        score_panel_actor = nullptr;
        fonts_.reset();
        gico_.reset();
    }
    // Runs one frame: events are posted into the current list, the box reads them, and the swap
    // then retires them so that the next call does not see them again.
    void Frame(std::initializer_list<GameEvent> events) {
        for (GameEvent e : events) post_event_now(e);
        count_box_update(&box_);
        swap_event_lists();
    }
    // Pixels of the text colour on the row above a number's baseline, from x0 on.
    int TextPixels(int x0, int x1, int baseline) const {
        // Rows are BOX_W bytes wide, and x1 itself is not counted.
        const auto row = image_.begin() + (baseline - 1) * BOX_W;
        return int(std::count(row + x0, row + x1, TEXT));
    }

    std::optional<solidframes::SolidSet> gico_;
    std::optional<testfonts::RasterFont> fonts_;
    std::vector<uint8_t> image_;
    ActorRender render_{}, panel_render_{};
    ActorMotion motion_{};
    Actor box_{}, panel_{};
};

TEST_F(CountBox, ShownFromTheReadyBatterAndPlacedByTheScorePanel) {
    // Action 100 is the hidden state; event 80 moves it on to 103 and event 82 brings it back to
    // 100.
    motion_.action = 100;
    balls = 3, strikes = 2, outs = 1;
    Frame({});
    EXPECT_EQ(render_.visible, 0);
    Frame({80});
    EXPECT_EQ(motion_.action, 103);
    EXPECT_EQ(image_[0], COUNT_FILL);
    EXPECT_EQ(TextPixels(count_balls_x, count_balls_x + 8, count_balls_y), 4) << "one digit";
    // The panel goes on, off and on again to show that the height is worked out afresh each frame,
    // in both directions.
    for (uint8_t panel : {1, 0, 1}) {
        panel_render_.visible = panel;
        Frame({});
        EXPECT_EQ(render_.visible, 1);
        EXPECT_EQ(motion_.x, 10);
        EXPECT_EQ(motion_.y, panel ? count_y_low : hud_top_y) << int(panel);
        EXPECT_EQ(render_.shown_w, BOX_W);
    }
    score_panel_actor = nullptr;  // no score panel in this match
    Frame({});
    EXPECT_EQ(motion_.y, hud_top_y);
    Frame({82});
    EXPECT_EQ(motion_.action, 100);
    // The box is checked one frame after event 82, when the hidden state has been acted on.
    Frame({});
    EXPECT_EQ(render_.visible, 0);
}

TEST_F(CountBox, TheDerbysFourNumbersEveryFrame) {
    game_mode = GM_DERBY;
    derby_round = 1, derby_hitter = 2;
    // The derby tables are indexed by round, then hitter. The four values 7, 10, 345 and 4123 have
    // one to four digits, hence 4, 8, 12 and 16 text pixels on the sampled row.
    derby_home_runs[1][2] = 7;
    derby_outs_left = 10;
    derby_distance = 345;
    derby_longest[1][2] = 4123;
    // The state that hides the box in a match does not hide it here.
    motion_.action = 100;
    panel_render_.visible = 1;
    Frame({});
    EXPECT_EQ(render_.visible, 1);
    EXPECT_EQ(motion_.x, 10);
    EXPECT_EQ(motion_.y, hud_top_y) << "the score panel is never beside it in the derby";
    EXPECT_EQ(image_[0], DERBY_FILL);
    // Each number centred on its spot, one to four digits 4 pixels wide.
    EXPECT_EQ(TextPixels(derby_num1_x - 14, derby_num1_x + 14, derby_num1_y), 4);
    EXPECT_EQ(TextPixels(derby_num2_x - 14, derby_num2_x + 14, derby_num2_y), 8);
    EXPECT_EQ(TextPixels(derby_num3_x - 14, derby_num3_x + 14, derby_num3_y), 12);
    EXPECT_EQ(TextPixels(derby_num4_x - 14, derby_num4_x + 14, derby_num4_y), 16);
    // Going from 10 to 9 loses a digit; 8 pixels left on the row would mean that the old number
    // had not been wiped.
    derby_outs_left = 9;
    Frame({});
    EXPECT_EQ(TextPixels(derby_num2_x - 14, derby_num2_x + 14, derby_num2_y), 4) << "redrawn every frame";
    // These globals outlive the fixture, so they are put back to zero for later tests.
    derby_home_runs[1][2] = 0, derby_longest[1][2] = 0, derby_round = 0, derby_hitter = 0;
}

}  // namespace
