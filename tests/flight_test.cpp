// Ball-flight prediction on generated parks: a home run on the fly, a ball off
// the wall, foul pop-ups caught in time or not, the catch candidates and their
// order, the pitcher giving way on a fly, no reachable point, and the derby.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/options.h"
#include "onfield/actor_pass.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/physics.h"
#include "onfield/side_change.h"
#include "onfield/walls.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

// Slots count from 0 and roles from 1: the centre fielder, left alone in a later test, is role 8
// and slot 7.
constexpr int SLOT_PITCHER = 1, SLOT_FIRST = 2;

struct Prediction {
    uint32_t flags;
    FlightPoint landing, wall, end;
    uint32_t ticks;
};

class Flight : public fieldrig::FieldRig {
protected:
    // The base fixture goes first, and the actors must exist before Predict, which hands
    // ball_actor to the prediction.
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    // At contact, as batting does: recording on around the prediction.
    Prediction Predict(int16_t vx, int16_t vy, int16_t vz, uint32_t check = 1) {
        // The launch comes first because the prediction starts from the ball actor's state.
        LaunchBattedBall(vx, vy, vz);
        Prediction p{};
        // The path is recorded just for the length of the call. Tests read ball_path and
        // ball_path_count afterwards, so later ball movement must not add to them.
        recording_path = 1;
        p.flags = predict_ball_flight(ball_actor, &p.landing, &p.wall, &p.end, &p.ticks, check);
        recording_path = 0;
        return p;
    }
    // This is the distance on the ground from the point (1440, 1440); height is left out. The
    // tests expect the wall about 2700 away from it.
    static double FromCentre(const FlightPoint& p) { return std::hypot(p.x - 1440.0, p.z - 1440.0); }
};

TEST_F(Flight, AHomeRunOnTheFlyEndsAtTheWall) {
    const Prediction p = Predict(40, 45, 40);
    // The whole value is compared, not one bit, so a foul or bounce flag set as well would fail.
    EXPECT_EQ(p.flags, FLIGHT_OVER_ON_FLY) << "not also over after a bounce: it bounces beyond the wall";
    // At 40 along both x and z the ball covers about 57 units in a step, so a tolerance of 60
    // leaves room for one step.
    EXPECT_NEAR(FromCentre(p.wall), 2700, 60) << "the wall point";
    EXPECT_EQ(p.wall.y, 3);
    EXPECT_EQ(p.landing.x, p.wall.x) << "the landing is the wall point";
    EXPECT_EQ(p.landing.z, p.wall.z);
    EXPECT_EQ(p.end.x, p.wall.x);
    EXPECT_EQ(p.end.z, p.wall.z);
    EXPECT_EQ(ball_actor->motion->target_x, p.wall.x) << "and the ball's target";
    EXPECT_EQ(ball_actor->motion->target_z, p.wall.z);
    EXPECT_GT(flight_peak, 1000);
    EXPECT_EQ(ball_path_count, 240u) << "the recorded flight";
    EXPECT_EQ(ball_path[0].x, 40);
    // These globals must read as they do at contact, or the real flight that follows would start
    // as if part of it had been played.
    EXPECT_EQ(flight_tick, 0);
    EXPECT_EQ(foul_calls_enabled, 1u);
    EXPECT_EQ(ball_has_bounced, 0);
    // Nobody can take it in the park: both records hold the best interceptor at the end point.
    int16_t x, z;
    // The interceptor's own x and z are not compared; the records must hold the ball's end point
    // with his slot.
    const int slot = position_of_actor(best_interceptor(&x, &z, NO_INTERCEPTOR));
    for (const CatchCandidate& c : catch_candidates) {
        EXPECT_EQ(c.slot, slot);
        EXPECT_EQ(c.x, p.end.x);
        EXPECT_EQ(c.z, p.end.z);
    }
    ExpectNoDraws();
}

TEST_F(Flight, OverTheWallAfterABounce) {
    // The upward speed is that of the home run above but the ground speed is 33 instead of 40, so
    // the ball comes down short of the wall.
    const Prediction p = Predict(33, 45, 33);
    EXPECT_EQ(p.flags, FLIGHT_OVER_AFTER_BOUNCE);
    EXPECT_LT(p.ticks, 100u) << "it came down in the park first";
    EXPECT_EQ(p.landing.x, p.wall.x) << "a ball that leaves the park lands at the wall";
    EXPECT_EQ(p.end.x, p.wall.x);
}

TEST_F(Flight, ABallOffTheWallOnTheFlyLandsThere) {
    // This ball is faster along the ground than the home run but rises at 39 instead of 45, so it
    // meets the wall instead of clearing it.
    const Prediction p = Predict(42, 39, 42);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_NEAR(FromCentre(p.landing), 2700, 60);
    EXPECT_EQ(p.landing.x, p.wall.x);
    EXPECT_LT(FromCentre(p.end), 2700) << "it comes back into the park and rests";
    EXPECT_NE(p.end.x, p.wall.x);
    EXPECT_EQ(predicted_landing.x, p.landing.x);
    // Although the ball rests elsewhere, this global keeps the wall point when a wall was hit.
    EXPECT_EQ(predicted_wall_or_rest.z, p.wall.z);
}

TEST_F(Flight, FoulPopUpsAreFoulOnlyWhenNobodyGetsThereInTime) {
    // Up behind first base into foul ground: the first baseman or the catcher is under it.
    Prediction p = Predict(6, 50, -2);
    // Foul ground is where x or z is negative: z here, past first base, and x for the liner below.
    EXPECT_LT(p.landing.z, 0);
    // The foul flag depends on the fielders too: the ball lands foul, but a candidate arrives
    // within its ticks, so the flag stays clear.
    EXPECT_EQ(p.flags & FLIGHT_FOUL, 0u);
    EXPECT_EQ(catch_candidate_in_time(p.ticks), 1);
    EXPECT_LT(catch_candidates[0].slot, 9);
    // A liner deep into foul ground down the third-base side: reached only rolling.
    p = Predict(-10, 20, 40);
    EXPECT_LT(p.landing.x, 0);
    EXPECT_EQ(p.flags & FLIGHT_FOUL, FLIGHT_FOUL);
    EXPECT_EQ(catch_candidate_in_time(p.ticks), 0);
}

TEST_F(Flight, APopUpOnTheMoundGoesToAFielderNotThePitcher) {
    const Prediction p = Predict(6, 50, 6);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_NE(catch_candidates[0].slot, SLOT_PITCHER) << "the pitcher gives way on a fly";
    EXPECT_NE(catch_candidates[1].slot, SLOT_PITCHER);
    EXPECT_NE(catch_candidates[0].slot, catch_candidates[1].slot);
    // A candidate's point is where the ball is low enough to be taken, not where it passes high
    // overhead.
    EXPECT_LT(catch_candidates[0].y, REACHABLE_HEIGHT);
}

TEST_F(Flight, WithoutTheFieldersTestBothRecordsHoldTheRestPoint) {
    const Prediction p = Predict(20, 10, 25, 0);
    EXPECT_EQ(p.flags, 0u);
    // With the fielders' test switched off by the last argument, the end is the last point
    // recorded during the prediction.
    EXPECT_EQ(p.end.x, ball_path[ball_path_count - 1].x) << "where it rests";
    EXPECT_EQ(p.end.z, ball_path[ball_path_count - 1].z);
    int16_t x, z;
    const int slot = position_of_actor(best_interceptor(&x, &z, NO_INTERCEPTOR));
    EXPECT_LT(slot, 9);
    for (const CatchCandidate& c : catch_candidates) {
        EXPECT_EQ(c.slot, slot);
        EXPECT_EQ(c.x, p.end.x);
        EXPECT_EQ(c.y, p.end.y);
        EXPECT_EQ(c.z, p.end.z);
    }
}

TEST_F(Flight, OnlyTheFieldersOnTheFieldAreTried) {
    // Everybody but the centre fielder gone: the candidates are his or nobody's.
    for (int role = 1; role <= 9; ++role) {
        if (role == 8) continue;
        // The actor is removed and then the role's global is cleared, so he cannot be found by
        // either way.
        remove_actor(Fielder(role));
        *actor_role(role)->global = nullptr;
    }
    Predict(20, 40, 25);
    for (const CatchCandidate& c : catch_candidates) EXPECT_TRUE(c.slot == 7 || c.slot == NO_FIELDER) << int(c.slot);
    // The first record must be the centre fielder; the second may stay empty with NO_FIELDER.
    EXPECT_EQ(catch_candidates[0].slot, 7);
}

TEST_F(Flight, TheDerbySeeksNoCandidates) {
    Settings s;
    s.game_mode = GM_DERBY;
    // The fixture has already built actors for a normal game, so they are created again under the
    // derby settings.
    Configure(s);
    CreateMatchActors();
    // Non-zero values are put in first, so the zeros found afterwards prove that the prediction
    // cleared both records.
    catch_candidates[0] = {5, 1, 2, 3};
    catch_candidates[1] = {6, 4, 5, 6};
    const Prediction p = Predict(30, 30, 30);
    for (const CatchCandidate& c : catch_candidates) {
        EXPECT_EQ(c.slot, 0);
        EXPECT_EQ(c.x, 0);
        EXPECT_EQ(c.y, 0);
        EXPECT_EQ(c.z, 0);
    }
    // With cleared records even a flight of 0 ticks counts as reached in time.
    EXPECT_EQ(catch_candidate_in_time(0), 1);
    EXPECT_GT(p.ticks, 0u);
}

TEST(CatchCandidates, OrderOfDiscoveryThenPriorityOnOnePoint) {
    struct Add {
        int16_t x;
        int32_t slot;
        int16_t priority;
    };
    struct Case {
        const char* name;
        uint8_t bounced;
        std::vector<Add> adds;
        std::vector<int32_t> slots;  // the list afterwards
    };
    // With priorities -30, -20 and -5 on one point, slots 4 and 5 become 5, 4, and slot 6 then
    // goes in front and pushes 4 out. On a new point a full list takes nobody, whatever his
    // priority. Before a bounce a pitcher alone in the list is replaced, so the count stays at 1.
    const Case cases[] = {
        {"in order of discovery", 1, {{10, 4, -30}, {20, 6, -5}, {30, 7, 0}}, {4, 6}},
        {"one point: the higher priority first", 1, {{10, 4, -30}, {10, 6, -5}}, {6, 4}},
        {"one point, a full list: the lower is pushed out", 1, {{10, 4, -30}, {10, 5, -20}, {10, 6, -5}}, {6, 5}},
        {"a lower priority on the same point goes after", 1, {{10, 4, -5}, {10, 6, -30}}, {4, 6}},
        {"the pitcher alone gives way before a bounce", 0, {{10, SLOT_PITCHER, -5}, {20, 6, -30}}, {6}},
        {"not after it", 1, {{10, SLOT_PITCHER, -5}, {20, 6, -30}}, {SLOT_PITCHER, 6}},
        {"nor behind another", 0, {{10, 4, -5}, {20, SLOT_PITCHER, -1}, {30, 6, -3}}, {4, SLOT_PITCHER}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball_has_bounced = c.bounced;
        CatchCandidate list[2] = {};
        int16_t prio[2] = {};
        int32_t n = 0;
        // Height and z are the same for every entry, so x alone decides whether two share a point.
        // The priorities are kept in an array beside the list.
        for (const Add& a : c.adds) add_catch_candidate(&n, list, a.x, 50, 0, a.slot, a.priority, prio);
        // The loop below indexes the expected slots by n, so a wrong count must stop here.
        ASSERT_EQ(n, static_cast<int32_t>(c.slots.size()));
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(list[i].slot, c.slots[size_t(i)]) << i;
    }
    ball_has_bounced = 0;
}

}  // namespace
