// The swing gauge of THE SHOW: the filled length by contact quality, the bar
// blanked above it, redrawn only on change, reset after the swing.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/overlays.h"
#include "match/swing_gauge.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "tests/support/solid_frames.h"

namespace {

// The image is cleared to 0 before the drawing checks, so 0 means untouched and these two colours
// can only come from a fresh draw.
constexpr uint8_t BAR = 40, BLANK = 1;
constexpr uint16_t W = 24, H = 100;
constexpr int16_t HOT_X = 12, HOT_Y = 96;

class SwingGauge : public ::testing::Test {
protected:
    void SetUp() override {
        game_options = {};
        game_options.hi_res = 1;
        game_options.batter_skill_1 = 3;
        init_3d_game_resolution_dependant_globals();
        game_mode = GM_EXHIBITION;
        reset_event_lists();
        reset_sim_steps();
        // Frame 17 is the bar; the others are 4 x 4 fillers so that the set reaches that index.
        std::vector<solidframes::SolidFrame> shapes(18, solidframes::SolidFrame{4, 4, 0, 0, 1});
        shapes[17] = {W, H, HOT_X, HOT_Y, BAR};
        // On a repeated SetUp, emplace first destroys the old SolidSet, which gives the real set
        // back, so the new one saves the real frames and not the solid ones.
        gico_.emplace(SET_GICO, shapes);
        image_.assign(size_t(W) * H, 0);
        render_ = {};
        render_.buffer = image_.data();
        render_.buffer_size = uint32_t(image_.size());
        motion_ = {};
        motion_.action = 100;
        gauge_ = Actor{&gauge_, &gauge_, nullptr, &render_, nullptr, &motion_};
        batter_motion_ = {};
        batter_ = Actor{nullptr, nullptr, nullptr, nullptr, nullptr, &batter_motion_};
        batter_actor = &batter_;
        const CameraView& p = camera_presets[0];
        camera_place(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    }
    void TearDown() override {
        batter_actor = nullptr;
        gico_.reset();
    }
    void Frame(std::initializer_list<GameEvent> events) {
        // The events go in before the update that must see them; the lists are swapped only after
        // it, to close the frame.
        for (GameEvent e : events) post_event_now(e);
        swing_gauge_update(&gauge_);
        swap_event_lists();
    }
    // Blanked rows in the bar's middle column.
    int Blanked() const {
        int n = 0;
        for (int y = 0; y < H; ++y) n += image_[size_t(y) * W + HOT_X] == BLANK;
        return n;
    }

    std::optional<solidframes::SolidSet> gico_;
    std::vector<uint8_t> image_;
    ActorRender render_{};
    ActorMotion motion_{};
    Actor gauge_{};
    ActorMotion batter_motion_{};
    Actor batter_{};
};

TEST_F(SwingGauge, FilledByTheStridesQualityAndResetAfterTheSwing) {
    // These values fit a straight line from 20 (empty) to 100 (full): 60 is 40 of the 80 steps, so
    // half.
    EXPECT_EQ(swing_gauge_filled(20), 0);
    EXPECT_EQ(swing_gauge_filled(60), gauge_len / 2);
    EXPECT_EQ(swing_gauge_filled(100), gauge_len);
    Frame({150});  // the stride starts: drawn at once, at swing_ticks 0
    EXPECT_EQ(motion_.action, 103);
    EXPECT_EQ(swing_gauge_last, 20);
    EXPECT_EQ(Blanked(), gauge_len);
    struct Step {
        uint8_t swing_ticks;
        uint16_t value;
        int blanked;
    };
    // Quality is at 100 at 8 ticks and back to 20 at 30. The half case subtracts the rounded-down
    // fill, so an odd length still adds up: 75 would fill 37 and blank 38.
    const Step steps[] = {{4, 60, gauge_len - gauge_len / 2}, {8, 100, 0}, {30, 20, gauge_len}};
    for (const Step& s : steps) {
        batter_motion_.bat_flags[BAT_SWING_TICKS] = s.swing_ticks;
        std::fill(image_.begin(), image_.end(), 0);
        Frame({});
        EXPECT_EQ(swing_gauge_last, s.value) << int(s.swing_ticks);
        EXPECT_EQ(Blanked(), s.blanked) << int(s.swing_ticks);
        EXPECT_EQ(render_.visible, 1);
    }
    EXPECT_EQ(motion_.x, gauge_x_right - HOT_X);
    EXPECT_EQ(motion_.y, scale_y(357) - HOT_Y);
    std::fill(image_.begin(), image_.end(), 0);
    // The ticks are still 30, so the quality is again 20, equal to swing_gauge_last, and the
    // cleared image stays 0.
    Frame({});  // unchanged: only shown
    EXPECT_EQ(image_[0], 0);
    Frame({148});  // the refresh redraws
    // The gauge is empty here, yet the corner pixel lies outside the blanked part and shows the
    // bar's colour.
    EXPECT_EQ(image_[0], BAR);

    Frame({156});  // the swing starts
    EXPECT_EQ(motion_.action, 205);
    // The frame that posted 156 is the first of 30 in action 205; the one after these 29 ends the
    // swing.
    for (int i = 0; i < 29; ++i) Frame({});
    EXPECT_EQ(motion_.action, 205);
    Frame({});
    EXPECT_EQ(motion_.action, 100);
    EXPECT_EQ(swing_gauge_last, 0xFFFF);
    EXPECT_EQ(render_.visible, 0);
}

TEST_F(SwingGauge, OnlyForTheShowInTheBattingView) {
    for (int c = 0; c < 3; ++c) {
        // The fixture has already run SetUp once; running it again for each case undoes what the
        // case before changed.
        SetUp();
        if (c == 0) game_options.batter_skill_1 = 2;  // FARM
        if (c == 1) game_mode = GM_DERBY;
        if (c == 2) {
            const CameraView& p = camera_presets[1];
            camera_place(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
        }
        // Starts as if a stride were already being shown, so the update has to clear a live gauge
        // and not merely decline to start one.
        motion_.action = 103;
        swing_gauge_last = 60;
        Frame({150});
        EXPECT_EQ(motion_.action, 100) << c;
        EXPECT_EQ(swing_gauge_last, 0xFFFF) << c;
        EXPECT_EQ(render_.visible, 0) << c;
    }
}

}  // namespace
