// Fielder actions: possession, the geometry helpers, whether the ball reaches a
// fielder within the step, the direction throws, the throw's plan and the
// batter's walk off the field.
#include <gtest/gtest.h>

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
