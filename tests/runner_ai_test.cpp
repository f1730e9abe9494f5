// The computer's base running while the human fields: the race with the throw,
// holding part way on a catchable fly, and no orders to the human's runners.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "league/match_stats.h"
#include "match/game_frame.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/runner_ai.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

class RunnerAi : public fieldrig::FieldRig {
protected:
    void Start(uint8_t state) {
        Settings s;
        s.program_state = state;
        Configure(s);
        CreateMatchActors();
        physics_step = {1, 0, 1, 0};
        play_phase = 4;
        outs = 0;
        for (uint16_t& o : base_occupants) o = NO_PLAYER;
    }
    void SetUp() override {
        FieldRig::SetUp();
        Start(PS_HUMAN_FIELDS);
    }
    Actor* RunningFromFirst(int16_t z) {
        Actor* r = PlaceRunner(1, 1);
        set_actor_position(r, 1080, 0, z);
        run_to_next_base(r, 79);
        return r;
    }
    // The second baseman holds the ball at second.
    void BallAtSecond() {
        Actor* f = Fielder(4);
        set_actor_position(f, 1070, 0, 1070);
        ball_actor->motion->action = BALL_HELD;
        ball_owner_role = 4;
    }
    void Step(GameEvent ev = EV_NULL) {
        reset_event_lists();
        if (ev != EV_NULL) post_event_now(ev);
        runner_ai_step();
    }
};

// Losing the race with the throw, a runner more than 719 inches from the base
// goes back; at 719 or less he always goes on.
TEST_F(RunnerAi, TheRaceWithTheThrowTurnsBackOnlyAFarRunner) {
    struct Case {
        int16_t z;  // along the path from first
        uint16_t action;
    };
    for (const Case& c : {Case{300, 109}, Case{361, 79}, Case{500, 79}}) {
        for (Actor* o : runner_slots) o->motion->action = 100;
        Actor* r = RunningFromFirst(c.z);
        BallAtSecond();
        Step(28);
        EXPECT_EQ(r->motion->action, c.action) << 1080 - c.z << " inches to go";
        EXPECT_EQ(runner_decisions[1], c.action == 109 ? 2 : 1);
    }
}

// A fly ball the centre fielder can reach: the runner holds part way.
TEST_F(RunnerAi, ACatchableFlyHoldsTheRunnerPartWay) {
    Actor* r = RunningFromFirst(100);
    Actor* cf = Fielder(8);
    set_actor_position(cf, 2000, 0, 2000);
    LaunchBattedBall(3, 20, 3);
    set_actor_position(ball_actor, 1900, 300, 1900);
    ball_has_bounced = 0;
    catch_candidates[0] = {7, 2050, 60, 2050};
    catch_candidates[1] = {45, 0, 0, 0};
    predicted_landing = {2100, 0, 2100};
    Step();
    EXPECT_EQ(fly_catch_expected, 1);
    EXPECT_GT(fly_ticks_left, 0);
    EXPECT_EQ(runner_decisions[1], 4);
    EXPECT_EQ(r->motion->action, 210);
    // Nobody near it: no catch expected, so the runner is told to go on.
    set_actor_position(cf, 3500, 0, 500);
    Actor* others[] = {Fielder(7), Fielder(9)};
    for (Actor* f : others) set_actor_position(f, 3500, 0, 400);
    r->motion->action = 79;
    Step(28);
    EXPECT_EQ(fly_catch_expected, 0);
    EXPECT_NE(runner_decisions[1], 4);
}

// A runner waiting part way (142) on a ball that was not caught: once it is
// down or fielded he is sent on or back without any other event, and only then.
TEST_F(RunnerAi, ARunnerWaitingPartWayMovesOnceTheBallIsNotCaught) {
    struct Case {
        int16_t z;  // along the path from first
        uint16_t action;
    };
    for (const Case& c : {Case{300, 109}, Case{540, 79}}) {
        for (Actor* o : runner_slots) o->motion->action = 100;
        Actor* r = RunningFromFirst(c.z);
        r->motion->action = 142;
        LaunchBattedBall(3, 20, 3);
        ball_has_bounced = 0;
        Step();
        EXPECT_EQ(r->motion->action, 142) << "the ball is still in the air";
        BallAtSecond();
        Step();
        EXPECT_EQ(r->motion->action, c.action) << 1080 - c.z << " inches to go";
    }
}

// With the human batting only the fly test runs: his runners get no orders.
TEST_F(RunnerAi, TheHumansRunnersGetNoOrders) {
    Start(PS_HUMAN_BATS);
    Actor* r = RunningFromFirst(300);
    BallAtSecond();
    runner_decisions[1] = 0;
    Step(28);
    EXPECT_EQ(r->motion->action, 79);
    EXPECT_EQ(runner_decisions[1], 0);
}

TEST_F(RunnerAi, HangTicksCountTheFall) {
    EXPECT_EQ(hang_ticks(0, 0), 0);
    EXPECT_EQ(hang_ticks(-5, 256), 0);
    // From 1 inch at rest: the first tick adds the speed (0), the second the
    // gravity it gained.
    EXPECT_EQ(hang_ticks(1, 0), 2);
    // Rising 2 inches a tick from 10: up, then down past the start.
    const int32_t t = hang_ticks(10, 512);
    EXPECT_GT(t, hang_ticks(10, 0));
}

}  // namespace
