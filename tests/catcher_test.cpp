// The catcher and his mitt: the mitt's frames by where the ball is seen, the mitt
// only in the pitching view, the crouch, the return throw and the camera after a
// walk.
#include <gtest/gtest.h>

#include "match/match_setup.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/catcher.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/fielding.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

class Catcher : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    static void BallSeenAt(int16_t x, int16_t y, int16_t z) {
        ActorMotion& b = *ball_actor->motion;
        b.shown_x = x;
        b.shown_y = y;
        b.shown_z = z;
    }
};

TEST_F(Catcher, MittFramesByHeightAndSideMirroredAndNot) {
    struct Cell {
        int16_t y, d;  // height, shown x - shown z
        int plain, mirrored;
    };
    const Cell cells[] = {
        {10, 40, 6, 8}, {10, -40, 8, 6}, {10, 0, 7, 7},   // low
        {30, 40, 5, 1}, {30, -40, 1, 5}, {30, 20, 0, 0},  // middle
        {50, 21, 4, 2}, {50, -21, 2, 4}, {50, -20, 3, 3}, // high
    };
    for (const Cell& c : cells) {
        BallSeenAt(static_cast<int16_t>(100 + c.d), c.y, 100);
        catcher_actor->motion->mirror = 0;
        EXPECT_EQ(mitt_frame_offset(), c.plain) << "height " << c.y << " d " << c.d;
        catcher_actor->motion->mirror = 1;
        EXPECT_EQ(mitt_frame_offset(), c.mirrored) << "mirrored, height " << c.y << " d " << c.d;
    }
    BallSeenAt(100, 23, 100);
    catcher_actor->motion->mirror = 0;
    EXPECT_EQ(mitt_frame_offset(), 7);
    BallSeenAt(100, 24, 100);
    EXPECT_EQ(mitt_frame_offset(), 0);
    BallSeenAt(100, 37, 100);
    EXPECT_EQ(mitt_frame_offset(), 3);
}

TEST_F(Catcher, TheMittShowsOnlyInThePitchingView) {
    Actor* mitt = catcher_mitt_actor;
    Actor* c = catcher_actor;
    c->render->sprite_set = 41;
    c->render->frame = 9;
    c->motion->mirror = 0;
    ActorMotion& b = *ball_actor->motion;
    set_actor_position(ball_actor, 300, 30, 300);
    b.action = 3;
    BallSeenAt(300, 30, 300);
    for (int preset : {0, 2, 8}) {
        View(preset);
        catcher_mitt_update(mitt);
        EXPECT_EQ(mitt->render->visible, 0) << "preset " << preset;
    }
    View(1);
    catcher_mitt_update(mitt);
    EXPECT_EQ(mitt->render->visible, 1);
    EXPECT_EQ(mitt->render->sprite_set, 41);
    EXPECT_EQ(mitt->render->frame, 10) << "the ball still far out";
    EXPECT_EQ(mitt->motion->x, c->motion->x + 4);
    EXPECT_EQ(mitt->motion->y, c->motion->y + 29);
    EXPECT_EQ(mitt->motion->z, c->motion->z + 15);
    set_actor_position(ball_actor, 20, 30, 20);
    BallSeenAt(20, 30, 20);
    catcher_mitt_update(mitt);
    EXPECT_EQ(mitt->render->frame, 10 + 0);
    set_actor_position(ball_actor, -70, 30, -10);
    BallSeenAt(-70, 30, -10);
    catcher_mitt_update(mitt);
    EXPECT_EQ(mitt->render->frame, 19 + 1) << "past the catcher, middle height, to his left";
    b.action = BALL_HELD;
    catcher_mitt_update(mitt);
    EXPECT_EQ(mitt->render->frame, 19);
    c->motion->mirror = 1;
    catcher_mitt_update(mitt);
    EXPECT_EQ(mitt->motion->x, c->motion->x + 32);
    EXPECT_EQ(mitt->motion->mirror, 1);
    c->render->frame = 8;
    catcher_mitt_update(mitt);
    EXPECT_EQ(mitt->render->visible, 0) << "only over frame 9";
}

TEST_F(Catcher, CrouchAndReturnThrow) {
    Actor* c = catcher_actor;
    View(2);
    catcher_crouch_pose();
    EXPECT_EQ(c->sequence->animation, 58);
    View(1);
    catcher_crouch_pose();
    EXPECT_EQ(c->sequence->animation, 91) << "the crouch in the pitching view";
    catcher_start_return(c);
    EXPECT_EQ(c->motion->action, 53);
    EXPECT_EQ(c->sequence->animation, 96);
    balls = 1;
    catcher_return_throw(c);
    EXPECT_EQ(c->motion->action, 72);
    const ActorMotion& b = *ball_actor->motion;
    EXPECT_EQ(b.action, BALL_THROWN);
    EXPECT_EQ(b.target_x, pitcher_actor->motion->x);
    EXPECT_EQ(b.target_z, pitcher_actor->motion->z);
    EXPECT_GT(ball_path_count, 0u);
}

TEST_F(Catcher, TheCameraAfterAWalk) {
    frame_after_walk();
    EXPECT_TRUE(camera_moving_to_preset(2));
    Settings s;
    s.program_state = PS_HUMAN_FIELDS;
    Configure(s);
    CreateMatchActors();
    frame_after_walk();
    EXPECT_TRUE(camera_moving_to_preset(8));
    s.game_mode = GM_BATTING_PRACTICE;
    Configure(s);
    CreateMatchActors();
    frame_after_walk();
    EXPECT_FALSE(camera_moving);
}

}  // namespace

namespace {

TEST_F(Catcher, PlayersTooNearTheCameraAreHidden) {
    View(3);
    int16_t cx, cy, cz, pitch, yaw, roll, fov;
    get_camera_params(&cx, &cy, &cz, &pitch, &yaw, &roll, &fov);
    struct Case {
        Actor* actor;
        int16_t distance;  // along x from the camera, on its height
        bool shown;
    };
    Actor* shortstop = Fielder(5);
    Actor* left = Fielder(9);
    const Case cases[] = {
        {left, 239, false}, {left, 240, true},       // 240 for anyone else
        {batter_actor, 191, false}, {batter_actor, 192, true},
    };
    for (const Case& c : cases) {
        ActorMotion& m = *c.actor->motion;
        m.action = 131;
        m.x = static_cast<int16_t>(cx + c.distance);
        m.z = cz;
        m.y = cy;
        cull_actor_near_camera(c.actor);
        EXPECT_EQ(c.actor->render->visible != 0, c.shown) << "role " << m.role << " at " << c.distance;
    }
    ActorMotion& s = *shortstop->motion;
    program_state = PS_HUMAN_FIELDS;  // fielding counts only while the user fields
    s.action = 89;                    // fielding: 96
    s.x = static_cast<int16_t>(cx + 100);
    s.z = cz;
    s.y = cy;
    cull_actor_near_camera(shortstop);
    EXPECT_NE(shortstop->render->visible, 0);
    s.x = static_cast<int16_t>(cx + 95);
    cull_actor_near_camera(shortstop);
    EXPECT_EQ(shortstop->render->visible, 0);
    s.y = static_cast<int16_t>(cy - 300);
    cull_actor_near_camera(shortstop);
    EXPECT_NE(shortstop->render->visible, 0) << "300 inches below the camera";
    s.action = 100;
    cull_actor_near_camera(shortstop);
    EXPECT_EQ(shortstop->render->visible, 0) << "off the field";
}

// In the batting view the batter and the runners are hidden however far away
// once they are in the dugout's set, or walking off from home; anyone else,
// and any other view, shows them.
TEST_F(Catcher, TheBatterAndRunnersLeavingAreHiddenInTheBattingView) {
    struct Case {
        int preset;
        bool batter;  // else a runner
        uint8_t set, animation, base_code;
        bool shown;
    };
    const Case cases[] = {
        {0, true, 70, 0, 0, false},   {0, false, 70, 0, 0, false},  // in the dugout's set
        {0, true, 29, 48, 7, false},  {0, false, 29, 48, 8, false}, // walking off from home
        {0, false, 29, 48, 6, true},                                // walking, not from home
        {0, true, 29, 47, 7, true},                                 // another animation
        {3, true, 70, 0, 0, true},    {3, false, 29, 48, 7, true},  // another view
    };
    for (const Case& c : cases) {
        View(c.preset);
        Actor* a = c.batter ? batter_actor : PlaceRunner(0, 1);
        ActorMotion& m = *a->motion;
        m.action = 131;
        m.x = m.z = 2000;  // far from either camera
        m.y = 0;
        m.base_code = c.base_code;
        a->sequence->sprite_set = c.set;
        a->sequence->animation = c.animation;
        cull_actor_near_camera(a);
        EXPECT_EQ(a->render->visible != 0, c.shown)
            << (c.batter ? "batter" : "runner") << " at preset " << c.preset << ", set " << int(c.set)
            << ", animation " << int(c.animation) << ", base code " << int(c.base_code);
    }
    // A fielder in the set is not culled for it.
    View(0);
    Actor* left = Fielder(9);
    left->motion->action = 131;
    left->sequence->sprite_set = 70;
    cull_actor_near_camera(left);
    EXPECT_NE(left->render->visible, 0);
}

}  // namespace

namespace {

TEST_F(Catcher, TheCallBySwingAndZoneAndBallFourByWhoFields) {
    struct Case {
        int16_t target_y;  // against the zone's centre
        uint8_t offered;
        bool ball;
    };
    const Case cases[] = {
        {0, 0, false},    // through the zone, no swing: a called strike
        {0, 1, false},    // through the zone, a swing
        {200, 0, true},   // outside, no swing: a ball
        {200, 1, false},  // outside, a swing and a miss
    };
    for (const Case& c : cases) {
        balls = strikes = 0;
        hit_by_pitch = 0;
        released_pitch.target_x = 0;
        released_pitch.target_z = 0;
        released_pitch.target_y = static_cast<int16_t>(strike_zone.centre + c.target_y);
        batter_offered = c.offered;
        catcher_receives_pitch();
        EXPECT_EQ(balls, c.ball ? 1 : 0) << c.target_y << " offered " << int{c.offered};
        EXPECT_EQ(strikes, c.ball ? 0 : 1);
        EXPECT_EQ(catcher_actor->motion->action, 53) << "he returns the ball";
        EXPECT_EQ(ball_actor->motion->action, BALL_HELD);
    }
    // Ball four: the user fielding awards the bases at once; batting, the batter walks first.
    for (uint8_t state : {PS_HUMAN_FIELDS, PS_HUMAN_BATS}) {
        program_state = state;
        reset_event_lists();
        balls = 3;
        strikes = 0;
        batter_offered = 0;
        batter_actor->motion->action = 83;
        released_pitch.target_y = static_cast<int16_t>(strike_zone.centre + 200);
        catcher_receives_pitch();
        EXPECT_EQ(catcher_actor->motion->action, 136);
        if (state == PS_HUMAN_FIELDS) {
            EXPECT_EQ(event_is_set(167), 1) << "the award, into this frame";
            EXPECT_EQ(batter_actor->motion->action, 83);
        } else {
            EXPECT_EQ(event_is_set(167), 0);
            EXPECT_EQ(batter_actor->motion->action, 186) << "the walk first";
            EXPECT_EQ(batter_actor->sequence->animation, 16);
        }
    }
}

}  // namespace

// A block started for a pitch that was fouled off must not keep the next pitch
// from being held once it has gone by.
TEST_F(Catcher, APitchGoneByIsHeldThoughABlockWasLeftFromTheLastPitch) {
    Actor* c = catcher_actor;
    View(1);
    c->motion->action = 72;
    start_actor_sequence(100, c, 0);  // the low block
    ActorMotion& b = *ball_actor->motion;
    b.action = 5;  // a pitch in flight
    hit_by_pitch = 0;
    pitch_crossed_plate = 2;
    set_actor_position(ball_actor, -20, 30, -20);
    reset_event_lists();
    catcher_update(c);
    EXPECT_EQ(c->motion->action, 72) << "not yet by him";
    set_actor_position(ball_actor, -100, 28, -100);
    reset_event_lists();
    catcher_update(c);
    EXPECT_EQ(c->motion->action, 208) << "held";
    EXPECT_EQ(b.x, c->motion->x);
    EXPECT_EQ(b.z, c->motion->z);
}
