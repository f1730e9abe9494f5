// The pitch target cursor: its steps on the zone's plane and their bounds,
// the presses that set the target, the 7-inch limit of the nudges while the
// pitcher winds up, its blinking and where it rests.
#include <gtest/gtest.h>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sprfile.h"
#include "match/game_frame.h"
#include "match/overlays.h"
#include "match/pitch_cursor.h"
#include "match/signals.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/pitch.h"

namespace {

// Drives the pitch target cursor frame by frame with scripted pad bits and checks its position,
// state, picture and the pitch it requests. The fixture supplies a pitcher whose action number
// steers the cursor's state, and a camera view that decides which way sideways presses go. Aim
// brings the cursor from rest (state 1) through 2 to aiming (0); a pitch press then leads to 3 and
// 4, after which directions nudge the request. State lives in globals, so SetUp must reset it
// before a new scenario.
constexpr uint32_t PITCH = 1u << 10, RIGHT = 1u << 25, UP = 1u << 26, LEFT = 1u << 27, DOWN = 1u << 28;

class PitchCursor : public ::testing::Test {
protected:
    void SetUp() override {
        game_options = {};
        game_mode = GM_PITCHING_PRACTICE;
        program_state = PS_HUMAN_BATS;
        // The zone runs from 20 to 40 inches, 18 wide; 30 is its middle height, where the cursor
        // rests.
        strike_zone = {30, 10, 20, 40, 18};
        reset_event_lists();
        reset_sim_steps();
        pad_ = {};
        player_one_pad = &pad_;
        pitcher_motion_ = {};
        pitcher_ = Actor{nullptr, nullptr, nullptr, nullptr, nullptr, &pitcher_motion_};
        pitcher_actor = &pitcher_;
        cursor_ = Actor{&cursor_, &cursor_, nullptr, &render_, nullptr, &motion_};
        render_ = {};
        motion_ = {};
        pitch_cursor_state = 1;
        pitch_request = {};
        match_ticks = 1;
        View(1);
    }
    // The globals point into this fixture, so they must be cleared before it is destroyed.
    void TearDown() override {
        player_one_pad = nullptr;
        pitcher_actor = nullptr;
    }
    static void View(int n) {
        const CameraView& p = camera_presets[n];
        camera_place(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    }
    // One frame with these bits held and newly pressed.
    void Frame(uint32_t held, uint32_t pressed = 0) {
        pad_.current = held;
        pad_.pressed = pressed;
        pitch_target_cursor_update(&cursor_);
        // Events posted by the update become readable through event_is_set after this swap, so
        // tests can check them once Frame returns.
        swap_event_lists();
        ++match_ticks;
    }
    void Aim() {  // from rest to aiming: set up, then a direction pressed
        pitcher_motion_.action = 90;
        Frame(0);
        pitcher_motion_.action = 91;
        Frame(0);
        ASSERT_EQ(pitch_cursor_state, 2);
        // UP is newly pressed but not held, so it starts the aiming without moving the cursor from
        // (0, 30).
        Frame(0, UP);
        ASSERT_EQ(pitch_cursor_state, 0);
    }

    Pad pad_{};
    ActorMotion pitcher_motion_{};
    Actor pitcher_{};
    ActorRender render_{};
    ActorMotion motion_{};
    Actor cursor_{};
};

TEST_F(PitchCursor, StepsStopAtTheZoneAndTwelveInchesBeyond) {
    struct Case {
        int preset;
        uint32_t held;
        int16_t x, y;
    };
    // 2 inches a frame while inside 9 + 12 sideways, 40 + 12 up, 20 - 12 down:
    // the step that crosses the bound is still taken.
    const Case cases[] = {
        {1, RIGHT, -22, 30}, {1, LEFT, 22, 30}, {0, RIGHT, 22, 30}, {0, LEFT, -22, 30},
        {1, UP, 0, 52},      {1, DOWN, 0, 8},   {1, RIGHT | UP, -22, 52},
    };
    for (const Case& c : cases) {
        // Puts the cursor back at rest for the next case. It also selects view 1, so the case's
        // own view must be set afterwards.
        SetUp();
        View(c.preset);
        Aim();
        // Eleven steps reach a bound: sideways 20 is still inside 21, so one more step gives 22,
        // and upwards 30 becomes 52. The remaining frames show that it stays there.
        for (int i = 0; i < 30; ++i) Frame(c.held);
        EXPECT_EQ(motion_.x, c.x) << c.preset << " " << c.held;
        // The plane is z = -x, so a sideways step changes both coordinates by equal and opposite
        // amounts.
        EXPECT_EQ(motion_.z, -c.x) << "on the zone's plane";
        EXPECT_EQ(motion_.y, c.y);
        EXPECT_EQ(motion_.shown_x, c.x + 36);
        EXPECT_EQ(motion_.shown_z, -c.x + 36);
        EXPECT_EQ(render_.frame, 16) << "outside the zone";
    }
}

TEST_F(PitchCursor, ThePressSetsTheTargetAndTheReleaseTellsThePitcher) {
    Aim();
    EXPECT_EQ(render_.frame, 1);
    EXPECT_EQ(render_.sprite_set, SET_GICO);
    EXPECT_EQ(render_.render_kind, 9);
    for (int i = 0; i < 3; ++i) Frame(LEFT);  // x 6, z -6: still inside (6 is the half-width on the plane)
    EXPECT_EQ(render_.frame, 1);
    Frame(PITCH, PITCH);
    EXPECT_EQ(pitch_cursor_state, 3);
    EXPECT_EQ(pitch_request.x, 6);
    EXPECT_EQ(pitch_request.y, 30);
    EXPECT_EQ(pitch_request.z, -6);
    EXPECT_EQ(pitch_aim_point.x, 6);
    Frame(PITCH);  // held, no longer new
    // State 3 lasts one frame: once the press is no longer new, event 99 goes out even though the
    // button is still held.
    EXPECT_EQ(pitch_cursor_state, 4);
    EXPECT_TRUE(event_is_set(99));
}

TEST_F(PitchCursor, NudgesStayWithinSevenInchesOfTheAimPoint) {
    Aim();
    Frame(PITCH, PITCH);
    Frame(0);
    // The limit is measured from this fixed point, while the nudges move pitch_request.
    const AimPoint aim = pitch_aim_point;
    for (uint16_t action : {97, 92}) {
        pitcher_motion_.action = action;
        for (int i = 0; i < 20; ++i) Frame(RIGHT | UP);
    }
    // In view 1 RIGHT lowers x and so raises z, hence the opposite signs.
    EXPECT_EQ(pitch_request.x, aim.x - PITCH_NUDGE_LIMIT);
    EXPECT_EQ(pitch_request.z, aim.z + PITCH_NUDGE_LIMIT);
    EXPECT_EQ(pitch_request.y, aim.y + PITCH_NUDGE_LIMIT);
    for (int i = 0; i < 30; ++i) Frame(LEFT | DOWN);
    EXPECT_EQ(pitch_request.x, aim.x + PITCH_NUDGE_LIMIT);
    EXPECT_EQ(pitch_request.y, aim.y - PITCH_NUDGE_LIMIT);
    EXPECT_EQ(render_.visible, 0) << "hidden while he winds up";
}

TEST_F(PitchCursor, BlinksAndRestsAtTheSignalledTarget) {
    Aim();
    for (int i = 0; i < 8; ++i) {
        // Read before Frame advances the counter. Aim used three frames from tick 1, so the loop
        // covers ticks 4 to 11, with the cursor off at 4 and 8.
        const uint32_t tick = match_ticks;
        Frame(0);
        EXPECT_EQ(render_.visible, tick % 4 != 0) << "off one tick in four: " << tick;
    }

    pitcher_motion_.action = 90;  // choosing: the cursor rests
    Frame(0);
    EXPECT_EQ(pitch_cursor_state, 1);
    EXPECT_EQ(motion_.x, 0);
    EXPECT_EQ(motion_.y, 30);
    game_options.signals = 1;
    signal_target = {-6, 36};
    Frame(0);
    EXPECT_EQ(motion_.x, -6);
    EXPECT_EQ(motion_.y, 36);
    EXPECT_EQ(motion_.z, 6);

    // Not a human pitching: the cursor only rests.
    game_mode = GM_EXHIBITION;
    program_state = PS_HUMAN_BATS;
    // The same action moved the cursor on to state 2 in Aim; here the exhibition mode keeps it in
    // state 1.
    pitcher_motion_.action = 91;
    Frame(0);
    EXPECT_EQ(pitch_cursor_state, 1);
    EXPECT_EQ(render_.visible, 0);
}

}  // namespace
