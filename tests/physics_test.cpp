// Ball physics: the step under gravity, bounce and wind, recording and playing
// back the ball path, throws, the rest point, the pitch curves and whole flights
// through the field rig under different step schedules.
#include <cstdlib>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "match/game_frame.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/field_tables.h"
#include "onfield/launch.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/walls.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;
using fieldrig::Step;
using fieldrig::STEP_1;
using fieldrig::STEP_2_5;
using fieldrig::STEP_7;

// Puts an 8.8 number back together. The fraction is unsigned and always adds, so a negative value
// is kept as the next lower whole plus a fraction: -1.5 is -2 and 128, which gives -384.
int32_t Join(int16_t i, uint16_t f) { return int32_t{i} * 256 + f; }

// Adds the match actors to the field rig, since nearly every test here drives ball_actor directly.
class Physics : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    // Looked up on each call, so it follows ball_actor when a test calls CreateMatchActors again.
    // A reference taken before such a call should not be used after it.
    ActorMotion& Ball() { return *ball_actor->motion; }
    // A straight path of n points along x.
    void Path(int n, int16_t y = 50) {
        // Point t lies at x 100 + 10t and z 7. n must not exceed BALL_PATH_POINTS; with n at 0 the
        // old points stay in the array and only the count says that they do not exist.
        ball_path_count = static_cast<uint32_t>(n);
        for (int t = 0; t < n; ++t) ball_path[t] = {static_cast<int16_t>(100 + 10 * t), y, 7};
    }
};

TEST_F(Physics, AStepOfTwoAndAHalfWithAHalfCarriedConsumesThreePoints) {
    // The order is ticks, fraction, previous ticks, previous fraction, with fractions in 256ths.
    // Two ticks and a half plus the half carried over make 3 whole points.
    physics_step = {2, 128, 1, 128};
    ActorMotion& b = Ball();
    b.action = BALL_THROWN;
    Path(10);
    flight_tick = 0;
    b.vel_x = 10;
    b.vel_z = 4;
    EXPECT_EQ(actor_physics_step(ball_actor), CONTACT_NONE);
    // The tick names the next point to play: points 0, 1 and 2 are used up, so it stands at 3
    // while the ball lies on point 2.
    EXPECT_EQ(flight_tick, 3);
    EXPECT_EQ(b.x, ball_path[2].x) << "the position comes from the path";
    // Gravity takes 110/256 a tick. The sum of 275 is held as a whole part of -3 and a fraction of
    // 493 less 256, that is -2 and 237.
    EXPECT_EQ(Join(b.vel_y, b.vel_frac_y), -(110 + 110 + 55)) << "gravity twice and a half step";

    // Recording keeps the computed position: 2.5 steps of velocity.
    recording_path = 1;
    ball_path_count = 0;
    set_actor_position(ball_actor, 100, 500, 200);
    b.vel_y = 0;
    b.vel_frac_y = 0;
    actor_physics_step(ball_actor);
    recording_path = 0;
    // Two and a half ticks at speed 10 add 25 to 100, and at speed 4 they add 10 to 200. The path
    // gets 3 points all the same, as the carried half counts towards it.
    EXPECT_EQ(b.x, 125);
    EXPECT_EQ(b.z, 210);
    EXPECT_EQ(ball_path_count, 3u);
}

TEST_F(Physics, BouncesKeepPartOfTheSpeed) {
    struct Case {
        const char* what;
        int8_t park;
        uint16_t state;
        int16_t vx, vy;
        int32_t vx_after, vy_after;  // 8.8
    };
    // A roll keeps 248 parts in 256 on the lively park. On the slow one it is (2048 + 182) / 9,
    // cut down to 247, so a speed of 100 comes to 24800 against 24700.
    const Case cases[] = {
        // 20 x 90 / 256 upwards; |vy| 7 gives friction (256 + 190) / 2.
        {"a landing on a lively park", 0, BALL_BATTED, 100, -20, 100 * 256 * 223 / 256, 20 * 90},
        {"a roll on a lively park", 0, BALL_BATTED, 100, 0, 100 * 248, 0},
        {"a roll on a slow park", 1, BALL_BATTED, 100, 0, 100 * ((8 * 256 + 182) / 9), 0},
        {"a park from a damaged save plays as park 12", 99, BALL_BATTED, 100, 0, 100 * ((8 * 256 + 182) / 9), 0},
        {"a slow throw keeps its speed", 0, BALL_THROWN, 14, 0, 14 * 256, 0},
        {"a fast throw is slowed", 0, BALL_THROWN, 16, 0, 16 * 248, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_options.park_team = c.park;
        ActorMotion& b = Ball();
        b.action = c.state;
        // The bounce rewrites wholes and fractions and the same ball serves every case, so all six
        // parts are set again.
        b.vel_x = c.vx;
        b.vel_frac_x = 0;
        b.vel_y = c.vy;
        b.vel_frac_y = 0;
        b.vel_z = 0;
        b.vel_frac_z = 0;
        ground_bounce(ball_actor);
        // A ball on the ground rests at height 3, not 0; other tests here look for a height below
        // 4 for that reason.
        EXPECT_EQ(b.y, 3);
        EXPECT_EQ(Join(b.vel_x, b.vel_frac_x), c.vx_after);
        EXPECT_EQ(Join(b.vel_y, b.vel_frac_y), c.vy_after);
        // The bad park number is not just read as 12 but replaced in the options.
        if (c.park == 99) {
            EXPECT_EQ(game_options.park_team, 12);
        }
    }
}

TEST_F(Physics, APathPlaysBackToItsLastPointAndStops) {
    Path(BALL_PATH_POINTS);
    ActorMotion& b = Ball();
    b.action = BALL_THROWN;
    b.vel_x = 10;
    // Five steps more than there are points, to show that the tick stays on the last index and the
    // ball stays put.
    for (int t = 0; t < BALL_PATH_POINTS + 5; ++t) actor_physics_step(ball_actor);
    EXPECT_EQ(flight_tick, BALL_PATH_POINTS - 1);
    EXPECT_EQ(b.x, ball_path[BALL_PATH_POINTS - 1].x);
    EXPECT_EQ(velocity_is_zero(ball_actor), 1);
}

// Playback reads only recorded points: without any, or with a flight tick at or
// past the count, the actor holds where it is and stops.
TEST_F(Physics, PlaybackNeverReadsPastTheRecordedPoints) {
    struct Case {
        uint32_t count;
        int16_t tick;
    };
    // A negative tick is handled like one past the end: nothing is read from the array.
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{5, 300}, Case{BALL_PATH_POINTS, 32000}, Case{5, -4}}) {
        SCOPED_TRACE(std::to_string(c.count) + " points, tick " + std::to_string(c.tick));
        Path(static_cast<int>(c.count));
        flight_tick = c.tick;
        ActorMotion& b = Ball();
        b.action = BALL_THROWN;
        // The path's points have z 7, so a ball still at z 300 proves that none of them was used.
        set_actor_position(ball_actor, 300, 40, 300);
        b.vel_x = 12;
        b.vel_z = -3;
        physics_step = {3, 0, 3, 0};
        actor_physics_step(ball_actor);
        EXPECT_EQ(b.x, 300);
        EXPECT_EQ(b.z, 300);
        EXPECT_EQ(velocity_is_zero(ball_actor), 1);
        EXPECT_EQ(flight_tick, c.tick);
        // The rest prediction relies on that stop.
        b.vel_x = 12;
        int16_t x, z;
        EXPECT_EQ(predict_rest_point_into(ball_actor, &x, &z), 1);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(flight_tick, c.tick) << "the prediction restores the flight tick";
    }
}

TEST_F(Physics, PredictionsSaveTheSettingsOnce) {
    // Every value differs from what a prediction sets, so a field that is not restored shows up.
    physics_step = {2, 100, 3, 7};
    flight_tick = 17;
    begin_prediction();
    // A prediction runs in single whole ticks with nothing carried over, whatever the frame's step
    // is.
    EXPECT_EQ(physics_step.ticks, 1);
    EXPECT_EQ(physics_step.prev_fraction, 0);
    flight_tick = 40;
    begin_prediction();  // nested: keeps the first save
    // One end undoes both begins. The tick returns to 17 from the first save, not to the 40 that
    // stood when the second begin ran.
    end_prediction();
    EXPECT_EQ(physics_step.ticks, 2);
    EXPECT_EQ(physics_step.fraction, 100);
    EXPECT_EQ(physics_step.prev_ticks, 3);
    EXPECT_EQ(flight_tick, 17);
    end_prediction();  // nothing more to restore
    EXPECT_EQ(flight_tick, 17);
    // The flight tick has a save of its own, apart from the prediction's, for callers that leave
    // the step alone.
    save_flight_tick();
    flight_tick = 3;
    restore_flight_tick();
    EXPECT_EQ(flight_tick, 17);
}

TEST_F(Physics, MovesAreSplitOverWholeTicks) {
    int16_t v;
    uint16_t f;
    // 100 over 8 ticks is 12.5 a tick, returned as 12 and 128.
    split_over_ticks(&v, &f, 8, 100);
    EXPECT_EQ(Join(v, f), 100 * 256 / 8);
    // With no ticks to spread it over, the whole move comes back as one step, which also avoids a
    // division by zero.
    split_over_ticks(&v, &f, 0, -37);
    EXPECT_EQ(v, -37);
    EXPECT_EQ(f, 0);
    // Placing an actor also sets where it is shown and where its move starts, so no stale copy of
    // the old position remains.
    set_actor_position(ball_actor, 10, 20, 30);
    EXPECT_EQ(Ball().shown_z, 30);
    EXPECT_EQ(Ball().start_y, 20);
    // The sign of the speed decides what counts as passed. At x 10 and moving up, 9 is behind and
    // 11 ahead; at z 30 and moving down, 31 is behind and 29 ahead.
    Ball().vel_x = 5;
    EXPECT_EQ(passed_point(11, 0, ball_actor), 0);
    EXPECT_EQ(passed_point(9, 0, ball_actor), 1);
    Ball().vel_x = 0;
    Ball().vel_z = -1;
    EXPECT_EQ(passed_point(0, 31, ball_actor), 1);
    EXPECT_EQ(passed_point(0, 29, ball_actor), 0);
}

TEST_F(Physics, AThrowBeyondTheArmsRangeComesDownShort) {
    Actor* rf = Fielder(7);
    set_actor_position(rf, 3600, 0, 400);
    set_actor_position(ball_actor, 3600, 72, 400);
    const int16_t range = arm_range_of(rf);
    throw_ball(60, ball_actor, 0, 72, 0, rf);
    ActorMotion& b = Ball();
    EXPECT_EQ(b.action, BALL_THROWN);
    // The flight is timed for the arm's range rather than the full way home. Against gravity of
    // 110 a tick, an upward speed of n x 55 brings the ball back to about its release height after
    // n ticks.
    const int32_t n = range / throw_speed_of(rf) + 1;
    EXPECT_EQ(Join(b.vel_y, b.vel_frac_y), n * 55) << "half the gravity of the shortened flight";
    // The first ground contact lies well short of home plate.
    uint32_t landing = 0;
    while (landing < ball_path_count && ball_path[landing].y >= 4) ++landing;
    // The scan stops at the first point below height 4. Reaching the count instead would mean that
    // the recording holds no landing.
    ASSERT_LT(landing, ball_path_count);
    const int32_t short_by = approx_distance(ball_path[landing].x, ball_path[landing].z);
    EXPECT_GT(short_by, 1000);
    // Home plate is the origin and the throw starts about 3600 out, so the difference is roughly
    // the ground covered: about the arm's range, with 300 to spare.
    EXPECT_LT(3600 - short_by, range + 300);
    // A throw within range is recorded until it passes its target.
    set_actor_position(rf, 1500, 0, 1500);
    set_actor_position(ball_actor, 1500, 72, 1500);
    throw_ball(44, ball_actor, 1080, 72, 1080, rf);
    // The ball travels towards smaller x, so passing the target means ending below 1080, and by
    // less than 60.
    const PathPoint end = ball_path[ball_path_count - 1];
    EXPECT_LT(end.x, 1080);
    EXPECT_GT(end.x, 1080 - 60);
}

TEST_F(Physics, APitchCurvesByItsTypeAndTheHand) {
    ActorMotion& b = Ball();
    released_pitch.type = 2;
    game_mode = GM_BATTING_PRACTICE;
    game_options.practice_pitcher_hand = 1;  // RIGHTY
    set_actor_position(ball_actor, 244, 40, 244);  // 380 inches from the mound
    EXPECT_EQ(pitch_shadow_point(ball_actor), 0);
    // The table is indexed by the distance from the mound, here 380. Its entry for type 2 is -11,
    // 11: the first number is the break to the side, the second the rise.
    EXPECT_EQ(b.shown_y, 40 + 11);
    EXPECT_EQ(b.shown_x, 244 + fixed_sin_mul(315, -11));
    EXPECT_EQ(b.shown_z, 244 + fixed_cos_mul(315, -11));
    game_options.practice_pitcher_hand = 0;  // LEFTY: the break is mirrored
    pitch_shadow_point(ball_actor);
    // Only the sideways part changes sign with the hand; the rise is the same for both.
    EXPECT_EQ(b.shown_x, 244 - fixed_sin_mul(315, -11));
    // This far out the table has run out, so the distance has to be held to its last entry, which
    // is 10, -10 for this type.
    set_actor_position(ball_actor, -40, 30, -40);  // 780 from the mound
    EXPECT_EQ(pitch_shadow_point(ball_actor), 1);
    EXPECT_EQ(b.shown_y, 30 - 10) << "the last entry";
    released_pitch.type = 0;  // no type curves
    // The result is still 1 though no curve applies, so it does not depend on the pitch type; the
    // ball is shown at its true height.
    EXPECT_EQ(pitch_shadow_point(ball_actor), 1);
    EXPECT_EQ(b.shown_y, 30);
}

TEST(PitchCurves, TheTablesBreakSmoothlyThroughTheirAnchors) {
    struct Anchor {
        int type;
        int16_t mid[2], end[2];
    };
    // Each row gives the side and height breaks at distance 380 and at 773. Types count from 1, so
    // their tables are found at type - 1.
    const Anchor anchors[] = {
        {2, {-11, 11}, {10, -10}}, {3, {-5, 5}, {1, -1}}, {4, {-2, 3}, {1, -2}},  {5, {0, 5}, {0, -4}},
        {7, {8, 12}, {0, 0}},      {8, {-1, 11}, {0, -2}}, {9, {-5, 16}, {-3, -4}},
    };
    for (const Anchor& a : anchors) {
        const auto& t = pitch_shadow_tables[a.type - 1];
        EXPECT_EQ(t[380][0], a.mid[0]) << a.type;
        EXPECT_EQ(t[380][1], a.mid[1]) << a.type;
        EXPECT_EQ(t[773][0], a.end[0]) << a.type;
        EXPECT_EQ(t[773][1], a.end[1]) << a.type;
    }
    for (int type = 1; type <= PITCH_CURVE_TYPES; ++type) {
        const auto& t = pitch_shadow_tables[type - 1];
        // The break starts from nothing, so the shown ball leaves the hand where the real one
        // does.
        EXPECT_EQ(t[0][0], 0);
        EXPECT_EQ(t[0][1], 0);
        for (int d = 1; d < PITCH_CURVE_POINTS; ++d)
            for (int k = 0; k < 2; ++k) {
                if (type == 1 || type == 6) {
                    EXPECT_EQ(t[d][k], 0) << type;
                }
                // Neighbouring entries differ by at most 1, so the shown ball never jumps as the
                // distance grows.
                EXPECT_LE(std::abs(t[d][k] - t[d - 1][k]), 1) << type << " at " << d;
            }
    }
}

// A generated park whose walls stand 200 inches inside the foul lines, with a
// square outfield: every point with x or z below 200 is beyond them.
std::vector<bndw::Point> NarrowPark() {
    return {{200, 200, 96}, {4000, 200, 96}, {4000, 4000, 96}, {200, 4000, 96}};
}

TEST_F(Physics, AFoulWallContactOverFairGroundIsPulledBackAndTheLoopEnds) {
    UseWalls(NarrowPark());
    LaunchBattedBall(-250, 0, 0);
    // The ball starts 10 from the wall at x 200, and a speed of -250 takes it through within one
    // tick, far out over fair ground at z 3000.
    set_actor_position(ball_actor, 210, 10, 3000);
    ball_has_bounced = 1;
    recording_path = 1;
    ball_path_count = 0;
    const int code = actor_physics_step(ball_actor);
    recording_path = 0;
    EXPECT_EQ(code, CONTACT_WALL_FOUL);
    EXPECT_EQ(path_event_code, CONTACT_WALL_FOUL);
    // The path was emptied just before, so the contact belongs to the first point recorded.
    EXPECT_EQ(path_event_point, 0);
    EXPECT_EQ(Ball().x, -1) << "back into foul ground";
    EXPECT_EQ(Ball().z, 0) << "pulled in as far as 0, where the pull stops";
}

TEST_F(Physics, WindDriftsABattedBallUntilItLands) {
    Settings s;
    s.wind = 1;
    Configure(s);
    CreateMatchActors();
    // The drift is a whole and a fraction for x, then the same for z: +2.5 and -1 a tick.
    wind_drift = {2, 128, -1, 0};
    LaunchBattedBall(10, 0, 10);
    // High enough that this step cannot end in a landing, which would stop the drift.
    set_actor_position(ball_actor, 0, 300, 0);
    recording_path = 1;
    actor_physics_step(ball_actor);
    // From 0, the speed adds 10 and the drift 2.5, giving 12 and 128; along z it is 10 less 1.
    EXPECT_EQ(Ball().x, 12);
    EXPECT_EQ(Ball().frac_x, 128);
    EXPECT_EQ(Ball().z, 9);
    ball_has_bounced = 1;
    actor_physics_step(ball_actor);
    // After the bounce only the speed counts: 12.5 + 10 is 22.5, whose whole part is 22. With the
    // drift it would have been 25.
    EXPECT_EQ(Ball().x, 22);
    recording_path = 0;
}

// Each flight recorded once and played back under three step schedules: the same
// end point, with the trace of every frame hashed.
struct Schedule {
    const char* name;
    Step step;
};
constexpr Schedule SCHEDULES[] = {{"1.0", STEP_1}, {"2.5", STEP_2_5}, {"7.0", STEP_7}};

class Flights : public Physics {
protected:
    void SetUp() override {
        Physics::SetUp();
        StillFielders();  // the ball's flight alone: nobody fields it
    }
    // Where playback leaves the ball at the last point: on it, or bounced to the
    // ground's height when the point lies below it; a ball come to rest there
    // lies on the ground.
    static void ExpectEndsAt(PathPoint end, PathPoint last) {
        // x and z must match exactly in every case; only the height is given some freedom.
        EXPECT_EQ(end.x, last.x);
        if (!(end.y == 3 && velocity_is_zero(ball_actor))) {
            EXPECT_EQ(end.y, last.y < 4 ? 3 : last.y);
        }
        EXPECT_EQ(end.z, last.z);
    }
    // Plays the recorded path from the saved launch state; the end point.
    PathPoint PlayBack(const ActorMotion& launch, Step step) {
        *ball_actor->motion = launch;
        // These two live outside ActorMotion, so copying the launch back does not reset them. Left
        // as they were, playback would start at the end of the path with a ball already bounced.
        ball_has_bounced = 0;
        flight_tick = 0;
        // The last point is reached once the flight tick stands on it; one more
        // frame plays it.
        const int n = RunUntil([] { return flight_tick == static_cast<int16_t>(ball_path_count) - 1; }, step);
        EXPECT_LT(n, 2000);
        Frame(step);
        return {Ball().x, Ball().y, Ball().z};
    }
    void ExpectSameEnd(const ActorMotion& launch, std::vector<uint64_t>* hashes) {
        // Copied before any playback, so that all the schedules are held to the same recorded
        // point.
        const PathPoint last = ball_path[ball_path_count - 1];
        for (const Schedule& s : SCHEDULES) {
            SCOPED_TRACE(s.name);
            const PathPoint end = PlayBack(launch, s.step);
            ExpectEndsAt(end, last);
            hashes->push_back(trace_hash());
        }
    }
};

TEST_F(Flights, APitchRecordedStraightPlaysToThePlate) {
    std::vector<uint64_t> hashes;
    for (const Schedule& s : SCHEDULES) {
        SCOPED_TRACE(s.name);
        released_pitch.type = 3;
        ActorMotion& b = Ball();
        set_actor_position(ball_actor, 470, 72, 470);
        const int32_t ticks = move_actor_to(40 * 256, ball_actor, 0, 30, 0);
        b.action = 3;  // a slider in flight
        // Recording goes on for 20 points after the pitch reaches its aim, so the path ends behind
        // the plate and the crossing lies inside it.
        record_ball_path(ticks + 20, 1, 0);
        EXPECT_EQ(ball_path_count, static_cast<uint32_t>(ticks + 20));
        pitch_crossed_plate = 0;
        const ActorMotion launch = b;
        PlayBack(launch, s.step);
        EXPECT_EQ(pitch_crossed_plate, 2) << "crossed in an earlier frame";
        // The plate is at the origin and the pitch comes from positive x and z, so the front plane
        // is where x + z is 0 and a negative sum lies beyond it. Whole-number positions need the
        // margin of 2.
        EXPECT_LE(std::abs(plate_crossing_point.x + plate_crossing_point.z), 2) << "on the plate's front plane";
        const PathPoint last = ball_path[ball_path_count - 1];
        EXPECT_EQ(b.x, last.x);
        EXPECT_EQ(b.z, last.z);
        EXPECT_LT(b.x + b.z, 0) << "past the plate";
        hashes.push_back(trace_hash());
    }
    // The hash follows each frame, so different steps must give different hashes even when the end
    // point is the same.
    EXPECT_NE(hashes[0], hashes[1]);
    // A change in any traced frame breaks this number, so it may be renewed only along with an
    // intended change in the flight.
    ExpectTrace(0x33ab537d2f57b875ull);
}

TEST_F(Flights, AThrowFromDeepRightPlaysBackShortOfHome) {
    Actor* rf = Fielder(7);
    set_actor_position(rf, 3600, 0, 400);
    set_actor_position(ball_actor, 3600, 72, 400);
    throw_ball(44, ball_actor, 0, 72, 0, rf);
    // Copied after throw_ball, when the motion holds the throw's launch speeds; each playback
    // starts by putting it back.
    const ActorMotion launch = Ball();
    std::vector<uint64_t> hashes;
    ExpectSameEnd(launch, &hashes);
    ExpectTrace(0xf986c310a1e3826full);
    ExpectNoDraws();
}

TEST_F(Flights, BattedBallsRestWhereTheirRecordingEnds) {
    struct Case {
        const char* what;
        int8_t park;
        uint8_t wind;
        int16_t vx, vy, vz;
        uint32_t code;   // a contact code the flight must show
        uint64_t trace;  // of the three playbacks
    };
    const Case cases[] = {
        {"a grounder on a lively park", 0, 0, 30, 2, 25, CONTACT_LANDED, 0x1d1928f88ae5f077ull},
        {"the same grounder on a slow park", 1, 0, 30, 2, 25, CONTACT_LANDED, 0xaa8c2acefe078e2eull},
        {"a liner off the fair wall", 0, 0, 75, 24, 5, CONTACT_WALL_FAIR, 0x0c31033b3e132bacull},
        {"a liner off the foul wall", 0, 0, -40, 6, 20, CONTACT_WALL_FOUL, 0x2b9b3216f45a9f7cull},
        {"a fly over the fair wall", 0, 0, 45, 45, 45, CONTACT_OVER_FAIR, 0xd99dc78db7cac48bull},
        {"a fly over the foul wall", 0, 0, -30, 45, 10, CONTACT_OVER_FOUL, 0xefa40be14f34149bull},
        {"a fly in the wind", 0, 1, 20, 35, 20, CONTACT_LANDED, 0x2566f8500de2fbd0ull},
    };
    std::vector<uint64_t> hashes;
    int32_t roll_lively = 0, roll_slow = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        s.park = c.park;
        s.wind = c.wind;
        // The actors are made anew for each case, so the fielders have to be stilled again
        // afterwards, and before the ball is launched.
        Configure(s);
        CreateMatchActors();
        StillFielders();
        // One whole along x, and -1 + 64/256, or -0.75, along z.
        wind_drift = {1, 0, -1, 64};
        LaunchBattedBall(c.vx, c.vy, c.vz);
        // Taken before the recording, which carries the ball to its resting place and so changes
        // its motion.
        const ActorMotion launch = Ball();
        const RecordedFlight f = RecordToRest();
        EXPECT_LT(f.steps, 2000);
        // The codes are gathered as a set of bits, one for each contact code met, so the wanted
        // contact may come at any point of the flight.
        EXPECT_TRUE(f.codes & (1u << c.code)) << std::hex << f.codes;
        const PathPoint last = ball_path[ball_path_count - 1];
        // Only the first case passes all three tests. Without the one on wind, the fly in the last
        // case would overwrite the grounder's distance and spoil the comparison at the end.
        if (c.park == 0 && c.code == CONTACT_LANDED && !c.wind) roll_lively = approx_distance(last.x, last.z);
        if (c.park == 1) roll_slow = approx_distance(last.x, last.z);
        if (c.code == CONTACT_WALL_FOUL || c.code == CONTACT_OVER_FOUL) {
            // Off or over the foul wall the ball is dead and goes back to the pitcher.
            for (const Schedule& sc : SCHEDULES) {
                SCOPED_TRACE(sc.name);
                *ball_actor->motion = launch;
                ball_has_bounced = 0;
                flight_tick = 0;
                EXPECT_LT(RunUntil([] { return ball_actor->motion->action == BALL_WITH_PITCHER; }, sc.step), 2000);
                EXPECT_EQ(Ball().x, pitcher_actor->motion->x);
                EXPECT_EQ(Ball().z, pitcher_actor->motion->z);
                EXPECT_EQ(strikes, 1) << "a foul counts a strike";
                // Each playback calls its own foul, so the count starts afresh for the next
                // schedule to show exactly one again.
                strikes = 0;
            }
        } else {
            ExpectSameEnd(launch, &hashes);
        }
        ExpectTrace(c.trace);
        ExpectNoDraws();
    }
    EXPECT_GT(roll_lively, roll_slow) << "the lively park's ground lets the ball run on";
}

// Batting's whole range of launches: every flight rests within 2,000 steps and
// any step schedule ends where the recording ends.
TEST_F(Flights, RandomLaunchesRestAndRandomSchedulesEndAtTheRecordedPoint) {
    // The seed is fixed, but the standard leaves the distribution's method to the library and the
    // order in which the call below evaluates its picks to the compiler. The launches can differ
    // between builds, so no trace number is expected here.
    std::mt19937 random(20);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int n = 0; n < 60; ++n) {
        ContactResult r{};
        ComputeBallVelocity(&r, pick(0, 50), pick(-45, 135), pick(-90, 90), pick(0, 650), pick(0, 100), pick(0, 1),
                            pick(0, 3) == 0);
        SCOPED_TRACE(std::to_string(r.vx) + ", " + std::to_string(r.vy) + ", " + std::to_string(r.vz));
        LaunchBattedBall(static_cast<int16_t>(r.vx), static_cast<int16_t>(r.vy), static_cast<int16_t>(r.vz));
        const ActorMotion launch = Ball();
        EXPECT_LT(RecordToRest().steps, 2000);
        const PathPoint last = ball_path[ball_path_count - 1];
        *ball_actor->motion = launch;
        ball_has_bounced = 0;
        flight_tick = 0;
        // Steps run from 1 tick up to 6 and 255/256. The frame limit keeps a flight that never
        // reaches its last point from hanging the test; the end check then reports it.
        for (int frames = 0; flight_tick < static_cast<int16_t>(ball_path_count) - 1 && frames < 2000; ++frames)
            Frame({static_cast<int16_t>(pick(1, 6)), static_cast<uint16_t>(pick(0, 255))});
        // The loop stops once the tick stands on the last point, and this frame is the one that
        // plays it.
        Frame({static_cast<int16_t>(pick(1, 6)), static_cast<uint16_t>(pick(0, 255))});
        ExpectEndsAt({Ball().x, Ball().y, Ball().z}, last);
    }
}

}  // namespace
