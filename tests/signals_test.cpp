// The catcher's signals: the practice pattern in turn and round again, the
// pitcher script's sign elsewhere, the sign's poses drawn by the catcher.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_setup.h"
#include "match/overlays.h"
#include "match/radar_gun.h"
#include "match/signals.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/scripts.h"
#include "tests/support/solid_frames.h"

namespace {

// Drives signals_update one frame at a time with posted events and checks the sign actor it moves.
// The fixture links that actor to itself, gives it its own render, motion and sequence blocks, and
// points the global catcher_actor at a second actor. The sign's frames are solid colours, so one
// byte of the drawn image tells which pose was shown. Frame posts its events, runs the update and
// then swaps the event lists, so the update meets an event in the call that posted it.
constexpr uint8_t POSE_COLOUR = 60;  // + the sign frame

class Signals : public ::testing::Test {
protected:
    void SetUp() override {
        game_options = {};
        game_options.hi_res = 1;
        game_options.signals = 1;
        init_3d_game_resolution_dependant_globals();
        game_mode = GM_PITCHING_PRACTICE;
        program_state = PS_HUMAN_FIELDS;
        strike_zone = {30, 10, 20, 40, 18};
        reset_event_lists();
        reset_sim_steps();
        std::vector<solidframes::SolidFrame> shapes;
        // Nine frames coloured 60 to 68, so a picture full of 61 can only be frame 1.
        for (uint8_t i = 0; i < 9; ++i) shapes.push_back({12, 16, 6, 8, uint8_t(POSE_COLOUR + i)});
        sign_.emplace(SET_SIGN, shapes);
        const uint8_t repertoire[4] = {1, 6, 2, 9};
        std::copy(repertoire, repertoire + 4, pitch_repertoire);
        // One byte for each pixel of a 12 by 16 frame, 192 in all, so a pose fills the buffer
        // exactly.
        image_.assign(12 * 16, 0);
        render_ = {};
        render_.buffer = image_.data();
        render_.buffer_size = uint32_t(image_.size());
        motion_ = {};
        motion_.action = 82;
        sequence_ = {};
        signs_ = Actor{&signs_, &signs_, nullptr, &render_, &sequence_, &motion_};
        catcher_motion_ = {};
        catcher_ = Actor{nullptr, nullptr, nullptr, nullptr, nullptr, &catcher_motion_};
        catcher_actor = &catcher_;
    }
    void TearDown() override {
        // The global must not go on pointing at catcher_ once the fixture is destroyed.
        catcher_actor = nullptr;
        sign_.reset();
    }
    void Frame(std::initializer_list<GameEvent> events) {
        for (GameEvent e : events) post_event_now(e);
        signals_update(&signs_);
        swap_event_lists();
    }

    std::optional<solidframes::SolidSet> sign_;
    std::vector<uint8_t> image_;
    ActorRender render_{};
    ActorMotion motion_{};
    ActorSequence sequence_{};
    Actor signs_{};
    ActorMotion catcher_motion_{};
    Actor catcher_{};
};

TEST_F(Signals, PracticeRunsThroughTheThirtySixSignsAndStartsAgain) {
    Frame({});
    EXPECT_EQ(motion_.action, 100);
    // Two rounds: in the second the modulo starts again at entry 0, which checks the wrap after
    // the last signal.
    for (int pitch = 0; pitch < 2 * PRACTICE_SIGNALS; ++pitch) {
        const PracticeSignal& want = pitching_practice_signals[pitch % PRACTICE_SIGNALS];
        Frame({76});
        ASSERT_EQ(motion_.action, 103) << pitch;
        EXPECT_EQ(catcher_sign, want.slot) << pitch;
        // The first entry's x of -3, for instance, must give a target x of -6.
        EXPECT_EQ(signal_target.x, 2 * want.x) << pitch;
        EXPECT_EQ(signal_target.y, 2 * want.y + 30) << pitch;
        EXPECT_EQ(sequence_.animation, 26 + want.slot);
        Frame({77});  // the pitch is chosen
        EXPECT_EQ(motion_.action, 100);
    }
    EXPECT_EQ(pitching_practice_signals[0].x, -3);
    EXPECT_EQ(pitching_practice_signals[35].slot, 3);
}

TEST_F(Signals, TheSignsPosesUntilTheLastStaysUp) {
    // Non-zero values, because the sign's own motion block starts zeroed: finding them there later
    // shows they came from the catcher.
    catcher_motion_.mirror = 1;
    catcher_motion_.shade = 4;
    Frame({});
    // Event 76 posted twice in one frame must still leave slot 0 as the sign.
    Frame({76, 76});
    ASSERT_EQ(catcher_sign, 0);
    int frames = 0;
    // The cap of 100 frames turns an animation that never ends into a failed check for action 149
    // instead of a hang.
    while (motion_.action == 103 && frames < 100) {
        Frame({});
        ++frames;
    }
    EXPECT_EQ(motion_.action, 149) << "event 104 at the animation's end";
    EXPECT_GT(frames, 20);
    Frame({});
    EXPECT_EQ(render_.visible, 1);
    EXPECT_EQ(image_[0], POSE_COLOUR + 1) << "slot 0's last sign, one finger";
    EXPECT_EQ(motion_.mirror, 1);
    EXPECT_EQ(motion_.shade, 4);
    int16_t x, y;
    radar_spot(&x, &y);
    EXPECT_EQ(motion_.x, x);
    EXPECT_EQ(motion_.y, y + 28);
    EXPECT_EQ(render_.shown_w, 12);
    EXPECT_EQ(render_.shown_h, 16);
}

TEST_F(Signals, ElsewhereThePitcherScriptChoosesAndNothingShowsWithoutTheOption) {
    game_mode = GM_EXHIBITION;
    Frame({});
    Frame({76});
    EXPECT_EQ(catcher_sign, 0) << "no script loaded: the first slot's pitch";
    EXPECT_EQ(signal_target.x, pitcher_decision.target_x);
    EXPECT_EQ(signal_target.y, pitcher_decision.target_y);
    game_options.signals = 0;
    // Set to 1 beforehand so that the 0 below must come from the frame that runs with the option
    // off.
    render_.visible = 1;
    Frame({});
    EXPECT_EQ(render_.visible, 0);
}

}  // namespace
