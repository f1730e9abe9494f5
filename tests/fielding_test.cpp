// Fielder actions: possession, the geometry helpers, whether the ball reaches a
// fielder within the step, the direction throws, the throw's plan and the
// batter's walk off the field.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "league/match_stats.h"
#include "match/match_state.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

class Fielding : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    // A thrown ball at (x, z) moving at (vx, vz) inches per tick, in playback of a
    // recorded straight path.
    void MovingBall(int16_t x, int16_t z, int16_t vx, int16_t vz, uint16_t state) {
        set_actor_position(ball_actor, x, 40, z);
        ActorMotion& b = *ball_actor->motion;
        b.vel_x = vx;
        b.vel_z = vz;
        b.vel_y = 0;
        b.vel_frac_x = b.vel_frac_y = b.vel_frac_z = 0;
        b.action = state;
        ball_path_count = 0;
        for (int i = 1; i <= 20; ++i)
            ball_path[ball_path_count++] = {static_cast<int16_t>(x + vx * i), 40, static_cast<int16_t>(z + vz * i)};
        flight_tick = 0;
    }
};

TEST_F(Fielding, GivingTheBallToAFielderOrThePitcher) {
    controlled_fielder_role = 5;
    chosen_fielder_role = 7;
    show_actor(ball_actor);
    Actor* ss = Fielder(5);
    give_ball_to(ss);
    const ActorMotion& b = *ball_actor->motion;
    EXPECT_EQ(b.action, BALL_HELD);
    EXPECT_EQ(b.x, ss->motion->x);
    EXPECT_EQ(b.z, ss->motion->z);
    EXPECT_EQ(b.y, 60);
    EXPECT_EQ(ball_actor->render->visible, 0);
    EXPECT_EQ(controlled_fielder_role, NO_FIELDER_ROLE);
    EXPECT_EQ(chosen_fielder_role, NO_FIELDER_ROLE);
    give_ball_to(pitcher_actor);
    EXPECT_EQ(b.action, BALL_WITH_PITCHER);
    Settings s;
    s.game_mode = GM_FIELDING_PRACTICE;
    Configure(s);
    CreateMatchActors();
    give_ball_to(pitcher_actor);
    EXPECT_EQ(ball_actor->motion->action, BALL_HELD) << "fielding practice: the pitcher is a fielder";
}

TEST_F(Fielding, BasesUnderAFielderAndWhoHeadsForAPoint) {
    Actor* first = Fielder(3);
    set_actor_position(first, 1080, 0, 24);
    EXPECT_EQ(base_under_actor(first), 1);
    set_actor_position(first, 1080, 0, 25);
    EXPECT_EQ(base_under_actor(first), -1);
    set_actor_position(first, 10, 0, -10);
    EXPECT_EQ(base_under_actor(first), 4) << "home plate is tried last";
    set_actor_position(first, 0, 0, 1070);
    EXPECT_EQ(base_under_actor(first), 3);

    Actor* second = Fielder(4);
    Actor* ss = Fielder(5);
    set_actor_position(second, 900, 0, 900);
    second->motion->target_x = second->motion->target_z = 1080;
    set_actor_position(ss, 700, 0, 1000);
    ss->motion->target_x = ss->motion->target_z = 1080;
    EXPECT_EQ(fielder_heading_to(1080, 1080, nullptr), ss) << "the last one heading there";
    set_actor_position(second, 1080, 0, 1080);
    second->motion->target_x = second->motion->target_z = 1080;
    EXPECT_EQ(fielder_heading_to(1080, 1080, nullptr), second) << "one standing there first";
    EXPECT_EQ(fielder_heading_to(1080, 1080, second), ss);
    EXPECT_EQ(fielder_heading_to(1, 2, nullptr), nullptr);
}

TEST_F(Fielding, ARunnersProjectionOnlyWhileHeRunsOrSlides) {
    Actor* r = PlaceRunner(0, 1);
    ActorMotion& m = *r->motion;
    m.vel_x = 0;
    m.vel_z = 10;
    const int16_t d = anim_duration(67);
    r->sequence->animation = 48;
    EXPECT_EQ(will_reach_point(r, 67, 1080, static_cast<int16_t>(10 * d), 5), 1);
    EXPECT_EQ(will_reach_point(r, 67, 1080, 0, 5), 0);
    r->sequence->animation = 45;
    EXPECT_EQ(will_reach_point(r, 67, 1080, 0, 5), 1) << "standing: where he is";
}

// Whether the ball reaches the fielder within the coming step, on the axis the
// ball moves faster along.
TEST_F(Fielding, TheBallReachesTheFielderPerAxis) {
    struct Case {
        int16_t x, z, vx, vz;
        uint16_t state;
        int16_t fx, fz;
        int reached;
        const char* what;
    };
    const Case cases[] = {
        {500, 0, 20, 2, BALL_THROWN, 510, 0, 1, "a throw along x, between now and the step"},
        {500, 0, 20, 2, BALL_THROWN, 521, 0, 0, "a throw along x, beyond the step"},
        {500, 0, 20, 2, BALL_THROWN, 500, 0, 1, "the ends count"},
        {0, 500, 2, -20, BALL_THROWN, 0, 485, 1, "a throw along z, coming down"},
        {0, 500, 2, -20, BALL_THROWN, 0, 470, 0, "a throw along z, not yet"},
        {800, 800, -30, -10, BALL_BATTED, 775, 790, 1, "coming in: the step is nearer home than him"},
        {800, 800, -30, -10, BALL_BATTED, 700, 790, 0, "coming in: not yet"},
        {800, 800, 30, 10, BALL_BATTED, 825, 810, 1, "going out: he is nearer home than the step"},
        {800, 800, 30, 10, BALL_BATTED, 900, 810, 0, "going out: not yet"},
    };
    for (const Case& c : cases) {
        MovingBall(c.x, c.z, c.vx, c.vz, c.state);
        ball_batted = 1;
        EXPECT_EQ(ball_reaches_fielder(c.fx, c.fz, 61), c.reached) << c.what;
        EXPECT_EQ(flight_tick, 0) << "the ball itself is left where it is";
        EXPECT_EQ(ball_actor->motion->x, c.x);
    }
}

// try_catch's choice: the running catches out and in, the low reach of a
// moving fielder facing the ball, the low catch, the overhead catches and the
// chest-high catch, in that order; then, with the jump allowed and a fast ball,
// the dive at a low ball beyond him (as far as his catching reach) and the jump
// at a high one.
TEST_F(Fielding, TryCatchChoosesTheFirstCatchThatReachesTheBall) {
    constexpr uint8_t NONE = 0;
    constexpr uint16_t STANDING = 82, CATCHING = 138, JUMPING = 170, DIVING = 171;
    struct Case {
        uint8_t now;         // his animation
        int16_t vel_x;       // his velocity along the path (0: standing)
        uint8_t facing;
        int16_t height;      // of the ball's path
        int16_t aside;       // how far the path passes on the home side of him
        int arrive;          // the ticks until the ball passes him
        uint32_t allow_jump;
        bool user_bats;      // the computer's fielders then reach less
        uint8_t animation;   // the catch he starts (NONE: none)
        uint16_t action;
        const char* what;
    };
    const int low_reach = anim_duration(76), dive = anim_duration(65);
    const Case cases[] = {
        {69, 0, 0, 78, 0, 1, 0, true, 129, CATCHING, "running out, the ball overhead: the running catch out"},
        {68, 0, 0, 78, 0, 1, 0, true, 130, CATCHING, "running in, the ball overhead: the running catch in"},
        {69, 0, 0, 12, 0, 1, 0, true, 71, CATCHING, "running out, the ball low: the low catch"},
        {0, 1, 4, 12, 0, low_reach, 0, true, 76, CATCHING, "moving, facing the ball, low: the low reach"},
        {0, 1, 0, 12, 0, 1, 0, true, 71, CATCHING, "moving but facing away: the low catch"},
        {58, 1, 4, 12, 0, 1, 0, true, 71, CATCHING, "standing up: the low catch"},
        {0, 0, 0, 12, 0, 1, 0, true, 71, CATCHING, "standing, the ball low: the low catch"},
        {0, 0, 0, 78, 0, 1, 0, true, 62, CATCHING, "the ball overhead: the overhead catch"},
        {0, 0, 0, 30, 0, 1, 0, true, 61, CATCHING, "the ball chest-high: the chest catch"},
        {0, 0, 0, 140, 0, 1, 0, true, NONE, STANDING, "above his reach, no jump allowed: nothing"},
        {0, 0, 0, 140, 0, 1, 1, true, 64, JUMPING, "above his reach: the jump"},
        {0, 0, 0, 12, 50, dive, 1, false, 65, DIVING, "low beyond his reach: the dive"},
        {0, 0, 0, 12, 50, dive, 0, false, NONE, STANDING, "low beyond his reach, no jump allowed: nothing"},
        {0, 0, 0, 12, 50, dive, 1, true, NONE, STANDING, "the user bats: the dive reaches 36 inches, not 50"},
    };
    constexpr int16_t X = 600, Z = 900, SPEED = 16;  // 160 inches in ten ticks: fast enough to dive at
    constexpr int NOW = 10;
    for (const Case& c : cases) {
        program_state = c.user_bats ? PS_HUMAN_BATS : PS_HUMAN_FIELDS;
        Actor* f = Fielder(6);
        ActorMotion& m = *f->motion;
        set_actor_position(f, X, 0, Z);
        stop_actor(f);
        m.action = STANDING;
        m.vel_x = c.vel_x;
        f->sequence->animation = c.now;
        f->render->facing = c.facing;
        set_actor_position(ball_actor, 0, 100, 0);
        ball_actor->motion->action = BALL_BATTED;
        ball_batted = 1;
        ball_has_bounced = 0;
        ball_path_count = 60;
        for (int i = 0; i < 60; ++i)
            ball_path[i] = {static_cast<int16_t>(X + SPEED * (i - NOW - c.arrive)), c.height,
                            static_cast<int16_t>(Z - c.aside)};
        flight_tick = NOW;
        try_catch(f, c.allow_jump);
        EXPECT_EQ(m.action, c.action) << c.what;
        EXPECT_EQ(f->sequence->animation, c.animation == NONE ? c.now : c.animation) << c.what;
    }
}

TEST_F(Fielding, ABounceIntoTheGlove) {
    set_actor_position(ball_actor, 600, 4, 600);
    ActorMotion& b = *ball_actor->motion;
    b.action = BALL_BATTED;
    ball_path_count = 0;
    ball_path[ball_path_count++] = {610, 1, 610};
    ball_path[ball_path_count++] = {620, 1, 620};
    flight_tick = 0;
    b.vel_x = b.vel_z = 10;
    b.vel_y = -4;
    ball_has_bounced = 0;
    EXPECT_EQ(ball_reaches_fielder(900, 900, 62), 1) << "the bounce counts for the low catches";
    EXPECT_EQ(ball_has_bounced, 0) << "the flag is restored";
    EXPECT_EQ(ball_reaches_fielder(900, 900, 71), 0);
}

// With NORMAL throwing up is always second; with RELATIVE the camera decides.
TEST_F(Fielding, DirectionsToBasesByOptionPresetAndView) {
    struct Case {
        uint8_t throwing, view;
        int preset;  // -1: a view of no preset
        int role;
        int bases[4];  // up, right, down, left
    };
    const Case cases[] = {
        {0, 0, 3, 5, {2, 1, 4, 3}}, {0, 1, 1, 1, {2, 1, 4, 3}}, {1, 0, 3, 5, {3, 2, 1, 4}},
        {1, 0, 4, 5, {4, 3, 2, 1}}, {1, 0, 5, 5, {1, 4, 3, 2}}, {1, 0, 1, 5, {4, 3, 2, 1}},
        {1, 0, 0, 1, {2, 1, 4, 3}}, {1, 0, 0, 5, {4, 3, 2, 1}}, {1, 1, 0, 5, {2, 1, 4, 3}},
        {1, 0, 8, 5, {4, 3, 2, 1}}, {1, 1, 8, 5, {2, 1, 4, 3}}, {1, 1, 6, 1, {2, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        game_options.throwing = c.throwing;
        game_options.view = c.view;
        View(c.preset);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(direction_to_base(Fielder(c.role), d), c.bases[d])
                << "throwing " << int(c.throwing) << " view " << int(c.view) << " preset " << c.preset
                << " role " << c.role << " direction " << d;
    }
}

TEST_F(Fielding, TheThrowArrivesWhenTheReceiverIsReady) {
    Actor* ss = Fielder(5);
    Actor* first = Fielder(3);
    set_actor_position(first, 1080, 0, 0);
    stop_at_position(first);
    throw_target = {1080, 48, 0};
    int32_t ticks = 0, speed = 0;
    // A long throw to a waiting receiver flies at the arm's speed.
    set_actor_position(ss, 700, 0, 700);
    EXPECT_EQ(plan_throw(ss, &ticks, &speed), first);
    const int32_t d = distance_2d(380, -700);
    EXPECT_EQ(speed, throw_speed_of(ss));
    EXPECT_EQ(ticks, d / throw_speed_of(ss));
    // A short one is slowed to his catch's length.
    set_actor_position(ss, 1000, 0, 100);
    plan_throw(ss, &ticks, &speed);
    const int32_t near = distance_2d(80, -100);
    EXPECT_LT(ticks, anim_duration(61));
    EXPECT_EQ(speed, near / anim_duration(61));
    // A receiver far from the target: the ball waits for his run as well.
    set_actor_position(ss, 700, 0, 700);
    set_actor_position(first, 1080, 0, 600);
    first->motion->target_x = 1080;
    first->motion->target_z = 0;
    EXPECT_EQ(plan_throw(ss, &ticks, &speed), first) << "he is heading for the target";
    const int32_t run = (600 << 8) / static_cast<int32_t>(run_speed_of(first));
    EXPECT_EQ(speed, d / (anim_duration(61) + run));
    // From the target itself nothing is thrown at all.
    set_actor_position(ss, 1080, 0, 0);
    plan_throw(ss, &ticks, &speed);
    EXPECT_EQ(ticks, 0);
}

TEST_F(Fielding, TheBatterWalksOffAndEndsThePlay) {
    View(2);
    Actor* b = batter_actor;
    b->motion->action = 66;
    move_actor_to(20 * 256, b, -700, 0, 860);
    int frames = 0;
    while (b->motion->action == 66 && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(b->motion->action, 100);
    EXPECT_EQ(b->render->visible, 0);
    EXPECT_EQ(b->sequence->animation, 48);
    EXPECT_TRUE(event_is_set(152)) << "fewer than three outs: the play ends";
    EXPECT_GT(frames, 10);

    // In the batting view, or while the camera moves, he waits.
    Configure(Settings{});
    CreateMatchActors();
    View(0);
    b = batter_actor;
    b->motion->action = 66;
    move_actor_to(20 * 256, b, -700, 0, 860);
    RunFrames(5);
    EXPECT_EQ(b->motion->x, b->motion->start_x);
    EXPECT_EQ(b->motion->action, 66);

    // The derby raises its panel; with three outs the play does not end here.
    Settings s;
    s.game_mode = GM_DERBY;
    Configure(s);
    CreateMatchActors();
    View(2);
    outs = 3;
    b = batter_actor;
    b->motion->action = 66;
    move_actor_to(20 * 256, b, static_cast<int16_t>(b->motion->x + 30), 0, b->motion->z);
    RunUntil([&] { return b->motion->action == 100; });
    EXPECT_EQ(derby_status_actor->motion->action, 192);
    EXPECT_FALSE(event_is_set(152));
}

}  // namespace

namespace {

TEST_F(Fielding, ErrorOddsByGroundSpeedCountedOverSeeds) {
    prefs_head.errors = 1;
    Actor* ss = Fielder(5);
    // A ball rolling at g inches over the last ten points, low and fast enough to
    // be knocked loose.
    auto roll = [&](int16_t g) {
        for (int t = 0; t < 20; ++t) ball_path[t] = {static_cast<int16_t>(600 + g * t / 10), 10, 900};
        ball_path_count = 20;
        flight_tick = 12;
        ActorMotion& b = *ball_actor->motion;
        set_actor_position(ball_actor, 700, 10, 900);
        b.vel_x = 20;
        b.vel_z = 0;
        b.action = BALL_BATTED;
        ball_has_bounced = 1;
        play_record.kept70 = 0xFFFF;
    };
    struct Case {
        int16_t g;
        int kind;
        int lo, hi;  // errors in 2000 tries
    };
    const Case cases[] = {
        {400, 1, 20, 60},  // 2 in 100
        {400, 2, 50, 110}, // 4 in 100
        {200, 2, 5, 40},   // half the odds: 1 in 100
        {200, 1, 0, 0},    // half of 3 rounds down to none
        {50, 2, 0, 0},     // below 100 never
    };
    for (const Case& c : cases) {
        int errors = 0;
        for (int i = 0; i < 2000; ++i) {
            roll(c.g);
            errors += fielding_error(ss, c.kind);
        }
        EXPECT_GE(errors, c.lo) << c.g << " kind " << c.kind;
        EXPECT_LE(errors, c.hi) << c.g << " kind " << c.kind;
    }
    // The pitcher never errs, and once a misplay is noted nobody else does.
    int errors = 0;
    for (int i = 0; i < 2000; ++i) {
        roll(400);
        errors += fielding_error(pitcher_actor, 2);
    }
    EXPECT_EQ(errors, 0);
    for (int i = 0; i < 2000 && !errors; ++i) {
        roll(400);
        errors += fielding_error(ss, 2);
    }
    ASSERT_EQ(errors, 1);
    ball_actor->motion->action = BALL_BATTED;
    int more = 0;
    for (int i = 0; i < 500; ++i) more += fielding_error(Fielder(6), 2);
    EXPECT_EQ(more, 0) << "one misplay a play";
}

TEST_F(Fielding, ALowSlowBallKnockedLooseDrawsNoVelocities) {
    prefs_head.errors = 1;
    Actor* ss = Fielder(5);
    struct Case {
        int16_t y, vx;
        int draws;  // the error test's, then the velocities'
    };
    const Case cases[] = {{10, 5, 1}, {10, 20, 4}, {50, 0, 4}, {100, 0, 4}};
    for (const Case& c : cases) {
        // Find a seed whose first draw errs (kind 2 at full speed: above 95).
        uint16_t seed = 1;
        for (;; ++seed) {
            rng_seed = seed;
            if (rand16() % 100 > 95) break;
        }
        for (int t = 0; t < 20; ++t) ball_path[t] = {static_cast<int16_t>(600 + 40 * t), c.y, 900};
        ball_path_count = 20;
        flight_tick = 12;
        set_actor_position(ball_actor, 700, c.y, 900);
        ActorMotion& b = *ball_actor->motion;
        b.vel_x = c.vx;
        b.vel_z = 0;
        b.action = BALL_BATTED;
        ball_has_bounced = 1;
        play_record.kept70 = 0xFFFF;
        rng_seed = seed;
        ASSERT_EQ(fielding_error(ss, 2), 1);
        int draws = 0;
        for (uint16_t r = seed; r != rng_seed && draws < 10; r = lfsr16_step(r)) ++draws;
        EXPECT_EQ(draws, c.draws) << "height " << c.y << " speed " << c.vx;
    }
}

}  // namespace

namespace {

TEST_F(Fielding, ThrowsNearTheBaseToThePitcherAndThroughTheRelay) {
    Actor* ss = Fielder(5);
    Actor* runner = PlaceRunner(1, 1);
    ball_actor->motion->action = BALL_HELD;
    // Within 24 inches of second: while a runner moves he keeps the ball.
    set_actor_position(ss, 1080 - 20, 0, 1080);
    ss->motion->action = 89;
    runner->motion->action = 79;
    runner->motion->base_code = 3;
    set_up_throw(ss, BASE_SECOND, 0);
    EXPECT_EQ(ss->motion->action, 89) << "he keeps the ball";
    // Runners stopped: he throws to the pitcher.
    runner->motion->action = 80;
    runner->motion->base_code = 2;
    pitcher_actor->motion->x = pitcher_actor->motion->z = 513;
    set_up_throw(ss, BASE_SECOND, 0);
    EXPECT_EQ(event_is_set(152), 1) << "nobody runs: the throw to the pitcher ends the play";
    reset_event_lists();
    // A throw to the pitcher off the mound waits while runners run (the user fields).
    program_state = PS_HUMAN_FIELDS;
    runner->motion->action = 79;
    runner->motion->base_code = 3;
    set_actor_position(pitcher_actor, 513 + 250, 0, 513);
    ss->motion->action = 89;
    set_up_throw(ss, BASE_PITCHER, 0);
    EXPECT_EQ(ss->motion->action, 89) << "the pitcher is more than 240 inches off the mound";
    set_actor_position(pitcher_actor, 513 + 200, 0, 513);
    set_up_throw(ss, BASE_PITCHER, 0);
    EXPECT_EQ(ss->motion->action, 203);
    EXPECT_EQ(throw_target.x, 513);
    EXPECT_EQ(throw_target.y, 48);
    // A deep throw home goes to the relay man 480 inches nearer home (the user bats:
    // every outfielder's throw may be relayed).
    program_state = PS_HUMAN_BATS;
    play_phase = 3;
    Actor* lf = Fielder(9);
    set_actor_position(lf, 300, 0, 3000);
    lf->motion->action = 89;
    set_actor_position(ss, 200, 0, 1500);
    ss->motion->action = 131;
    for (uint32_t& a : fielder_assignment) a = ASSIGN_HOLD;
    fielder_assignment[4] = ASSIGN_RELAY_FIRST;
    set_up_throw(lf, BASE_HOME, 0);
    EXPECT_EQ(relay_throw, 1);
    EXPECT_EQ(relay_man_role, 5);
    EXPECT_EQ(throw_target.x, 200);
    EXPECT_EQ(throw_target.z, 1500);
    EXPECT_EQ(throw_receiver_role, 5);
    // Not far enough ahead of him: straight home.
    set_actor_position(ss, 250, 0, 2700);
    lf->motion->action = 89;
    set_up_throw(lf, BASE_HOME, 0);
    EXPECT_EQ(relay_throw, 0);
    EXPECT_EQ(throw_target.x, 0);
    EXPECT_EQ(throw_target.z, 0);
}

}  // namespace
