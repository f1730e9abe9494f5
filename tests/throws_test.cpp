// Throw decisions and relays: the segment geometry, the play a fielder with
// the ball makes in one table of runner pictures, the rundowns, the relay
// men's cut-off points, and a property run over random pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/throws.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

constexpr int C = 1, P = 2, B1 = 3, B2 = 4, SS = 5, B3 = 6, RF = 7, CF = 8, LF = 9;
constexpr uint16_t RUNNING_BALL_IN = 81, CHASING_RUNNER = 206, STANDING = 131, ABOUT_TO_THROW = 203;
constexpr GameEvent EV_END_OF_PLAY = 152;

TEST(SegmentGeometry, BoxesProjectionsAndClips) {
    EXPECT_EQ(point_in_segment_box(5, 5, 0, 0, 10, 10), 1);
    EXPECT_EQ(point_in_segment_box(10, 0, 10, 10, 0, 0), 1) << "bounds included, either order";
    EXPECT_EQ(point_in_segment_box(11, 5, 10, 10, 0, 0), 0);

    int16_t x, z;
    project_point_on_line(0, 500, 0, 0, 1000, 0, &x, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
    project_point_on_line(300, 77, 0, 0, 1000, 0, &x, &z);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(z, 0);
    project_point_on_line(300, 77, 40, 40, 40, 40, &x, &z);
    EXPECT_EQ(x, 40) << "a point segment gives A";
    EXPECT_EQ(z, 40);
    // A flight-long segment: d x dot is far past 32 bits, the projection is still the foot.
    project_point_on_line(2000, 0, 0, 0, 2000, 2000, &x, &z);
    const int32_t l = approx_distance(2000, 2000);
    const int64_t expect = int64_t{2000} * (int64_t{2000} * 2000) / (int64_t{l} * l);
    EXPECT_EQ(x, expect);
    EXPECT_EQ(z, expect);
    EXPECT_EQ(x, 1280) << "the lengths are approx_distance's";

    struct Clip {
        int16_t px, pz;
        int code;
        int16_t x, z;
    } clips[] = {
        {500, 90, 2, 500, 0},    // the foot lies in the box
        {1300, 90, 3, 1000, 0},  // beyond B
        {-300, 90, 1, 0, 0},     // before A
    };
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.px);
        EXPECT_EQ(clip_point_to_segment(c.px, c.pz, 0, 0, 1000, 0, &x, &z), c.code);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(z, c.z);
    }
    // Half-way the two ends are as near: B wins.
    EXPECT_EQ(clip_point_to_segment(500, 90, 0, 0, 1000, 0, &x, &z), 2);
    EXPECT_EQ(clip_point_to_segment(50, 500, 0, 0, 100, 0, &x, &z), 2);
}

TEST(BallQueries, SpeedOffTheFieldAndTheFieldersBusyWithIt) {
    Actor ball{};
    ActorMotion m{};
    ball.motion = &m;
    m.vel_x = 30;
    m.vel_y = -12;
    m.vel_z = 40;
    EXPECT_EQ(ball_speed(&ball, 0), 50);
    EXPECT_EQ(ball_speed(&ball, 1), 51) << "the root truncated";
    m.vel_x = m.vel_z = -32768;
    EXPECT_EQ(ball_speed(&ball, 0), 46340) << "the squares do not overflow";

    predicted_landing = predicted_wall_or_rest = {10, 0, 10};
    EXPECT_EQ(ball_off_field(), 0);
    predicted_wall_or_rest.z = -1;
    EXPECT_EQ(ball_off_field(), 1);
    predicted_wall_or_rest.z = 10;
    predicted_landing.x = -1;
    EXPECT_EQ(ball_off_field(), 1);
}

class Throws : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        Start(Settings{});
    }
    void Start(const Settings& s) {
        Configure(s);
        CreateMatchActors();
        Reset();
    }
    void Reset() {
        for (uint32_t& c : fielder_assignment) c = ASSIGN_NOTHING;
        for (uint32_t& c : fielder_alt_assignment) c = ASSIGN_NOTHING;
        catch_candidates[0] = catch_candidates[1] = {NO_FIELDER, 0, 0, 0};
        predicted_landing = predicted_wall_or_rest = {600, 0, 600};
        throw_target = {0, 0, 0};
        played_runner_id = 0;
        outs = 0;
        play_phase = 3;
        clear_event_both(EV_END_OF_PLAY);
        for (int r = 1; r <= 9; ++r) {
            Put(Fielder(r), static_cast<int16_t>(4000 + 100 * r), 4000);
            Fielder(r)->motion->action = STANDING;
        }
        for (Actor* r : runner_slots) r->motion->action = RUNNER_OFF_FIELD;
        batter_actor->motion->action = 0;
    }
    void Put(Actor* a, int16_t x, int16_t z) {
        set_actor_position(a, x, 0, z);
        stop_at_position(a);
    }
    // Runner slot k, started from base `from`, at (x, z); running towards the
    // next base at 11 inches a tick when `running`.
    Actor* Runner(int k, int from, int16_t x, int16_t z, bool running, bool leading = false) {
        Actor* r = PlaceRunner(k, from);
        Put(r, x, z);
        ActorMotion& m = *r->motion;
        m.base_code = static_cast<uint8_t>(from * 2 + (running ? 1 : 0));
        m.off_base = leading ? 1 : 0;
        if (running) {
            const int to = from + 1 == 4 ? 0 : from + 1;
            m.target_x = base_spots_x[to];
            m.target_z = base_spots_z[to];
            const int16_t a = fixed_atan2(static_cast<int16_t>(m.target_z - z), static_cast<int16_t>(m.target_x - x));
            m.vel_x = static_cast<int16_t>(fixed_cos_mul(a, 11));
            m.vel_z = static_cast<int16_t>(fixed_sin_mul(a, 11));
            m.action = 79;
        }
        return r;
    }
    RunnersByBase Picture() {
        RunnersByBase rb;
        steal_candidates(&rb);
        return rb;
    }
    // A team-mate waiting 30 inches beyond each base and the pitcher on the mound,
    // so that a throw has someone to take it; the thrower and the helper stay.
    void PutReceivers(const Actor* thrower, int helper) {
        static constexpr int ROLES[4] = {B1, B2, B3, C};
        static constexpr int16_t SPOTS[4][2] = {{1110, -30}, {1110, 1110}, {-30, 1110}, {-30, -30}};
        for (int i = 0; i < 4; ++i) {
            Actor* r = Fielder(ROLES[i]);
            if (r == thrower || ROLES[i] == helper) continue;
            Put(r, SPOTS[i][0], SPOTS[i][1]);
        }
        if (pitcher_actor != thrower && helper != P) Put(pitcher_actor, 513, 513);
    }
    // The base of the throw's target: 1..4, 0 the pitcher's spot, -1 elsewhere.
    static int TargetBase() {
        if (throw_target.x == 513 && throw_target.z == 513) return 0;
        for (int b = 1; b <= 4; ++b) {
            int16_t x, z;
            base_position(b, &x, &z);
            if (throw_target.x == x && throw_target.z == z) return b;
        }
        return -1;
    }
    // What the fielder did: a throw to a base "throw B", running the ball in
    // "run B", the play ended "end", chasing a runner "chase", or "none".
    std::string Outcome(const Actor* f) {
        const ActorMotion& m = *f->motion;
        if (m.action == ABOUT_TO_THROW) return "throw " + std::to_string(TargetBase());
        if (m.action == RUNNING_BALL_IN) {
            for (int b = 1; b <= 4; ++b) {
                int16_t x, z;
                base_position(b, &x, &z);
                if (m.target_x == x && m.target_z == z) return "run " + std::to_string(b);
            }
            return "run ?";
        }
        if (event_is_set(EV_END_OF_PLAY)) return "end";
        if (m.action == CHASING_RUNNER) return "chase";
        return "none";
    }
};

struct RunnerAt {
    int from;  // base he started from (0 the batter-runner)
    int16_t x, z;
    bool running, leading;
};

struct ThrowCase {
    const char* what;
    std::vector<RunnerAt> runners;
    int outs, phase, role;
    int16_t x, z;
    const char* expect;
    bool decide = false;       // through decide_run_or_throw rather than choose_throw
    int helper = 0;            // a team-mate nearer the fielder's base
    int16_t hx = 0, hz = 0;
    bool batter_off = false, ball_off = false;
    uint8_t state = PS_HUMAN_FIELDS;
};

TEST_F(Throws, ThePlayAFielderMakesWithTheBall) {
    const RunnerAt batter_running{0, 150, 0, true, false};
    const ThrowCase cases[] = {
        {"no runners: first", {}, 0, 3, SS, 700, 1150, "throw 1"},
        {"no runners, batter off the field: to the pitcher, which ends the play", {}, 0, 3, SS, 700, 1150, "end", false, 0, 0, 0, true},
        {"no runners, ball off the field: to the pitcher, which ends the play", {}, 0, 3, SS, 700, 1150, "end", false, 0, 0, 0, false,
         true},
        {"deep centre field: second", {batter_running}, 0, 3, CF, 1600, 1600, "throw 2"},
        {"centre field inside 1921, play at first: first", {batter_running}, 0, 3, CF, 1500, 1500, "throw 1"},
        {"deep right field, play at first: first", {batter_running}, 0, 3, RF, 1900, 700, "throw 1"},
        {"deep right field, no play at first: second", {{1, 1080, 0, false, false}}, 0, 3, RF, 1900, 700,
         "throw 2"},
        {"inside 1921, play at first: first", {batter_running}, 0, 3, SS, 700, 1150, "throw 1"},
        {"inside 1921, play at first, the first baseman: runs it in", {batter_running}, 0, 3, B1, 900, 150, "run 1"},
        {"inside 1921, nothing on: to the pitcher, which ends the play", {{1, 1080, 0, false, false}}, 0, 3, SS, 700, 1150, "end"},
        {"inside 1921, nothing on, the pitcher: the play ends", {{1, 1080, 0, false, false}}, 0, 3, P, 513, 513,
         "end"},
        {"two outs, pitcher on the mound: flag 1", {batter_running}, 2, 3, P, 513, 513, "throw 1"},
        {"two outs, pitcher a step off the mound: flag 0", {batter_running}, 2, 3, P, 514, 513, "throw 1"},
        {"two outs: the nearest base first", {{0, 30, 0, true, false}, {1, 1080, 250, true, false}}, 2, 3, SS, 1000,
         1400, "throw 2", false, B2, 1100, 1100},
        {"the first baseman 60 inches from his base steps on it", {batter_running}, 0, 3, B1, 1080, 60, "run 1",
         true},
        {"61 inches off with the ball off the field: the pitcher", {batter_running}, 0, 3, B1, 1080, 61, "throw 0",
         true, 0, 0, 0, false, true},
        {"60 inches off with the ball off the field: still the step", {batter_running}, 0, 3, B1, 1080, 60, "run 1",
         true, 0, 0, 0, false, true},
        {"the user's side bats, all settled, near home: the play ends", {}, 0, 2, SS, 600, 1000, "end", true, 0, 0, 0,
         false, false, PS_HUMAN_BATS},
        {"no runners: anyone but the pitcher gives it to the pitcher: the play ends", {}, 0, 2, SS, 700, 1150, "end", true},
        {"no runners: the pitcher keeps it and the play ends", {}, 0, 2, P, 513, 513, "end", true},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        for (size_t i = 0; i < c.runners.size(); ++i) {
            const RunnerAt& r = c.runners[i];
            Runner(static_cast<int>(i), r.from, r.x, r.z, r.running, r.leading);
        }
        outs = static_cast<uint8_t>(c.outs);
        program_state = c.state;
        play_phase = static_cast<decltype(play_phase)>(c.phase);
        if (c.batter_off) batter_actor->motion->action = RUNNER_OFF_FIELD;
        if (c.ball_off) predicted_landing.x = -5;
        Actor* f = Fielder(c.role);
        Put(f, c.x, c.z);
        if (c.helper) Put(Fielder(c.helper), c.hx, c.hz);
        PutReceivers(f, c.helper);
        if (c.decide) {
            EXPECT_EQ(decide_run_or_throw(f), 1);
        } else {
            RunnersByBase rb = Picture();
            choose_throw(&rb, f);
        }
        EXPECT_EQ(Outcome(f), c.expect) << c.what;
    }
    outs = 3;
    Fielder(SS)->motion->action = 89;
    EXPECT_EQ(decide_run_or_throw(Fielder(SS)), 0);
    EXPECT_EQ(Fielder(SS)->motion->action, 89) << "no throw with three outs";
    ExpectNoDraws();
}

TEST_F(Throws, RundownsEachWay) {
    Runner(1, 1, 1080, 540, false, true);
    RunnersByBase rb = Picture();
    ASSERT_EQ(rb.slot[1], runner_slots[1]);
    struct Case {
        int16_t x, z;
        int base;
    } cases[] = {
        {1080, 300, 1},   // between him and first: back to first
        {1080, 800, 2},   // between him and second: on to second
        {1800, 1800, 2},  // neither, but second is the fielder's base
        {-200, 1080, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 10000 + c.z);
        Put(Fielder(SS), c.x, c.z);
        EXPECT_EQ(rundown_base(Fielder(SS), &rb, 1), c.base);
    }
    EXPECT_EQ(rundown_base(Fielder(SS), &rb, 2), -1) << "an empty slot";

    // With the ball he chases the runner back towards first.
    play_phase = 3;
    Put(Fielder(SS), 1080, 800);
    Put(Fielder(B1), 1200, 0);
    choose_throw(&rb, Fielder(SS));
    EXPECT_EQ(Outcome(Fielder(SS)), "chase");
    EXPECT_EQ(played_runner_id, runner_slots[1]->motion->player_id);
    EXPECT_EQ(Fielder(SS)->motion->target_z, 540);
}

TEST_F(Throws, ThrowingAheadWithoutAFielderThereIsNotWorthIt) {
    Runner(1, 1, 1080, 540, true);
    RunnersByBase rb = Picture();
    Actor* ss = Fielder(SS);
    Put(ss, 1000, 300);
    for (int r = 1; r <= 9; ++r) *actor_role(r)->global = nullptr;  // fielding practice's empty slots
    EXPECT_EQ(throw_ahead_ok(&rb, ss, 1), 0);
    // A fielder held back by a forced runner behind him throws ahead.
    Runner(2, 2, 1080, 1080, false);
    rb = Picture();
    EXPECT_EQ(throw_ahead_ok(&rb, ss, 1), 1);
}

class Relays : public Throws {
protected:
    // The shortstop is the relay man; F takes the ball at K.
    void Catch(int role, int16_t fx, int16_t fz, int16_t kx, int16_t kz) {
        Put(Fielder(role), fx, fz);
        catch_candidates[0] = {static_cast<uint8_t>(role - 1), kx, 0, kz};
    }
};

TEST_F(Relays, ARelayManWithNoTimeToRunStays) {
    batter_actor->motion->action = RUNNER_OFF_FIELD;
    Put(Fielder(SS), 700, 1300);
    Catch(CF, 2400, 2400, 2400, 2400);  // he is at the ball already
    take_relay_position(Fielder(SS));
    EXPECT_EQ(Fielder(SS)->motion->action, STANDING);
    EXPECT_EQ(Fielder(SS)->motion->target_x, 700);
    EXPECT_EQ(Fielder(SS)->motion->target_z, 1300);

    // Nobody expected to take the ball: he holds.
    catch_candidates[0] = {NO_FIELDER, 2400, 0, 2400};
    Put(Fielder(SS), 650, 1250);
    take_relay_position(Fielder(SS));
    EXPECT_EQ(Fielder(SS)->motion->target_x, 650);
    EXPECT_EQ(Fielder(SS)->motion->target_z, 1250);
}

TEST_F(Relays, WithNoRunnerToCatchTheLineRunsToThePitcher) {
    batter_actor->motion->action = RUNNER_OFF_FIELD;
    int32_t ticks[5] = {0, 1, 1, 1, 1};
    EXPECT_EQ(relay_target_base(ticks), 0);
    // Catch at (513, 2513): the cut-off line is x = 513 from the mound.
    Catch(CF, 513, 2813, 513, 2513);
    Actor* ss = Fielder(SS);
    Put(ss, 713, 813);
    take_relay_position(ss);
    const ActorMotion& m = *ss->motion;
    EXPECT_EQ(m.action, STANDING);
    EXPECT_EQ(m.target_x, 513) << "on the line";
    EXPECT_GT(m.target_z, 813);
    EXPECT_LT(m.target_z, 1513) << "nearer home than the midpoint";
    const int32_t run = (run_speed_of(Fielder(CF)) >> 8);
    const int32_t reach = static_cast<int32_t>((int64_t{run_speed_of(ss)} * (300 / run)) >> 8);
    EXPECT_LE(approx_distance(static_cast<int16_t>(m.target_x - 713), static_cast<int16_t>(m.target_z - 813)), reach)
        << "where he gets before the ball is caught";

    // Too far from the line to reach it: straight towards it as far as he gets.
    Put(ss, 1913, 1513);
    take_relay_position(ss);
    EXPECT_EQ(m.target_z, 1513);
    EXPECT_NEAR(1913 - m.target_x, reach, 1);
    EXPECT_GT(m.target_x, 513);
}

TEST_F(Relays, TheTargetBaseIsWhereTheBallMeetsTheLeadRunner) {
    Runner(1, 1, 1080, 540, true);
    // Ticks so short that the ball beats him to second; third and home are too far off.
    int32_t ticks[5] = {0, 5, 5, 5, 5};
    EXPECT_EQ(relay_target_base(ticks), 2);
    EXPECT_EQ(runner_projected_base(runner_slots[1], 5), 1);
    int32_t long_ticks[5] = {0, 2000, 2000, 2000, 2000};
    EXPECT_EQ(runner_projected_base(runner_slots[1], 2000), 4);
    EXPECT_EQ(relay_target_base(long_ticks), 0) << "he is home before any throw";
}

// Random runner pictures, fielders and phases: every throw names a base 0..4
// and every call ends (the sanitizers catch a read of an empty slot).
TEST_F(Throws, RandomPicturesGiveThrowsToBases) {
    std::mt19937 gen(21);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    int throws = 0;
    for (int round = 0; round < 300; ++round) {
        Reset();
        for (int k = 0; k < 4; ++k) {
            if (pick(0, 2) == 0) continue;
            const int from = k;
            const bool running = k == 0 || pick(0, 1);
            int16_t x = base_spots_x[from], z = base_spots_z[from];
            const int to = from == 3 ? 0 : from + 1;
            const int along = running ? pick(0, 1000) : pick(0, 200);
            x = static_cast<int16_t>(x + (base_spots_x[to] - x) * along / 1080);
            z = static_cast<int16_t>(z + (base_spots_z[to] - z) * along / 1080);
            Actor* r = Runner(k, from, x, z, running, pick(0, 1) == 1);
            r->motion->must_return = pick(0, 4) == 0;
        }
        for (int role = 1; role <= 9; ++role)
            if (pick(0, 2) != 0) Put(Fielder(role), static_cast<int16_t>(pick(-400, 2600)), static_cast<int16_t>(pick(-400, 2600)));
        outs = static_cast<uint8_t>(pick(0, 2));
        play_phase = static_cast<decltype(play_phase)>(pick(0, 5));
        program_state = pick(0, 1) ? PS_HUMAN_BATS : PS_HUMAN_FIELDS;
        if (pick(0, 3) == 0) batter_actor->motion->action = RUNNER_OFF_FIELD;
        Actor* f = Fielder(pick(1, 9));
        if (pick(0, 1)) {
            decide_run_or_throw(f);
        } else {
            RunnersByBase rb = Picture();
            choose_throw(&rb, f);
        }
        if (f->motion->action == ABOUT_TO_THROW) {
            EXPECT_NE(throw_receiver_role, NO_FIELDER_ROLE);
            ++throws;
        }
    }
    EXPECT_GT(throws, 50);
}

}  // namespace
