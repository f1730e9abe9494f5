// Field helpers: the strike zone tests, and the nearest fielder, area and runner.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "onfield/count.h"
#include "onfield/field_helpers.h"
#include "onfield/pitch.h"
#include "tests/support/actor_fixture.h"

namespace {

class FieldHelpers : public testenv::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        game_mode = GM_EXHIBITION;
        strike_zone = {27, 11, 16, 38, 18};
    }
    // Fielder of slot `slot` (role slot + 1) at (x, z), stored in its role global.
    static Actor* Fielder(int slot, int16_t x, int16_t z) {
        Actor* a = add_actor(static_cast<uint16_t>(slot + 1), 0, nullptr);
        a->motion->x = x;
        a->motion->z = z;
        *actor_role(slot + 1)->global = a;
        return a;
    }
};

TEST_F(FieldHelpers, StrikeZone) {
    struct Case {
        int16_t x, y, z;
        int out, wide;
    };
    const Case cases[] = {
        {0, 27, 0, 0, 0},  {0, 16, 0, 0, 0},  {0, 15, 0, 1, 0},  {0, 38, 0, 0, 0}, {0, 39, 0, 1, 0},
        {0, 10, 0, 1, 0},  {0, 9, 0, 1, 1},   {0, 44, 0, 0 + 1, 0}, {0, 45, 0, 1, 1},
        {9, 27, 0, 0, 0},  {10, 27, 0, 1, 0}, {14, 27, 0, 1, 0}, {15, 27, 0, 1, 1}, {6, 27, 7, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outside_zone(c.x, c.y, c.z), c.out) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(outside_zone_wide(c.x, c.y, c.z), c.wide) << c.x << "," << c.y << "," << c.z;
    }
    released_pitch.target_x = 12;
    released_pitch.target_y = 30;
    released_pitch.target_z = -12;
    hit_by_pitch = 0;
    EXPECT_EQ(pitch_target_outside_zone(), 1);
    EXPECT_EQ(pitch_is_ball(), 1);
    hit_by_pitch = 1;
    EXPECT_EQ(pitch_is_ball(), 0);
    hit_by_pitch = 0;
}

TEST_F(FieldHelpers, NearestFielderOrderTiesAndAbsentSlots) {
    // Fielding practice: one fielder, the others' slots empty.
    Actor* short_stop = Fielder(4, 700, 1200);
    EXPECT_EQ(nearest_fielder(0, 0), short_stop);
    EXPECT_EQ(nearest_fielder_in(0, 0, nullptr, 0, 8), short_stop);
    EXPECT_EQ(nearest_fielder_in(0, 0, short_stop, 0, 8), nullptr);
    EXPECT_EQ(nearest_fielder(30000, 30000), nullptr);  // 20,000 inches or more away

    Actor* pitcher = Fielder(1, 513, 513);
    Actor* first = Fielder(2, 1013, 513);
    EXPECT_EQ(nearest_fielder(763, 513), first);  // as near the pitcher: the other fielder
    EXPECT_EQ(nearest_fielder(762, 513), pitcher);
    Actor* right = Fielder(6, 763, 263);  // tried first, so he keeps a tie with first base
    EXPECT_EQ(nearest_fielder(763, 513), right);
    EXPECT_EQ(nearest_fielder_in(763, 513, nullptr, 1, 2), pitcher);  // the earlier slot on a tie
    EXPECT_EQ(nearest_fielder_in(763, 513, nullptr, 2, 8), first);
}

TEST_F(FieldHelpers, AreaOfPoint) {
    struct Case {
        int16_t x, z;
        int area;
    };
    const Case cases[] = {
        {-60, -60, 0}, {1000, 100, 2}, {1080, 540, 2},  // between first and second: first
        {810, 1080, 3},                                 // between second and shortstop: second
        {550, 1100, 4}, {50, 1050, 5}, {3000, 500, 6}, {2300, 2100, 7}, {500, 3400, 8},
        {520, 520, 1}, {30000, 30000, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(area_of_point(c.x, c.z), c.area) << c.x << "," << c.z;
}

TEST_F(FieldHelpers, NearestRunner) {
    Actor* fielder = Fielder(3, 1080, 1080);
    for (int i = 0; i < 4; ++i) {
        runner_slots[i] = add_actor(ROLE_RUNNER, 79, nullptr);
        runner_slots[i]->motion->x = static_cast<int16_t>(1080 - 100 * (i + 1));
        runner_slots[i]->motion->z = 1080;
    }
    EXPECT_EQ(nearest_runner(fielder, false), runner_slots[0]);
    runner_slots[0]->motion->action = 100;  // off the field
    runner_slots[1]->motion->action = 80;   // standing on a base
    EXPECT_EQ(nearest_runner(fielder, false), runner_slots[2]);
    EXPECT_EQ(nearest_runner(fielder, true), runner_slots[1]);
    runner_slots[2]->motion->action = 66;  // leaving
    EXPECT_EQ(nearest_runner(fielder, false), runner_slots[3]);
    game_mode = GM_DERBY;
    EXPECT_EQ(nearest_runner(fielder, true), nullptr);
}

}  // namespace
