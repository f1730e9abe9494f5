// The launch of a batted ball: the velocity rule's cases, and the number and
// order of random draws on every path of both swings.
#include <gtest/gtest.h>

#include "foundation/intmath.h"
#include "onfield/launch.h"
#include "onfield/pitch.h"
#include "onfield/random.h"

namespace {

// The draws made since the seed was `before` (the register's steps), at most 100.
int DrawsSince(uint16_t before) {
    for (int n = 0; n <= 100; ++n, before = lfsr16_step(before))
        if (before == rng_seed) return n;
    return -1;
}

TEST(Launch, VelocityRule) {
    struct Case {
        int32_t power, h, v, bat, strength, side, bunt;
        int32_t speed;
    };
    // Base speed: 80 x 21 / 100 + 40 x 25 / 100 + 20 = 46.
    const Case cases[] = {
        {40, 45, 20, 300, 80, 0, 0, 46},
        {60, 45, 20, 300, 80, 0, 0, 48},   // power capped at 50: 16 + 12 + 20
        {40, 45, 20, 500, 80, 0, 0, 47},   // + 150 x 3 / 300
        {40, 45, 20, 700, 80, 0, 0, 49},   // bat speed capped at 650: + 3
        {40, 45, 20, 300, 80, 0, 1, 13},   // a bunt keeps 30 %
        {40, 135, 20, 300, 80, 0, 0, 39},  // pulled: 17 %
        {40, 60, 20, 300, 80, 0, 0, 44},   // 15 x 17 / 45 = 5 %
        {40, 225, 20, 300, 80, 0, 0, 46},  // the penalty window ends before 225
        {40, -10, 20, 300, 80, 1, 0, 39},  // the other side: behind
        {40, 250, 20, 300, 80, 1, 0, 39},
        {40, 30, 20, 300, 80, 1, 0, 44},
        {40, 100, 20, 300, 80, 1, 0, 46},
        {40, 45, 60, 300, 80, 0, 0, 30},   // steep: (100 - 45) x 46 x 70 / 10000 + 13
        {40, 45, -50, 300, 80, 0, 0, 25},  // down: (90 - 50) x 46 x 70 / 10000 + 13
        {-1, 45, 20, 300, 80, 0, 0, 48},   // power compares unsigned: -1 is capped at 50
    };
    for (const Case& c : cases) {
        ContactResult r{};
        ComputeBallVelocity(&r, c.power, c.h, c.v, c.bat, c.strength, c.side, c.bunt);
        SCOPED_TRACE(testing::Message() << c.power << " " << c.h << " " << c.v << " " << c.bat << " " << c.side);
        EXPECT_EQ(r.speed, c.speed);
        EXPECT_EQ(r.h_angle, c.h);
        EXPECT_EQ(r.v_angle, c.v);
    }
}

TEST(Launch, AnglesWrapAndAvoidTheAxes) {
    struct Case {
        int32_t h, v;  // as given
        int16_t h_used, v_used;
    };
    const Case cases[] = {{45, 120, 45, 80}, {45, 200, 45, 260}, {45, 80, 45, 80}, {45, -30, 45, 330},
                          {0, 10, 1, 10},    {90, 10, 89, 10},   {360, 10, 1, 10}, {-270, 10, 89, 10}};
    for (const Case& c : cases) {
        ContactResult r{};
        ComputeBallVelocity(&r, 40, c.h, c.v, 300, 80, 0, 0);
        const int16_t along = fixed_cos_mul(c.v_used, static_cast<int16_t>(r.speed));
        EXPECT_EQ(r.vy, fixed_sin_mul(c.v_used, static_cast<int16_t>(r.speed))) << c.v;
        EXPECT_EQ(r.vx, fixed_sin_mul(c.h_used, along)) << c.h;
        EXPECT_EQ(r.vz, fixed_cos_mul(c.h_used, along)) << c.h;
    }
}

TEST(LaunchDeathTest, VelocitiesOf91AreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ContactResult r{};
    ComputeBallVelocity(&r, 50, 45, 0, 650, 230, 0, 0);  // 48 + 12 + 20 + 3: still launched
    EXPECT_EQ(r.speed, 83);
    EXPECT_EXIT(ComputeBallVelocity(&r, 50, 1, 0, 650, 300, 0, 0), ::testing::ExitedWithCode(255),
                "bad velocities in ComputeBallVelocity");
}

SwingInput HumanSwing() {
    SwingInput s{};
    s.swing_frame = 105;
    s.pitch_frame = 100;
    s.timing_offset = 5;
    s.timing_window = 2;
    s.contact_rating = 300;
    s.bat_speed = 300;
    s.strength = 80;
    s.h_miss = 10;
    s.v_miss = 10;
    s.power = 40;
    s.side = 1;
    return s;
}

TEST(Launch, HumanSwingDrawsOnlyWhatItsPathNeeds) {
    struct Case {
        const char* path;
        void (*edit)(SwingInput&);
        int hit, draws;
    };
    const Case cases[] = {
        {"timed", [](SwingInput&) {}, 1, 2},
        {"forced", [](SwingInput& s) { s.forced = 1, s.forced_h = 30, s.forced_v = 25; }, 1, 0},
        {"bunt", [](SwingInput& s) { s.bunt = 1, s.h_miss = -20; }, 1, 1},
        {"wide", [](SwingInput& s) { s.h_miss = 101; }, 0, 0},
        {"late", [](SwingInput& s) { s.swing_frame = 108; }, 0, 0},
        {"under", [](SwingInput& s) { s.v_miss = 120; }, 0, 1},
        {"low", [](SwingInput& s) { s.v_miss = -100, s.contact_rating = 0; }, 1, 2},
        {"forced down", [](SwingInput& s) { s.forced = 1, s.forced_h = 30, s.forced_v = -61; }, 0, 0},
    };
    for (const Case& c : cases) {
        SwingInput s = HumanSwing();
        c.edit(s);
        rng_seed = 0x1357;
        ContactResult r{};
        r.hit = -1;
        player_contact(&s, &r);
        EXPECT_EQ(r.hit, c.hit) << c.path;
        EXPECT_EQ(DrawsSince(0x1357), c.draws) << c.path;
    }
    // The bunt aims by the signed miss: -20 x 44 / 100 + 45 = 37; the forced swing keeps its angles.
    SwingInput bunt = HumanSwing();
    bunt.bunt = 1, bunt.h_miss = -20;
    ContactResult r{};
    player_contact(&bunt, &r);
    EXPECT_EQ(r.h_angle, 37);
    SwingInput forced = HumanSwing();
    forced.forced = 1, forced.forced_h = 30, forced.forced_v = 25;
    player_contact(&forced, &r);
    EXPECT_EQ(r.h_angle, 30);
    EXPECT_EQ(r.v_angle, 25);
}

TEST(Launch, HumanSwingAnglesFollowTheDraws) {
    SwingInput s = HumanSwing();  // d = 105 - 100 - 5 = 0, negated for side 1
    rng_seed = 0x2468;
    const uint16_t first = lfsr16_step(0x2468), second = lfsr16_step(first);
    ContactResult r{};
    player_contact(&s, &r);
    const int32_t q = 88 / 4, e = 88 / 8;
    EXPECT_EQ(r.h_angle, 45 + ((q * (first % 257)) >> 8) - e);
    // Rating 300 cuts the vertical miss by (1200 - 1160) x 5 / 30 = 6 %: 10 - 0 = 10.
    EXPECT_EQ(r.v_angle, ((10 + ((second % 257) * 6 >> 8) - 3) * 60) / 100 + 20);
}

CpuSwingInput CpuSwing(int32_t hit_rating, int32_t kind) {
    CpuSwingInput s{};
    s.hit_rating[0] = s.hit_rating[1] = s.hit_rating[2] = hit_rating;
    s.spray_right = 30;
    s.spray_middle = 40;
    s.grounder = 40;
    s.liner = 30;
    s.bat_speed = 300;
    s.power = 40;
    s.kind = kind;
    return s;
}

bool WrongSwingAngle(int32_t h) { return (h >= -45 && h <= -5) || (h >= 95 && h <= 135); }

TEST(Launch, ComputerSwingDrawsByPath) {
    released_pitch.type = 1;
    int seen_normal = 0, seen_miss = 0, seen_wrong[2] = {0, 0};
    for (uint16_t seed = 1; seed < 3000; seed = static_cast<uint16_t>(seed + 7)) {
        const CpuSwingInput s = CpuSwing(200, 0);  // k = 260: many swings go wrong
        rng_seed = seed;
        const int first_class = [&] {
            const int r = lfsr16_step(seed) % 101;
            return r <= 30 ? 0 : r <= 70 ? 1 : 2;
        }();
        ContactResult r{};
        cpu_contact(&s, &r);
        const int draws = DrawsSince(seed);
        if (!r.hit) {
            EXPECT_EQ(draws, 7) << seed;  // angles 2 + 3, the hit chance, the miss draw
            ++seen_miss;
        } else if (WrongSwingAngle(r.h_angle)) {
            // The foul: the class re-draw only for class 1, then its angle, its height, the strength.
            EXPECT_EQ(draws, first_class == 1 ? 12 : 11) << seed;
            EXPECT_GE(r.v_angle, -45);
            EXPECT_LE(r.v_angle, 45);
            ++seen_wrong[first_class == 1];
        } else {
            EXPECT_EQ(draws, 8) << seed;
            ++seen_normal;
        }
    }
    EXPECT_GT(seen_normal, 0);
    EXPECT_GT(seen_miss, 0);
    EXPECT_GT(seen_wrong[0], 0);
    EXPECT_GT(seen_wrong[1], 0);
}

TEST(Launch, ComputerSwingInTheDerbyNeverMissesAndForcedSwingsDrawNoAngles) {
    int wrong = 0;
    for (uint16_t seed = 1; seed < 3000; seed = static_cast<uint16_t>(seed + 11)) {
        const CpuSwingInput s = CpuSwing(200, DERBY_SWING);  // k = 600
        rng_seed = seed;
        ContactResult r{};
        cpu_contact(&s, &r);
        EXPECT_EQ(r.hit, 1);
        const int draws = DrawsSince(seed);
        if (WrongSwingAngle(r.h_angle)) {
            EXPECT_TRUE(draws == 8 || draws == 9) << seed;
            ++wrong;
        } else {
            EXPECT_EQ(draws, 6) << seed;  // two angle draws each, the hit chance, one strength draw
            EXPECT_GE(r.v_angle, 20);
            EXPECT_LE(r.v_angle, 50);
        }
    }
    EXPECT_GT(wrong, 0);
    CpuSwingInput forced = CpuSwing(1000, 0);
    forced.forced = 1, forced.forced_h = 50, forced.forced_v = 12;
    rng_seed = 0x4321;
    ContactResult r{};
    cpu_contact(&forced, &r);
    EXPECT_EQ(DrawsSince(0x4321), 3);  // the hit chance and two strength draws
    EXPECT_EQ(r.h_angle, 50);
    EXPECT_EQ(r.v_angle, 12);
}

}  // namespace
