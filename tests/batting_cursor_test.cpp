// The batting cursor: its sideways bounds by skill and the batter's side, the
// moves inside them, and the batter shifting in the box with shift held.
#include <gtest/gtest.h>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "match/batting_cursor.h"
#include "match/game_frame.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/play_flow.h"

namespace {

// Drives the batting cursor with a stand-alone batter, cursor and pad, and checks where it may go
// and when it shows. The first test calls the bounds function directly; the others run
// batting_cursor_update frame by frame through Hold. The fixture sets up a human's at-bat seen
// from camera preset 0 and posts the event that starts the cursor. Play state, camera and skill
// decide whether it is drawn, while the pad moves the cursor or, with shift, the batter too.
TEST(BattingCursor, BoundsBySkillAndSide) {
    struct Case {
        int8_t skill;
        bool left;
        int16_t batter_x, low, high;
    };
    // The bounds travel with the batter: standing at 32 instead of 26 adds 6 to both FARM limits,
    // so -8 and 4 become -2 and 10. A left-handed batter mirrors the shortened side.
    const Case cases[] = {
        {SKILL_THE_SHOW, false, 26, -8, 8}, {SKILL_FARM, false, 26, -8, 4},  // FARM stops short on the batter's side
        {SKILL_THE_SHOW, true, -26, -8, 8}, {SKILL_FARM, true, -26, -4, 8},
        {SKILL_FARM, false, 32, -2, 10},  // shifted back in the box
    };
    for (const Case& c : cases) {
        int16_t low = 0, high = 0;
        batting_cursor_bounds(c.skill, c.left, c.batter_x, &low, &high);
        EXPECT_EQ(low, c.low) << int(c.skill) << c.left << c.batter_x;
        EXPECT_EQ(high, c.high) << int(c.skill) << c.left << c.batter_x;
    }
}

// The actor points at itself and at its sibling members, so a copied Figure would still refer to
// the original's parts.
struct Figure {
    ActorRender render{};
    ActorMotion motion{};
    Actor actor{&actor, &actor, nullptr, &render, nullptr, &motion};
};

class BattingCursorMoves : public ::testing::Test {
protected:
    void SetUp() override {
        game_options = {};
        game_options.batter_skill_1 = uint8_t(SKILL_THE_SHOW);
        game_mode = GM_BATTING_PRACTICE;  // player one bats
        program_state = PS_HUMAN_BATS;
        saved_pad_ = player_one_pad;
        player_one_pad = &pad_;
        batter_actor = &batter_.actor;
        batter_.motion.x = 26, batter_.motion.z = -26;
        strike_zone = {};
        strike_zone.centre = 30;
        reset_cameras();
        const CameraView& p = camera_presets[0];
        camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
        // Must come before the event is posted, or the reset would discard it.
        reset_event_lists();
        reset_sim_steps();
        play_state = 23;
        cursor_.motion.action = 100;
        post_event_now(86);  // the batter is ready
        // Reads the ready event and takes the cursor from action 100 to 103; the swap then keeps
        // later frames from seeing that event again.
        batting_cursor_update(&cursor_.actor);
        swap_event_lists();
    }
    void TearDown() override {
        player_one_pad = saved_pad_;
        batter_actor = nullptr;
        play_state = 0;
        game_mode = 0;
    }
    // Runs one update a frame with the buttons down, swapping the event lists after each, then
    // releases them so nothing stays held for later updates.
    void Hold(uint32_t bits, int frames) {
        pad_.current = bits;
        for (int i = 0; i < frames; ++i) {
            batting_cursor_update(&cursor_.actor);
            swap_event_lists();
        }
        pad_.current = 0;
    }
    Pad pad_{};
    Pad* saved_pad_ = nullptr;
    Figure batter_, cursor_;
};

constexpr uint32_t SHIFT = 1u << 21, RIGHT = 1u << 25, UP = 1u << 26, LEFT = 1u << 27, DOWN = 1u << 28;

TEST_F(BattingCursorMoves, MovesInsideItsBoundsOnThePlatePlane) {
    EXPECT_EQ(cursor_.motion.action, 103);
    EXPECT_EQ(cursor_.motion.y, 30) << "starts in the zone's middle";
    // Each frame moves x by 3 and z by the opposite amount, so two frames give 6 and -6. The next
    // would reach 9 but stops at the bound, 8.
    Hold(RIGHT, 2);
    EXPECT_EQ(cursor_.motion.x, 6);
    EXPECT_EQ(cursor_.motion.z, -6);
    Hold(RIGHT, 10);
    EXPECT_EQ(cursor_.motion.x, 8);
    EXPECT_EQ(cursor_.motion.z, -8);
    Hold(LEFT, 20);
    EXPECT_EQ(cursor_.motion.x, -8);
    Hold(UP, 20);
    EXPECT_EQ(cursor_.motion.y, 50);
    Hold(DOWN, 30);
    EXPECT_EQ(cursor_.motion.y, 10);
    EXPECT_EQ(cursor_.render.visible, 1);
    EXPECT_EQ(cursor_.render.render_kind, 7);
    EXPECT_EQ(cursor_.render.frame, 7) << "THE SHOW's frame";
    // Without the extra button, three frames to the right would bring x from -8 to 1.
    Hold(RIGHT | (1u << 2), 3);
    EXPECT_EQ(cursor_.motion.x, -8) << "a held batting button keeps it still";

    post_event_now(87);  // in play
    // Updates directly, without Hold, because the event was posted to the list this update reads.
    batting_cursor_update(&cursor_.actor);
    EXPECT_EQ(cursor_.motion.action, 100);
    EXPECT_EQ(cursor_.render.visible, 0);
}

TEST_F(BattingCursorMoves, ShiftingInTheBoxMovesTheBatterAndTheCursor) {
    Hold(SHIFT | LEFT, 1);
    EXPECT_EQ(batter_.motion.x, 23) << "ticks + 2 a frame";
    EXPECT_EQ(batter_.motion.z, -23);
    EXPECT_EQ(cursor_.motion.x, -3);
    // Steps of 3 take him from 23 through 20 and 17 to 14, where the remaining frames no longer
    // move him.
    Hold(SHIFT | LEFT, 10);
    EXPECT_EQ(batter_.motion.x, 14) << "stops once past the front of the box";
    // Six steps of 3 lead from 14 to 32, and the other fourteen frames change nothing.
    Hold(SHIFT | RIGHT, 20);
    EXPECT_EQ(batter_.motion.x, 32);
    EXPECT_EQ(batter_.motion.shown_x, 32);

    // T-BALL: no cursor, but the batter still shifts.
    game_options.batter_skill_1 = uint8_t(SKILL_T_BALL);
    Hold(SHIFT | LEFT, 1);
    EXPECT_EQ(batter_.motion.x, 29);
    EXPECT_EQ(cursor_.render.visible, 0);
}

TEST_F(BattingCursorMoves, HiddenOutsideAPitchAndAwayFromTheBattingView) {
    play_state = 4;
    Hold(0, 1);
    EXPECT_EQ(cursor_.render.visible, 0);
    // Back to the pitch state, so the camera alone accounts for the hidden cursor below.
    play_state = 23;
    const CameraView& p = camera_presets[1];
    camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    Hold(RIGHT, 1);
    EXPECT_EQ(cursor_.render.visible, 0);
    EXPECT_EQ(cursor_.motion.x, 0) << "still at preset 1";
}

}  // namespace
