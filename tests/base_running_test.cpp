// Who is on base: the runner slots' actors by base code, done runners, the derby and
// the practices, and the batter after a catch on the fly; the runners by base, the
// lead runner, settled runners, the plays on the runners at a base and base codes;
// the runners' update: the human's commands by direction, the computer's steals,
// tagging up and being doubled off, the stops that keep two runners off one base,
// overrunning first, scoring now or after the play, and the end of a half.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "league/match_stats.h"
#include "match/game_frame.h"
#include "match/match_state.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/runner_ai.h"
#include "onfield/scripts.h"
#include "tests/support/actor_fixture.h"
#include "tests/support/field_rig.h"

namespace {

class BaseRunning : public testenv::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        game_mode = GM_SEASON;
        play_record.caught_fly = 0;
        play_record.batter = 7;
    }
    Actor* runner(int slot, uint16_t player, uint8_t base_code, uint16_t action = 80, int16_t x = 0, int16_t z = 0) {
        Actor* a = add_actor(ROLE_RUNNER, action, nullptr);
        a->motion->player_id = player;
        a->motion->base_code = base_code;
        a->motion->x = x;
        a->motion->z = z;
        runner_slots[slot] = a;
        return a;
    }
};

TEST_F(BaseRunning, ARunnerIsOnHisBaseCodeUntilHeIsDone) {
    Actor* first = runner(0, 1, 2);
    runner(1, 2, 5, 79);  // running from second
    Actor* found = nullptr;
    EXPECT_EQ(runner_on_base(2, &found), 1);
    EXPECT_EQ(found, first);
    EXPECT_EQ(runner_on_base(5, nullptr), 1);
    EXPECT_EQ(runner_on_base(4, nullptr), 0);
    for (uint16_t done : {RUNNER_WALKING_OFF, RUNNER_OFF_FIELD, RUNNER_OUT_SLIDING, RUNNER_OUT_STOPPING,
                          RUNNER_OUT_ON_SLIDE}) {
        first->motion->action = done;
        EXPECT_EQ(runner_is_done(first), 1) << done;
        EXPECT_EQ(runner_on_base(2, nullptr), 0) << done;
    }
    first->motion->action = 112;  // stopped between bases
    EXPECT_EQ(runner_on_base(2, nullptr), 1);
    for (uint8_t mode : {GM_DERBY, GM_BATTING_PRACTICE, GM_PITCHING_PRACTICE, GM_FIELDING_PRACTICE}) {
        game_mode = mode;
        EXPECT_EQ(runner_on_base(2, nullptr), 0) << int(mode);
        EXPECT_EQ(count_runners_on(), 0) << int(mode);
    }
}

TEST_F(BaseRunning, RunnersOnCountsFirstToThirdAndNotTheBatterCaughtOnTheFly) {
    runner(0, 7, 3);   // the batter-runner, past first
    runner(1, 2, 4);
    runner(2, 3, 8, 66);  // scored, walking off
    runner(3, 4, 7);
    EXPECT_EQ(count_runners_on(), 3);
    play_record.caught_fly = 1;
    EXPECT_EQ(count_runners_on(), 2);
    play_record.batter = 7 | LINEUP_MARK;  // ids compare on their low bits
    EXPECT_EQ(count_runners_on(), 2);
}

TEST_F(BaseRunning, TheRunnersByBaseEachInTheSlotOfHisBase) {
    Actor* batter = runner(0, 7, 1, 79, 300, 0);      // on his way to first
    Actor* third = runner(1, 3, 6);                   // standing on third
    Actor* second = runner(2, 2, 5, 79, 700, 1080);  // running from second
    runner(3, 4, 8, 66);                              // home already, walking off
    RunnersByBase rb{};
    EXPECT_EQ(steal_candidates(&rb), 3);
    EXPECT_EQ(rb.count, 3);
    EXPECT_EQ(rb.slot[0], batter);
    EXPECT_EQ(rb.slot[1], nullptr);
    EXPECT_EQ(rb.slot[2], second);
    EXPECT_EQ(rb.slot[3], third);
    EXPECT_EQ(lead_runner_up_to(8), third);
    EXPECT_EQ(lead_runner_up_to(5), second);
    EXPECT_EQ(lead_runner_up_to(0), nullptr);

    // Two leaving first: the one farther up the path goes ahead, into the higher
    // slot; the out one not at all.
    reset_actors();
    Actor* a = runner(0, 1, 3, 79, 1080, 200);
    Actor* b = runner(1, 2, 3, 79, 1080, 600);
    Actor* out = runner(2, 3, 2);
    out->motion->out = 1;
    EXPECT_EQ(steal_candidates(&rb), 2);
    EXPECT_EQ(rb.slot[0], a);
    EXPECT_EQ(rb.slot[1], b);
    EXPECT_EQ(rb.slot[2], nullptr);
    EXPECT_EQ(rb.slot[3], nullptr);
}

TEST_F(BaseRunning, SettledRunnersAndTheWayLeftToTheNextBase) {
    Actor* first = runner(0, 1, 2);
    Actor* second = runner(1, 2, 4);
    EXPECT_EQ(runners_settled(1), 1);
    first->motion->off_base = 1;
    EXPECT_EQ(runners_settled(0), 1);
    EXPECT_EQ(runners_settled(1), 0) << "leading off his base";
    first->motion->off_base = 0;
    second->motion->action = 79;
    second->motion->base_code = 5;
    second->motion->x = 900;
    second->motion->z = 1080;
    EXPECT_EQ(runners_settled(0), 0);
    int32_t d = 0;
    EXPECT_EQ(runner_distance_to_base(second, &d), 1);
    EXPECT_EQ(d, 900) << "to third";
    EXPECT_EQ(runner_distance_to_base(first, &d), 0);
    EXPECT_EQ(d, 1080);
    EXPECT_EQ(runner_distance_to_base(nullptr, &d), 0);
    second->motion->out = 1;
    EXPECT_EQ(runners_settled(0), 1) << "an out runner no longer counts";
    game_mode = GM_DERBY;
    second->motion->out = 0;
    EXPECT_EQ(runners_settled(1), 1);

    for (uint8_t& f : runner_may_run) f = 0;
    reset_runner_flags();
    for (uint8_t f : runner_may_run) EXPECT_EQ(f, 1);
}

TEST_F(BaseRunning, PlaysOnTheRunnersAtABase) {
    Actor* batter = runner(0, 7, 1, 79, 300, 0);
    Actor* r1 = nullptr;
    Actor* r2 = batter;
    EXPECT_EQ(play_on_runners_at_base(1, &r1, &r2), 1) << "forced at first";
    EXPECT_EQ(r1, batter);
    EXPECT_EQ(r2, nullptr);

    reset_actors();
    Actor* in = runner(0, 2, 5, 79, 500, 1080);  // from second to third
    Actor* back = runner(1, 3, 6);               // leading off third
    back->motion->off_base = 1;
    EXPECT_EQ(play_on_runners_at_base(3, &r1, &r2), 2) << "tag plays: the one coming in, then the one going back";
    EXPECT_EQ(r1, in);
    EXPECT_EQ(r2, back);
    back->motion->off_base = 0;
    EXPECT_EQ(play_on_runners_at_base(3, &r1, &r2), 2);
    EXPECT_EQ(r2, nullptr) << "standing on his base";
    for (int base : {0, 5}) {
        EXPECT_EQ(play_on_runners_at_base(base, &r1, &r2), 0);
        EXPECT_EQ(r1, nullptr);
    }
    game_mode = GM_DERBY;
    EXPECT_EQ(play_on_runners_at_base(3, &r1, &r2), 0);
}

TEST_F(BaseRunning, ANewBaseCodeRunsAStealerOnAndIsAnnounced) {
    reset_event_lists();
    Actor* r = runner(0, 2, 2, 219);
    set_runner_base_code(r, 2);
    swap_event_lists();
    EXPECT_FALSE(event_is_set(28)) << "the same code changes nothing";
    set_runner_base_code(r, 3);
    EXPECT_EQ(r->motion->base_code, 3);
    EXPECT_EQ(r->motion->action, 79) << "the stealer runs";
    EXPECT_FALSE(event_is_set(28));
    swap_event_lists();
    EXPECT_TRUE(event_is_set(28)) << "next frame";
}

using fieldrig::Settings;

constexpr uint32_t STEAL = 1u << 7, RIGHT = 1u << 25, UP = 1u << 26;

class Runners : public fieldrig::FieldRig {
protected:
    void Start(uint8_t state) {
        Settings s;
        s.program_state = state;
        Configure(s);
        CreateMatchActors();
        ball_actor->motion->action = BALL_WITH_PITCHER;
        play_state = 23;
        physics_step = {1, 0, 1, 0};
    }
    void SetUp() override {
        FieldRig::SetUp();
        Start(PS_HUMAN_BATS);
    }
    void Update(Actor* r, GameEvent ev = EV_NULL) {
        reset_event_lists();
        if (ev != EV_NULL) post_event_now(ev);
        runner_update(r);
    }
    void BothPads(uint32_t held, uint32_t pressed) {
        SetPad(pad_one_, held, pressed);
        SetPad(pad_two_, held, pressed);
    }
    // A runner on his way from base `from` at (x, z) with his velocity set.
    Actor* Running(int slot, int from, int16_t x, int16_t z) {
        Actor* r = PlaceRunner(slot, from);
        set_actor_position(r, x, 0, z);
        run_to_next_base(r, 79);
        return r;
    }
};

// The same direction picks the runner on second with POINT TO RUNNER and the
// runner on first with POINT TO BASE.
TEST_F(Runners, TheTwoDirectionRulesPickDifferentRunners) {
    for (uint8_t rule : {0, 1}) {
        prefs_head.base_running = rule;
        for (Actor* o : runner_slots) o->motion->action = 100;
        // Up: the runner on second, or the runner on first; the other has none ahead of him.
        Actor* stealing = rule == 0 ? PlaceRunner(2, 2) : PlaceRunner(1, 1);
        Actor* staying = rule == 0 ? PlaceRunner(1, 1) : PlaceRunner(3, 3);
        BothPads(STEAL | UP, STEAL | UP);
        Update(stealing);
        Update(staying);
        EXPECT_EQ(stealing->motion->action, 219) << "rule " << int(rule);
        EXPECT_EQ(stealing->motion->base_code & 1, 1);
        EXPECT_EQ(staying->motion->action, 80) << "rule " << int(rule);
    }
    prefs_head.base_running = 0;
}

// Steal call 5 sends every runner but the one on third while first-and-third is set.
TEST_F(Runners, TheDoubleStealKeepsTheRunnerOnThird) {
    Start(PS_HUMAN_FIELDS);
    Actor* first = PlaceRunner(1, 1);
    Actor* third = PlaceRunner(3, 3);
    steal_call = 5;
    first_and_third = 1;
    hit_and_run_flag = 0;
    ball_actor->motion->action = 1;  // the pitch is on its way
    first->motion->sub_state = 1;
    third->motion->sub_state = 1;
    EXPECT_EQ(steal_now(first), 1);
    EXPECT_EQ(first->motion->action, 219);
    EXPECT_EQ(steal_now(third), 0);
    EXPECT_EQ(third->motion->action, 80);
    first_and_third = 0;
    EXPECT_EQ(steal_now(third), 1) << "without the flag he goes too";
    steal_call = -1;
}

// A runner new on first has no steal delay yet, whether he comes from the box
// (with the batter's spent swing timer) or back from overrunning the bag: a steal
// called before the pitch that put him there waits for the next wind-up.
TEST_F(Runners, ARunnerNewOnFirstStealsOnlyFromTheNextWindUp) {
    Start(PS_HUMAN_FIELDS);
    hit_and_run_flag = 0;
    for (const bool overrun : {false, true}) {
        for (Actor* o : runner_slots) o->motion->action = 100;
        set_actor_position(batter_actor, 1000, 0, 0);
        batter_actor->motion->sub_state = 0;
        batter_to_runner();
        Actor* r = runner_slots[0];
        ASSERT_EQ(r->motion->action, 79);
        base_occupants[0] = r->motion->player_id;
        predicted_landing = overrun ? FlightPoint{500, 0, 300} : FlightPoint{2400, 0, 2400};
        ball_actor->motion->action = BALL_HELD;
        ball_has_bounced = 1;
        steal_call = 1;
        for (int i = 0; i < 300 && r->motion->action != 80; ++i) Update(r);
        ASSERT_EQ(r->motion->action, 80) << "overrun " << overrun;
        ball_actor->motion->action = 1;  // no longer with the pitcher
        for (int i = 0; i < 8; ++i) Update(r);
        EXPECT_EQ(r->motion->action, 80) << "no steal before the wind-up, overrun " << overrun;
        Update(r, 175);  // the wind-up
        for (int i = 0; i < 7 && r->motion->action == 80; ++i) Update(r);
        EXPECT_EQ(r->motion->action, 219) << "he goes with the next pitch, overrun " << overrun;
    }
    base_occupants[0] = NO_PLAYER;
    steal_call = -1;
}

// Once the play is over nobody can command the human's runners: one left part
// way on a ball to the wall goes back to his base, or on to the next when the
// batter-runner now stands on his (where the ball may beat him), and the play ends.
TEST_F(Runners, ARunnerLeftPartWayGoesToABaseWhenThePlayEnds) {
    struct Case {
        const char* what;
        int from;           // the base he left
        bool behind_taken;  // the batter-runner stands on that base
        uint8_t ends_on;    // base code
    };
    const Case cases[] = {
        {"back to first", 1, false, 2},
        {"on to second", 1, true, 4},
        {"back to third", 3, false, 6},
    };
    for (const Case& c : cases) {
        Start(PS_HUMAN_BATS);
        Actor* r = PlaceRunner(1, c.from);
        int16_t x, z;
        base_path_point(c.from, 540, &x, &z);
        set_actor_position(r, x, 0, z);
        stop_at_position(r);
        r->motion->base_code = static_cast<uint8_t>(2 * c.from + 1);
        r->motion->action = 142;
        if (c.behind_taken) PlaceRunner(0, c.from);
        batter_actor->motion->action = 100;  // he left the plate
        ball_actor->motion->action = BALL_WITH_PITCHER;
        play_state = 23;
        reset_event_lists();
        post_event_next(152);  // the fielders end the play
        Frame(fieldrig::STEP_1);
        EXPECT_EQ(play_state, 22) << c.what << ": the runners settle";
        RunUntil([&] { return play_state != 22; }, fieldrig::STEP_1, 600);
        EXPECT_NE(play_state, 22) << c.what << ": the play ends";
        if (c.behind_taken && r->motion->out) {
            EXPECT_EQ(r->motion->action, 66) << c.what << ": thrown out, he walks off";
            continue;
        }
        EXPECT_EQ(r->motion->action, 80) << c.what;
        EXPECT_EQ(r->motion->base_code, c.ends_on) << c.what;
    }
}

// Undecided, a runner draws his delay on the wind-up and goes at once on a 0.
TEST_F(Runners, AComputerStealWaitsForTheWindUp) {
    Start(PS_HUMAN_FIELDS);
    Actor* first = PlaceRunner(1, 1);
    steal_call = 1;
    ball_actor->motion->action = 1;
    first->motion->sub_state = 255;
    reset_event_lists();
    EXPECT_EQ(steal_now(first), 0) << "before the wind-up";
    post_event_now(175);
    const uint16_t seed = rng_seed;
    const uint16_t delay = static_cast<uint16_t>(lfsr16_step(seed) % 7);
    const int went = steal_now(first);
    EXPECT_EQ(rng_seed, lfsr16_step(seed)) << "one draw";
    EXPECT_EQ(went, delay == 0 ? 1 : 0);
    reset_event_lists();
    int frames = 0;
    while (first->motion->action != 219 && frames < 10) {
        steal_now(first);
        ++frames;
    }
    EXPECT_EQ(first->motion->action, 219);
    EXPECT_EQ(frames, delay == 0 ? 0 : delay);
    steal_call = -1;
}

// A runner off his base when the fly is caught goes back, and is out when the
// ball is at the base before him.
TEST_F(Runners, ARunnerDoubledOffIsOutWhenTheBaseIsTaken) {
    Actor* r = Running(1, 1, 1080, 300);
    r->motion->must_return = 1;
    play_record.caught_fly = 1;
    ball_actor->motion->action = BALL_HELD;
    Update(r);
    EXPECT_EQ(r->motion->action, 144);
    EXPECT_EQ(r->motion->target_x, 1080);
    EXPECT_EQ(r->motion->target_z, 0);
    // The first baseman holds the ball on the bag.
    Actor* fb = Fielder(3);
    set_actor_position(fb, 1080, 0, 0);
    ball_owner_role = 3;
    const uint8_t before = outs;
    RunUntil([&] { return r->motion->action != 144; });
    EXPECT_EQ(r->motion->out, 1);
    EXPECT_EQ(r->motion->action, 66) << "he walks off";
    EXPECT_EQ(outs, before + 1);
    // Without the ball there he is safe back on first.
    play_record.caught_fly = 1;
    Actor* r2 = Running(2, 1, 1080, 300);
    r2->motion->must_return = 1;
    ball_owner_role = 0;
    Update(r2);
    RunUntil([&] { return r2->motion->action != 144; });
    EXPECT_EQ(r2->motion->action, 80);
    EXPECT_EQ(r2->motion->base_code, 2);
    EXPECT_EQ(r2->motion->must_return, 0);
    play_record.caught_fly = 0;
}

// A runner reaching home before the fly ball comes down goes back to third to hold.
TEST_F(Runners, HomeBeforeTheFlyLandsGoesBackToThird) {
    Actor* r = Running(1, 3, 0, 30);
    ball_actor->motion->action = BALL_BATTED;
    ball_has_bounced = 0;
    RunUntil([&] { return r->motion->action != 79; }, fieldrig::STEP_1, 20);
    EXPECT_EQ(r->motion->action, 183);
    EXPECT_EQ(r->motion->base_code / 2, 3);
    EXPECT_EQ(play_record.runs, 0);
}

// Two runners never share a base: the trailing runner stops short of a held base
// while the ball is in the air.
TEST_F(Runners, TheTrailingRunnerStopsShortOfAHeldBase) {
    PlaceRunner(2, 2);
    Actor* trailing = Running(1, 1, 1080, 1020);
    ball_actor->motion->action = BALL_BATTED;
    ball_has_bounced = 0;
    Update(trailing);
    EXPECT_EQ(trailing->motion->action, 112);
    EXPECT_TRUE(velocity_is_zero(trailing));
    EXPECT_EQ(trailing->motion->base_code, 3);
}

// A runner who reaches his base stands on it and stays there: his run's
// velocity does not carry him on past second or third.
TEST_F(Runners, ARunnerWhoReachesHisBaseStaysOnIt) {
    struct Case {
        int from;
        int16_t x, z, base_x;
    };
    for (const Case& c : {Case{1, 1080, 1040, 1080}, Case{2, 40, 1080, 0}}) {
        for (Actor* o : runner_slots) o->motion->action = 100;
        Actor* r = Running(c.from, c.from, c.x, c.z);
        ball_actor->motion->action = BALL_HELD;
        ball_has_bounced = 1;
        RunUntil([&] { return r->motion->action != 79; }, fieldrig::STEP_1, 20);
        EXPECT_EQ(r->motion->action, 80) << c.from;
        EXPECT_EQ(r->motion->base_code, 2 * (c.from + 1)) << c.from;
        EXPECT_TRUE(velocity_is_zero(r)) << c.from;
        RunUntil([] { return false; }, fieldrig::STEP_1, 60);
        EXPECT_EQ(r->motion->x, c.base_x) << c.from;
        EXPECT_EQ(r->motion->z, 1080) << c.from;
    }
}

// At the home run's celebration (event 164) every runner still in play scores:
// the run goes to the line score and to his own line in the box.
TEST_F(Runners, RunnersLeftInPlayAtTheCelebrationScoreInTheBox) {
    for (Actor* o : runner_slots) o->motion->action = 100;
    Actor* r = Running(1, 1, 1080, 700);
    const uint16_t id = r->motion->player_id;
    BattingLine* line = batting_line_for_player(id, batting_side & 1);
    ASSERT_NE(line, nullptr);
    const uint8_t runs_before = line->runs;
    uint16_t before[2], after[2];
    get_runs_both_teams(&before[0], &before[1]);
    post_event_now(164);
    runner_update(r);
    EXPECT_EQ(r->motion->action, 100) << "he leaves the field";
    get_runs_both_teams(&after[0], &after[1]);
    EXPECT_EQ(after[batting_side & 1], before[batting_side & 1] + 1);
    record_play_statistics();
    EXPECT_EQ(line->runs, runs_before + 1);
}

// The batter-runner overruns first only when the ball comes down in the
// infield, then walks back and stands on it.
TEST_F(Runners, TheBatterRunnerOverrunsFirstOnAnInfieldBall) {
    struct Case {
        int16_t land_x, land_z;
        uint16_t at_first;
    };
    for (const Case& c : {Case{500, 300, 211}, Case{2400, 2400, 80}}) {
        for (Actor* o : runner_slots) o->motion->action = 100;
        Actor* r = Running(0, 0, 1060, 0);
        base_occupants[0] = r->motion->player_id;
        predicted_landing = {c.land_x, 0, c.land_z};
        ball_actor->motion->action = BALL_HELD;
        ball_has_bounced = 1;
        RunUntil([&] { return r->motion->action != 79; }, fieldrig::STEP_1, 20);
        EXPECT_EQ(r->motion->action, c.at_first) << c.land_x;
        if (c.at_first == 211) {
            RunUntil([&] { return r->motion->action == 80; }, fieldrig::STEP_1, 200);
            EXPECT_EQ(r->motion->action, 80);
            EXPECT_EQ(r->motion->base_code, 2);
            EXPECT_LE(r->motion->x, 1080);
        }
    }
    base_occupants[0] = NO_PLAYER;
}

// A runner home while the batter-runner has not reached first waits for the end
// of the play; with the batter-runner past first he scores at once.
TEST_F(Runners, ScoringNowOrAtTheEndOfThePlay) {
    ball_has_bounced = 1;
    ball_actor->motion->action = BALL_HELD;
    play_phase = 4;
    Actor* batter_runner = Running(0, 0, 300, 0);
    base_occupants[0] = batter_runner->motion->player_id;
    Actor* r = Running(1, 3, 0, 10);
    pending_run = {NO_PLAYER, 0, 0};
    RunUntil([&] { return r->motion->action != 79; }, fieldrig::STEP_1, 20);
    EXPECT_EQ(r->motion->action, 66);
    EXPECT_EQ(pending_run.player, r->motion->player_id) << "waiting";
    EXPECT_EQ(play_record.runs, 0);

    pending_run = {NO_PLAYER, 0, 0};
    set_actor_position(batter_runner, 1080, 0, 200);
    batter_runner->motion->base_code = 3;
    Actor* r2 = Running(2, 3, 0, 10);
    RunUntil([&] { return r2->motion->action != 79; }, fieldrig::STEP_1, 20);
    EXPECT_EQ(r2->motion->action, 66);
    EXPECT_EQ(pending_run.player, NO_PLAYER);
    EXPECT_EQ(play_record.runs, 1);
    EXPECT_EQ(play_record.scorers[0], r2->motion->player_id);
    base_occupants[0] = NO_PLAYER;
}

// Event 164 (the home run's end of the half): runners still in play are scored and leave.
TEST_F(Runners, TheHomeRunsEndScoresTheRunnersLeft) {
    Actor* a = PlaceRunner(1, 2);
    Actor* b = PlaceRunner(2, 3);
    Update(a, 164);
    Update(b, 164);
    EXPECT_EQ(a->motion->action, 100);
    EXPECT_EQ(b->motion->action, 100);
    EXPECT_EQ(play_record.runs, 2);
}

// The computer's runners slide as the approach script decided: 2 feet first or,
// three times in four, the other slide; 3 head first.
TEST_F(Runners, TheComputersSlidesByTheApproachDecision) {
    Start(PS_HUMAN_FIELDS);
    ball_actor->motion->action = BALL_HELD;
    ball_has_bounced = 1;
    struct Case {
        uint8_t decision;
        uint16_t action;
        uint8_t animation;
    };
    // Decision 2 draws once: below 75 of 100 the slide becomes kind 4 (animation 55).
    const uint16_t draw = static_cast<uint16_t>(lfsr16_step(rng_seed) % 100);
    const Case cases[] = {{3, 174, 54}, {2, 168, static_cast<uint8_t>(draw < 75 ? 55 : 54)}, {1, 79, 48}};
    for (const Case& c : cases) {
        for (Actor* o : runner_slots) o->motion->action = 100;
        Actor* r = Running(1, 2, 40, 1080);
        runner_slot_bytes[1] = {3, c.decision};  // third base already approached
        Update(r);
        EXPECT_EQ(r->motion->action, c.action) << int(c.decision);
        EXPECT_EQ(r->sequence->animation, c.animation) << int(c.decision);
    }
}

}  // namespace
