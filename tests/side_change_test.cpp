// The fielders' assignments: each fielder carries out his code once his
// reaction time after contact has passed, chasers meet the ball, covering and
// backing-up fielders reach their spots; the pitcher's code 20, busy fielders,
// coming in, meeting the path, the others' codes when one takes the ball, and
// the slot of an actor.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "onfield/actor_pass.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

constexpr int C = 1, P = 2, B1 = 3, B2 = 4, SS = 5, B3 = 6, RF = 7, CF = 8, LF = 9;

// Until the fielders' own update is built: a fielder runs to his target and stops there.
void RunToTarget(Actor* f) {
    ActorMotion& m = *f->motion;
    if (m.vel_x == 0 && m.vel_z == 0 && m.vel_frac_x == 0 && m.vel_frac_z == 0) return;
    straight_step(f);
    if (arrived(f)) {
        snap_to_target(f);
        stop_actor(f);
    }
    snapshot_position(f);
}

class Assignments : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        Start(Settings{});
    }
    void Start(const Settings& s) {
        Configure(s);
        CreateMatchActors();
        for (int r = 1; r <= 9; ++r) Fielder(r)->update = RunToTarget;
        for (uint32_t& c : fielder_assignment) c = ASSIGN_NOTHING;
        for (uint32_t& c : fielder_alt_assignment) c = ASSIGN_NOTHING;
        camera_set(-500, 300, -500, 10, 0, 45, 0, 0, 0, 60, 0);  // not the batting view
        catch_candidates[0] = catch_candidates[1] = {NO_FIELDER, 0, 0, 0};
    }
    // Contact as batting makes it: the flight predicted and recorded, the ball put in play.
    void Contact(int16_t vx, int16_t vy, int16_t vz) {
        LaunchBattedBall(vx, vy, vz);
        recording_path = 1;
        FlightPoint l, w, e;
        uint32_t n;
        predict_ball_flight(ball_actor, &l, &w, &e, &n, 1);
        recording_path = 0;
        set_ball_holder(Fielder(C));
        play_phase = 3;
        post_event_next(163);
    }
    void Put(Actor* a, int16_t x, int16_t z) {
        set_actor_position(a, x, 0, z);
        stop_at_position(a);
    }
    static bool At(const Actor* a, int16_t x, int16_t z) { return a->motion->x == x && a->motion->z == z; }
};

TEST_F(Assignments, OnContactEachFielderCarriesOutHisCodeOnceHisDelayHasPassed) {
    const uint32_t codes[9] = {4, ASSIGN_KEEP, 1, 2, ASSIGN_GO_FOR_BALL, 3, 7, 8, 9};
    for (int i = 0; i < 9; ++i) fielder_assignment[i] = codes[i];
    fielder_assignment[P - 1] = ASSIGN_HOLD;  // what the reaction at contact leaves of the pitcher's 20
    // A ground ball up the middle, to the left of second base.
    Contact(18, 4, 28);
    Frame();  // 163: in play, 170 for the next frame
    ASSERT_EQ(ball_actor->motion->action, BALL_BATTED);
    const uint16_t ss_before = Fielder(SS)->motion->action;
    RunFrames(7);  // ticks 0..6 after contact: the infielders' 7 have not passed
    EXPECT_EQ(Fielder(SS)->motion->action, ss_before);
    EXPECT_TRUE(At(Fielder(B2), Fielder(B2)->motion->start_x, Fielder(B2)->motion->start_z));
    Frame();
    EXPECT_EQ(Fielder(SS)->motion->action, 51) << "the shortstop goes for the ball";
    EXPECT_EQ(ball_holder, Fielder(SS));
    EXPECT_EQ(Fielder(B2)->motion->action, 131);
    EXPECT_EQ(Fielder(CF)->motion->vel_x, 0) << "the outfielders wait 12 ticks";
    const int16_t tx = Fielder(SS)->motion->target_x, tz = Fielder(SS)->motion->target_z;
    int16_t ix, iz;
    intercept_point(flight_tick, Fielder(SS)->motion->x, Fielder(SS)->motion->z, run_speed_of(Fielder(SS)), &ix, &iz, SS,
                    1);
    int32_t nearest = 100000;
    RunUntil([&] {
        const ActorMotion &s = *Fielder(SS)->motion, &b = *ball_actor->motion;
        if (b.y < REACHABLE_HEIGHT) {
            const int32_t d = distance_2d(static_cast<int16_t>(s.x - b.x), static_cast<int16_t>(s.z - b.z));
            if (d < nearest) nearest = d;
        }
        return velocity_is_zero(ball_actor) && ball_actor->motion->vel_frac_x == 0;
    }, fieldrig::STEP_1, 400);
    RunFrames(200);  // the outfielders run on to their spots
    EXPECT_TRUE(At(Fielder(SS), tx, tz)) << "he reached his intercept point";
    EXPECT_LT(nearest, FIELDER_REACH) << "and the ball came within his reach";
    EXPECT_TRUE(At(catcher_actor, 0, 0));
    EXPECT_TRUE(At(Fielder(B1), 1080, 0));
    EXPECT_TRUE(At(Fielder(B2), 1080, 1080));
    EXPECT_TRUE(At(Fielder(B3), 0, 1080));
    EXPECT_TRUE(At(Fielder(RF), 1200, 0));
    EXPECT_TRUE(At(Fielder(CF), 1140, 1140));
    EXPECT_TRUE(At(Fielder(LF), -60, 1140));
    EXPECT_TRUE(At(pitcher_actor, 513, 513));
    EXPECT_EQ(pitcher_actor->motion->action, 131);
    ExpectNoDraws();
}

TEST_F(Assignments, ThePitchersCodeTwentyCountsOnce) {
    pitcher_actor->motion->action = 82;
    fielder_assignment[1] = ASSIGN_KEEP;
    fielder_react(1, 0);
    EXPECT_EQ(fielder_assignment[1], ASSIGN_HOLD);
    EXPECT_EQ(pitcher_actor->motion->action, 82) << "the taken code keeps what he does";
    fielder_react(1, 0);
    EXPECT_EQ(pitcher_actor->motion->action, 131) << "next time he holds";

    Start(Settings{});
    fielder_assignment[1] = ASSIGN_KEEP;
    pitcher_actor->motion->action = 82;
    fielders_react_to_contact();
    EXPECT_EQ(fielder_assignment[1], ASSIGN_HOLD);
    EXPECT_EQ(pitcher_actor->motion->action, 131) << "cleared first, so he holds";
}

TEST_F(Assignments, BusyFieldersKeepWhatTheyDo) {
    Settings s;
    s.program_state = PS_TWO_HUMANS;
    for (uint16_t busy : {89, 138, 139, 140, 170, 171, 173, 224, 184, 222}) {
        Start(s);
        Actor* b2 = Fielder(B2);
        b2->motion->action = busy;
        fielder_assignment[B2 - 1] = 2;
        fielder_react(B2 - 1, 0);
        EXPECT_EQ(b2->motion->action, busy) << busy;
        EXPECT_NE(b2->motion->target_x, 1080) << busy;
    }
    // While the user's side bats nobody counts as busy with the ball.
    Start(Settings{});
    Fielder(B2)->motion->action = 89;
    fielder_assignment[B2 - 1] = 2;
    fielder_react(B2 - 1, 0);
    EXPECT_EQ(Fielder(B2)->motion->target_z, 1080);
}

TEST_F(Assignments, ComingInMeetingThePathAndTheCatcherInTheBattingView) {
    Actor* cf = Fielder(CF);
    Put(cf, 2640, 2640);
    apply_fielder_assignment(cf, ASSIGN_COME_IN, 0);
    EXPECT_EQ(cf->motion->action, 67);
    EXPECT_EQ(cf->motion->target_x, 2640 - 339);
    EXPECT_EQ(cf->motion->target_z, 2640 - 339);

    // Meeting the path: he stays when his point is the first candidate's.
    Put(Fielder(SS), 800, 1300);
    Put(Fielder(LF), 900, 1300);
    ball_path_count = 20;
    for (int t = 0; t < 20; ++t) ball_path[t] = {static_cast<int16_t>(200 + 40 * t), 30, 1310};
    flight_tick = 0;
    catch_candidates[0] = {SS - 1, 800, 30, 1310};
    apply_fielder_assignment(Fielder(SS), ASSIGN_MEET_PATH, 0);
    EXPECT_EQ(Fielder(SS)->motion->vel_x, 0) << "the shortstop leaves it to the candidate's point";
    apply_fielder_assignment(Fielder(LF), ASSIGN_MEET_PATH, 0);
    EXPECT_EQ(Fielder(LF)->motion->action, 51) << "an outfielder goes anyway";

    camera_set(-175, 36, -175, 0, 0, 45, 0, 0, 0, 40, 0);
    const CameraView& v = camera_presets[0];
    camera_set(v.x, v.y, v.z, v.pitch, 0, v.yaw, 0, v.roll, 0, v.fov, 0);
    ASSERT_TRUE(camera_at_preset(0));
    fielder_assignment[0] = 4;
    fielders_react_to_contact();
    EXPECT_EQ(catcher_actor->motion->action, 202);
    EXPECT_EQ(catcher_actor->motion->sub_state, 15);
}

TEST_F(Assignments, TheOthersTakeTheirAlternativeCodesAndTheRelayManIsFound) {
    const uint32_t alt[9] = {4, 0, 1, 11, 2, 3, 7, 8, 9};
    for (int i = 0; i < 9; ++i) fielder_alt_assignment[i] = alt[i];
    reassign_fielders(Fielder(SS));
    EXPECT_EQ(Fielder(B2)->motion->action, 131);
    EXPECT_NE(Fielder(SS)->motion->target_x, 1080) << "not the one who took the ball";
    EXPECT_EQ(Fielder(RF)->motion->target_x, 1200);
    play_phase = 4;
    EXPECT_EQ(relay_fielder(), Fielder(B2));
    play_phase = 3;
    EXPECT_EQ(relay_fielder(), nullptr) << "the in-play codes hold no relay";
    play_phase = 0;
    EXPECT_EQ(relay_fielder(), nullptr);

    Settings s;
    s.game_mode = GM_DERBY;
    Start(s);
    for (int i = 0; i < 9; ++i) fielder_alt_assignment[i] = alt[i];
    reassign_fielders(Fielder(SS));
    EXPECT_NE(Fielder(RF)->motion->target_x, 1200) << "not in the derby";
}

TEST_F(Assignments, TheSlotOfAnActor) {
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(position_of_actor(Fielder(r)), r - 1);
    EXPECT_EQ(position_of_actor(batter_actor), NO_FIELDER);
    EXPECT_EQ(position_of_actor(ball_actor), NO_FIELDER);
    EXPECT_EQ(position_of_actor(nullptr), NO_FIELDER);
    remove_actor(Fielder(LF));
    *actor_role(LF)->global = nullptr;
    EXPECT_EQ(position_of_actor(nullptr), NO_FIELDER) << "not the slot of an empty global";
}

}  // namespace
