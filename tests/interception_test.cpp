// Interception and catchability: the integer geometry, the catch tests on the
// recorded path, where a fielder first gets to the ball and who gets there
// first, with absent fielders and paths too short to read.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "onfield/actor_pass.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "tests/support/field_rig.h"

namespace {

constexpr int P = 2, B1 = 3, B2 = 4, SS = 5, RF = 7, CF = 8, LF = 9;
constexpr uint8_t ANIM_CATCH = 63;  // 16 ticks

TEST(Geometry, DistancesAndSegments) {
    EXPECT_EQ(distance_2d(3, 4), 5);
    EXPECT_EQ(distance_2d(5, 5), 7);
    EXPECT_EQ(distance_2d(-32768, -32768), 46340);
    struct Case {
        const char* name;
        int32_t s[8];
        int crosses;
        int32_t x, y;
    };
    const Case cases[] = {
        {"an X", {0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5},
        {"touching at an end", {0, 0, 10, 0, 10, 0, 10, 10}, 1, 10, 0},
        {"a T on the middle", {0, 0, 10, 0, 5, 0, 5, -7}, 1, 5, 0},
        {"rounded to the nearest", {0, 0, 3, 1, 1, 1, 2, 0}, 1, 2, 1},
        {"parallel", {0, 0, 10, 0, 0, 1, 10, 1}, 0, 0, 0},
        {"on one line", {0, 0, 10, 0, 5, 0, 15, 0}, 0, 0, 0},
        {"apart", {0, 0, 10, 0, 11, -5, 11, 5}, 0, 0, 0},
        {"a flight home to the fence", {0, 0, 1300, 1300, 0, 2600, 2600, 0}, 1, 1300, 1300},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        const int32_t* s = c.s;
        EXPECT_EQ(segments_intersect(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], &x, &y), c.crosses) << c.name;
        if (!c.crosses) continue;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
        EXPECT_EQ(segments_intersect(s[4], s[5], s[6], s[7], s[0], s[1], s[2], s[3], nullptr, nullptr), 1) << c.name;
    }
}

TEST(Geometry, APathPassesNearOnEitherSideAndByItsEnds) {
    struct Case {
        const char* name;
        int16_t x1, z1, x2, z2, px, pz, r;
        int near;
    };
    const Case cases[] = {
        {"to the left", 0, 0, 100, 0, 50, 30, 37, 1},
        {"to the right", 0, 0, 100, 0, 50, -30, 37, 1},
        {"too far aside", 0, 0, 100, 0, 50, 40, 37, 0},
        {"past the end, in reach", 0, 0, 100, 0, 130, 0, 37, 1},
        {"past the end, out of reach", 0, 0, 100, 0, 140, 0, 37, 0},
        {"coming towards the point, its start behind", 0, 0, 200, 200, -20, -20, 37, 1},
        // Both differences (signed) above the reach: the ends are not tried.
        {"going away from the point", 200, 200, 0, 0, -20, -20, 37, 0},
        {"a diagonal crossing", 0, 100, 100, 0, 40, 40, 20, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path_passes_near(c.x1, c.z1, c.x2, c.z2, c.px, c.pz, c.r), c.near) << c.name;
}

class Interception : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        ball_actor->motion->action = BALL_BATTED;
        catch_candidates[0] = {NO_FIELDER, 0, 0, 0};
    }
    void Put(Actor* a, int16_t x, int16_t z) {
        set_actor_position(a, x, 0, z);
        stop_at_position(a);
    }
    // n points from (x0, z0) in steps of (dx, dz), at height y (or the heights given).
    void Path(int n, int16_t x0, int16_t z0, int16_t dx, int16_t dz, int16_t y) {
        ball_path_count = static_cast<uint32_t>(n);
        for (int t = 0; t < n; ++t)
            ball_path[t] = {static_cast<int16_t>(x0 + dx * t), y, static_cast<int16_t>(z0 + dz * t)};
        flight_tick = 0;
    }
    void ReactNow() {
        post_event_now(170);
    }
    void RemoveFielders(int keep_role) {
        for (int r = 1; r <= 9; ++r) {
            if (r == keep_role || !Fielder(r)) continue;
            remove_actor(Fielder(r));
            *actor_role(r)->global = nullptr;
        }
    }
};

TEST_F(Interception, CatchingOnThePath) {
    Actor* ss = Fielder(SS);
    Put(ss, 600, 600);
    // A line drive at 60 inches passing 20 inches from him at point 20.
    struct Case {
        const char* name;
        int32_t flight_tick;
        uint16_t ball_state;
        bool reacting;
        int16_t ticks_since_contact;
        uint16_t animation;
        uint8_t bounced;
        int16_t ground_at;  // the point that lies on the ground, -1 none
        int expected;
    };
    const Case cases[] = {
        {"in reach within the animation", 5, BALL_BATTED, false, 0, ANIM_CATCH, 0, -1, 1},
        {"passing after the animation ends", 0, BALL_BATTED, false, 0, ANIM_CATCH, 0, -1, 0},
        {"reaction delay not passed", 5, BALL_BATTED, true, 6, ANIM_CATCH, 0, -1, 0},
        {"reaction delay passed", 5, BALL_BATTED, true, 7, ANIM_CATCH, 0, -1, 1},
        {"the pitcher holds the ball", 5, BALL_WITH_PITCHER, false, 0, ANIM_CATCH, 0, -1, 0},
        {"a catch on the fly after a bounce", 9, BALL_BATTED, false, 0, 124, 1, -1, 0},
        {"a catch on the fly before it", 9, BALL_BATTED, false, 0, 124, 0, -1, 1},
        {"touching the ground first", 5, BALL_BATTED, false, 0, ANIM_CATCH, 0, 8, 0},
        {"touching the ground after the catch point", 5, BALL_BATTED, false, 0, ANIM_CATCH, 0, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path(40, 200, 620, 20, 0, 60);
        if (c.ground_at >= 0) ball_path[c.ground_at].y = 2;
        flight_tick = static_cast<int16_t>(c.flight_tick);
        ball_actor->motion->action = c.ball_state;
        ball_has_bounced = c.bounced;
        reset_event_lists();
        if (c.reacting) ReactNow();
        ticks_since_contact = c.ticks_since_contact;
        EXPECT_EQ(can_catch_on_path(c.animation, 600, 60, 600, 37, 36, ss), c.expected);
    }
    // A thrown ball is taken in the square reach round its present position.
    reset_event_lists();
    Path(2, 0, 0, 1, 0, 400);
    ball_actor->motion->action = BALL_THROWN;
    set_actor_position(ball_actor, 630, 70, 570);
    EXPECT_EQ(can_catch_on_path(ANIM_CATCH, 600, 60, 600, 37, 36, ss), 1);
    set_actor_position(ball_actor, 640, 70, 570);
    EXPECT_EQ(can_catch_on_path(ANIM_CATCH, 600, 60, 600, 37, 36, ss), 0);
}

TEST_F(Interception, ALowBallAtTheEndOfTheAnimation) {
    Actor* b2 = Fielder(B2);
    Put(b2, 1000, 800);
    Path(40, 600, 800, 20, 0, 10);
    flight_tick = 0;
    const int16_t d = anim_duration(ANIM_CATCH);  // the ball is at x 600 + 20 d then
    Put(b2, static_cast<int16_t>(600 + 20 * d - 10), 800);
    EXPECT_EQ(can_reach_low_ball(ANIM_CATCH, b2, 37, 36, 0), 1);
    for (int t = 0; t < 40; ++t) ball_path[t].y = 50;
    EXPECT_EQ(can_reach_low_ball(ANIM_CATCH, b2, 37, 36, 0), 0) << "too high";
    for (int t = 0; t < 40; ++t) ball_path[t].y = 10;
    // Running away at 10 inches a tick: not there when the ball is.
    b2->motion->vel_x = 10;
    EXPECT_EQ(can_reach_low_ball(ANIM_CATCH, b2, 37, 36, 0), 0);
    b2->motion->vel_x = 0;
    EXPECT_EQ(can_reach_low_ball(ANIM_CATCH, b2, 37, 36, 1), 1) << "beyond the ball";
    flight_tick = 30;  // the ball is now past him, farther from home
    EXPECT_EQ(can_reach_low_ball(ANIM_CATCH, b2, 37, 36, 1), 0) << "nearer home than the ball";
    ball_actor->motion->action = BALL_GROUND_RULE;
    flight_tick = 0;
    EXPECT_EQ(can_reach_low_ball(ANIM_CATCH, b2, 37, 36, 0), 0) << "a dead ball";
    ball_actor->motion->action = BALL_BATTED;
    for (uint32_t n : {0u, 1u}) {
        ball_path_count = n;
        EXPECT_EQ(can_reach_low_ball(ANIM_CATCH, b2, 37, 36, 0), 0) << n << " points: nothing to read";
    }
}

TEST_F(Interception, WhereAFielderMeetsTheBall) {
    Actor* cf = Fielder(CF);
    Put(cf, 2000, 2000);
    // A fly that comes down from 300 inches past him along x.
    Path(60, 1400, 2030, 20, 0, 100);
    for (int t = 0; t < 20; ++t) ball_path[t].y = 300;  // out of reach until point 20
    ball_actor->motion->target_x = 2600;
    ball_actor->motion->target_z = 2030;
    const uint32_t speed = run_speed_of(cf);
    int16_t x = 0, z = 0;
    // Point 30 is the nearest (x 2000, 30 inches off); he is there in time.
    EXPECT_EQ(intercept_point(0, 2000, 2000, speed, &x, &z, CF, 0), 30);
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(z, 2030);
    const int32_t first = intercept_point(0, 2000, 2000, speed, &x, &z, CF, 1);
    EXPECT_GE(first, 20);
    EXPECT_LT(first, 30) << "the first reachable point is earlier";
    EXPECT_EQ(x, ball_path[first].x);
    // The catch candidate's point, when it is his, is where he goes.
    catch_candidates[0] = {CF - 1, ball_path[45].x, ball_path[45].y, ball_path[45].z};
    EXPECT_EQ(intercept_point(0, 2000, 2000, speed, &x, &z, CF, 0), 45);
    EXPECT_EQ(x, ball_path[45].x);
    EXPECT_EQ(intercept_point(0, 2000, 2000, speed, &x, &z, LF, 0), 30) << "another's candidate point is not his";
    // Out of reach all along: the ball's target and the path's length.
    for (int t = 0; t < 60; ++t) ball_path[t].z = 5000;
    catch_candidates[0].slot = NO_FIELDER;
    EXPECT_EQ(intercept_point(0, 2000, 2000, speed, &x, &z, CF, 0), 60);
    EXPECT_EQ(x, 2600);
    EXPECT_EQ(z, 2030);
}

TEST_F(Interception, TheBestInterceptorTiesToTheEarlierSlot) {
    for (int r = 1; r <= 9; ++r) Put(Fielder(r), static_cast<int16_t>(4000 + 100 * r), 5000);
    Put(Fielder(B2), 1200, 900);
    Put(Fielder(SS), 1200, 1100);  // as near as the second baseman to the path
    Path(30, 600, 1000, 40, 0, 20);
    int16_t x = 0, z = 0;
    EXPECT_EQ(best_interceptor(&x, &z, NO_INTERCEPTOR), Fielder(B2));
    EXPECT_EQ(x, 1160) << "the first point where he can get to it";
    EXPECT_EQ(z, 1000);
    Put(Fielder(SS), 1200, 1099);
    EXPECT_EQ(best_interceptor(&x, &z, NO_INTERCEPTOR), Fielder(SS)) << "strictly nearer";
    // Nobody reaches it: the nearest to the flight's wall-or-rest point.
    for (int t = 0; t < 30; ++t) ball_path[t].y = 200;
    predicted_wall_or_rest = {4300, 3, 5000};
    EXPECT_EQ(best_interceptor(&x, &z, NO_INTERCEPTOR), Fielder(B1));
    EXPECT_EQ(x, 4300);
    EXPECT_EQ(z, 5000);
}

TEST_F(Interception, AbsentFieldersAreSkipped) {
    // Fielding practice has one fielder.
    RemoveFielders(SS);
    Put(Fielder(SS), 1200, 1100);
    Path(30, 600, 1000, 40, 0, 20);
    int16_t x = 0, z = 0;
    EXPECT_EQ(best_interceptor(&x, &z, NO_INTERCEPTOR), Fielder(SS));
    for (int t = 0; t < 30; ++t) ball_path[t].y = 200;
    predicted_wall_or_rest = {100, 3, 100};
    EXPECT_EQ(best_interceptor(&x, &z, 4), Fielder(SS));
    RemoveFielders(0);
    EXPECT_EQ(best_interceptor(&x, &z, NO_INTERCEPTOR), nullptr);
}

TEST_F(Interception, GoingForTheBall) {
    Actor* lf = Fielder(LF);
    Put(lf, 800, 3000);
    Path(80, 0, 40, 10, 40, 20);  // along a line towards left field
    ball_actor->motion->target_x = 790;
    ball_actor->motion->target_z = 3160;
    fielder_go(lf);
    EXPECT_EQ(lf->motion->action, 51);
    int16_t x = 0, z = 0;
    intercept_point(0, 800, 3000, run_speed_of(lf), &x, &z, LF, 1);
    EXPECT_EQ(lf->motion->target_x, x);
    EXPECT_EQ(lf->motion->target_z, z);
    // Beyond the wall: back to his spot.
    Put(lf, 800, 3000);
    ball_actor->motion->target_x = 800;
    ball_actor->motion->target_z = 5000;  // the park is a circle of 2700 round its centre
    fielder_go(lf);
    EXPECT_EQ(lf->motion->action, 67);
    EXPECT_EQ(lf->motion->target_x, 400);
    EXPECT_EQ(lf->motion->target_z, 3600);
    program_state = PS_HUMAN_FIELDS;
    fielder_go(lf);
    EXPECT_EQ(lf->motion->action, 139) << "the user takes him";
}

TEST_F(Interception, ReachTests) {
    Actor* b1 = Fielder(B1);
    Put(b1, 1000, 100);
    set_actor_position(ball_actor, 1050, 100, 120);
    EXPECT_EQ(ball_in_glove_range(b1), 1);
    set_actor_position(ball_actor, 1050, 115, 120);
    EXPECT_EQ(ball_in_glove_range(b1), 0) << "too high";
    set_actor_position(ball_actor, 1050, 100, 140);
    EXPECT_EQ(ball_in_glove_range(b1), 0) << "61 inches off";
    EXPECT_EQ(ball_within(ball_actor, b1, 61), 0);
    EXPECT_EQ(ball_within(ball_actor, b1, 64), 1);
    EXPECT_EQ(within_radius(0, 0, 30, 40, 50), 1);
    EXPECT_EQ(within_radius(0, 0, 30, 40, 49), 0);
    ball_actor->motion->action = BALL_THROWN;
    EXPECT_EQ(reached(0, 0, 30, 30, 31), 1) << "a thrown ball: the square";
    EXPECT_EQ(reached(0, 0, 31, 0, 31), 0);
    ball_actor->motion->action = BALL_BATTED;
    EXPECT_EQ(reached(0, 0, 30, 30, 31), 0) << "otherwise the circle";
}

}  // namespace
