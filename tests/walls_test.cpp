// The outfield wall: loading a park's profile, its failures, and the tests the
// rest of play asks of it, on generated profiles.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/intmath.h"
#include "onfield/actors.h"
#include "onfield/walls.h"
#include "tests/support/host_fixture.h"
#include "tests/support/wall_fixture.h"

namespace {

// An ordinary park number that loads its own profile. Its neighbour kPark + 1 serves where a
// second park is needed.
constexpr int kPark = 5;

// The loaded wall is global and a park already loaded isn't read again, so it's reset on both
// sides of each test. Without that, a test could go on with the profile of the one before it.
class Walls : public testenv::HostFolderTest {
protected:
    void SetUp() override {
        HostFolderTest::SetUp();
        reset_ballpark_walls();
    }
    void TearDown() override {
        reset_ballpark_walls();
        HostFolderTest::TearDown();
    }
    // A ground point at `radius` from the park centre in the direction of `degrees`.
    static void At(double degrees, double radius, int16_t* x, int16_t* z) {
        *x = static_cast<int16_t>(std::lround(BND_CENTRE + radius * std::cos(degrees * M_PI / 180)));
        *z = static_cast<int16_t>(std::lround(BND_CENTRE + radius * std::sin(degrees * M_PI / 180)));
    }
};

TEST_F(Walls, LoadsAProfileAndItsInnerRadius) {
    wallfix::WriteProfile(root_, kPark, wallfix::Circle(2700, 36));
    load_ballpark_walls(kPark);
    EXPECT_EQ(wall_point_count, 37);  // the 36 points and the one that closes the loop
    EXPECT_EQ(ballpark_walls.angle[0], 0);
    EXPECT_EQ(ballpark_walls.angle[36], BND_FULL_CIRCLE);
    // The nearest fair-ground point by approximate distance, times 15/16.
    int32_t nearest = 32767;
    for (int i = 0; i < 37; ++i)
        if (ballpark_walls.x[i] >= 0 && ballpark_walls.z[i] >= 0)
            nearest = std::min(nearest, approx_distance(static_cast<int16_t>(ballpark_walls.x[i] - 1440),
                                                        static_cast<int16_t>(ballpark_walls.z[i] - 1440)));
    // Multiplying before dividing keeps the integer precision: a nearest distance of 2700 would
    // give 2531. The margin of 1/16 keeps this radius short of the wall.
    EXPECT_EQ(wall_inner_radius, nearest * 15 / 16);
}

TEST_F(Walls, TheSameParkIsReadOnce) {
    wallfix::WriteProfile(root_, kPark, wallfix::Circle(2700, 36));
    wallfix::WriteProfile(root_, kPark + 1, wallfix::Circle(2500, 12));
    load_ballpark_walls(kPark);
    wallfix::WriteProfile(root_, kPark, wallfix::Circle(3000, 8));
    // The file now holds 8 points, but the count stays at 37 because the park hasn't changed.
    load_ballpark_walls(kPark);
    EXPECT_EQ(wall_point_count, 37);
    load_ballpark_walls(kPark + 1);
    EXPECT_EQ(wall_point_count, 13);
    // Just the last park is remembered: having loaded another in between, the first is read again
    // and shows its new 8 points plus the closing one.
    load_ballpark_walls(kPark);
    EXPECT_EQ(wall_point_count, 9);
}

TEST_F(Walls, AllStarAndDamagedParksPlayInPark12) {
    wallfix::WriteProfile(root_, 12, wallfix::Circle(2700, 20));
    for (int8_t park : {28, 29, -1, 127}) {
        // Without the reset, the later rows could pass on the walls the first row loaded.
        reset_ballpark_walls();
        load_ballpark_walls(park);
        // The cast makes a failure print the park as a number; an int8_t would print as a
        // character.
        EXPECT_EQ(wall_point_count, 21) << int(park);
    }
}

TEST_F(Walls, AShortListEndsAtTheFirstNegativeAngleAndWrapsToPoint0) {
    wallfix::WriteProfile(root_, kPark, wallfix::Circle(2700, 4));
    load_ballpark_walls(kPark);
    ASSERT_EQ(wall_point_count, 5);
    struct Case {
        int32_t angle;
        int i, j;
    };
    const Case cases[] = {
        {0, 0, 1}, {23039, 0, 1}, {23040, 1, 2}, {92159, 3, 4}, {92160, 4, 0}, {-5, 4, 0}, {100000, 4, 0},
    };
    for (const Case& c : cases) {
        // Angles count 256 to a degree, so the four points lie 23040 apart. An angle equal to a
        // point's belongs to the pair starting there: 23039 gives 0, 1 and 23040 gives 1, 2.
        // Angles below 0 or from 92160 up take the pair that wraps.
        const WallBracket b = wall_angle_bracket(c.angle);
        EXPECT_EQ(b.i, c.i) << c.angle;
        EXPECT_EQ(b.j, c.j) << c.angle;
    }
}

TEST_F(Walls, BeyondWallAgreesWithTheCircle) {
    wallfix::WriteProfile(root_, kPark, wallfix::Circle(2700, 36));
    load_ballpark_walls(kPark);
    // The points are 10 degrees apart, so steps of 7 also test between them. There the straight
    // segments dip to about 2690, still outside the inner test radius of 2640.
    for (int deg = 0; deg < 360; deg += 7) {
        int16_t x, z;
        At(deg, 2640, &x, &z);
        EXPECT_FALSE(beyond_wall(x, z)) << deg << " inside";
        At(deg, 2760, &x, &z);
        EXPECT_TRUE(beyond_wall(x, z)) << deg << " outside";
    }
    // Home plate and the foul ground behind it lie inside.
    for (auto [x, z] : {std::pair{0, 0}, {-60, 100}, {100, -60}, {-300, -300}})
        EXPECT_FALSE(beyond_wall(static_cast<int16_t>(x), static_cast<int16_t>(z))) << x << "," << z;
}

TEST_F(Walls, FairGroundNearTheCentreIsInsideWhateverTheSegmentsSay) {
    // The same circle listed clockwise: every segment test answers the other side.
    BndProfile p;
    std::string error;
    ASSERT_TRUE(bndw::BuildProfile(wallfix::Circle(2700, 36), p, error)) << error;
    BndProfile reversed = p;
    // The angles keep their rising order and just the positions are reversed, so the search for a
    // pair still works while each segment runs the opposite way.
    for (int i = 0; i < 37; ++i) {
        reversed.x[i] = p.x[36 - i];
        reversed.z[i] = p.z[36 - i];
    }
    wallfix::WriteBytes(root_, kPark, bndw::Encode(reversed));
    load_ballpark_walls(kPark);
    EXPECT_FALSE(beyond_wall(1440, 1440));
    // About 1358 from the centre, well short of the wall, so the inner radius decides before a
    // segment is tested.
    EXPECT_FALSE(beyond_wall(2400, 2400));
    // Foul ground has no shortcut: there the reversed segments answer beyond.
    EXPECT_TRUE(beyond_wall(-100, 1440));
}

TEST_F(Walls, FencePointOnTheRay) {
    wallfix::WriteProfile(root_, kPark, wallfix::Circle(2700, 36));
    load_ballpark_walls(kPark);
    int16_t wx = 0, wz = 0;
    EXPECT_EQ(wall_point_on_ray(1440 + 3000, 1440, &wx, &wz), 1);
    EXPECT_EQ(wx, 1440 + 2700);
    EXPECT_EQ(wz, 1440);
    // The answer is 1 when the point is beyond the fence and 0 when it's inside; the fence point
    // is written in both cases.
    EXPECT_EQ(wall_point_on_ray(1440 + 1000, 1440, &wx, &wz), 0);
    EXPECT_EQ(wx, 1440 + 2700);
    int16_t x, z;
    At(100, 1500, &x, &z);
    EXPECT_EQ(wall_point_on_ray(x, z, &wx, &wz), 0);
    const double fence = std::hypot(wx - 1440.0, wz - 1440.0);
    // The tolerance covers the rounding to whole inches and the segments' dip of about 10 inches
    // inside the circle.
    EXPECT_NEAR(fence, 2700, 15);
    EXPECT_NEAR(std::atan2(wz - 1440.0, wx - 1440.0) * 180 / M_PI, 100, 1);
}

TEST_F(Walls, EqualBracketAnglesAnswer0AndLeaveTheOutputs) {
    BndProfile p;
    std::string error;
    ASSERT_TRUE(bndw::BuildProfile(wallfix::Circle(2700, 4), p, error)) << error;
    p.angle[4] = p.angle[0];  // the wrap pair (4, 0) now spans no angle
    wallfix::WriteBytes(root_, kPark, bndw::Encode(p));
    load_ballpark_walls(kPark);
    // Marker values that show whether the call wrote to them.
    int16_t wx = 77, wz = 88;
    const WallBracket b = wall_angle_bracket(80000);
    EXPECT_EQ(b.i, 4);
    EXPECT_EQ(b.j, 0);
    // This direction is about 281 degrees, or 72015 in angle units, past the last rising angle of
    // 69120, so it falls in the pair that spans nothing. Interpolating there would divide by zero.
    EXPECT_EQ(wall_point_on_ray(1440 + 100, 1440 - 500, &wx, &wz), 0);
    EXPECT_EQ(wx, 77);
    EXPECT_EQ(wz, 88);
}

// The ball at a fence of 96 inches, 2700 inches round the park centre.
TEST_F(Walls, TheBallClearsOrStrikesTheFence) {
    wallfix::WriteProfile(root_, kPark, wallfix::Circle(2700, 72));
    load_ballpark_walls(kPark);
    struct Case {
        const char* what;
        double degrees, start_radius, radius;
        int16_t y;
        // 0 is no contact, 1 and 2 are over or already beyond the fence in fair and foul ground, 3
        // and 4 are a rebound from the fair and the foul fence. A ball that starts beyond the
        // fence doesn't bounce, however low it is.
        uint8_t code;
    };
    // 45 degrees is deep centre field (fair), 225 behind home plate (foul).
    const Case cases[] = {
        {"inside", 45, 2000, 2600, 50, 0},
        {"over the fair fence", 45, 2650, 2760, 97, 1},
        {"beyond already, low", 45, 2760, 2800, 5, 1},
        {"over the foul fence", 225, 2650, 2760, 200, 2},
        {"beyond already in foul ground", 225, 2760, 2800, 5, 2},
        {"off the fair fence", 45, 2650, 2760, 40, 3},
        {"off the foul fence", 225, 2650, 2760, 40, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorMotion m{};
        Actor ball{};
        ball.motion = &m;
        At(c.degrees, c.start_radius, &m.start_x, &m.start_z);
        At(c.degrees, c.radius, &m.x, &m.z);
        m.y = c.y;
        // Not zero, so that the rebound's clearing of the fractions can be seen.
        m.frac_x = m.frac_z = 77;
        // Moving straight out at 110 inches a tick, 20 up.
        const double a = c.degrees * M_PI / 180;
        m.vel_x = static_cast<int16_t>(std::lround(110 * std::cos(a)));
        m.vel_z = static_cast<int16_t>(std::lround(110 * std::sin(a)));
        m.vel_y = 20;
        // The contact changes the motion in place, so the comparison needs a copy from before it.
        const ActorMotion before = m;
        EXPECT_EQ(ball_wall_contact(&ball), c.code);
        // Codes below 3 must leave the ball's path as it was.
        if (c.code < 3) {
            EXPECT_EQ(m.x, before.x);
            EXPECT_EQ(m.vel_x, before.vel_x);
            continue;
        }
        // Back on the field's side, as far inside as it was beyond, at 38/256 of
        // its speed, heading back in.
        EXPECT_FALSE(beyond_wall(m.x, m.z));
        // 2760 is 60 beyond the fence, so the ball comes back to about 2640.
        EXPECT_NEAR(std::hypot(m.x - BND_CENTRE, m.z - BND_CENTRE), 2700 - 60, 25);
        EXPECT_EQ(m.frac_x, 0);
        EXPECT_EQ(m.frac_z, 0);
        const double speed = std::hypot(m.vel_x + m.vel_frac_x / 256.0, m.vel_z + m.vel_frac_z / 256.0);
        // For 110 inches a tick this comes to about 16. The fractions count in 256ths and matter
        // at such low speeds.
        EXPECT_NEAR(speed, approx_distance(before.vel_x, before.vel_z) * 38.0 / 256, 1.0);
        EXPECT_LT((m.vel_x + m.vel_frac_x / 256.0) * before.vel_x, 0);
        // 20 * 38 is 760, stored as 2 and 248/256. The upward speed shrinks by the same factor but
        // keeps its direction.
        EXPECT_EQ(m.vel_y * 256 + m.vel_frac_y, 20 * 38);
    }
}

class WallsDeathTest : public Walls {
protected:
    void SetUp() override {
        // In this style the child process runs the test again from its start, so it prepares its
        // own folder and files before the call that exits.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Walls::SetUp();
    }
};

TEST_F(WallsDeathTest, MissingShortAndTinyProfilesEndTheGameNamingTheFile) {
    const std::string prefix = team_asset_prefixes[kPark];
    // The load runs in the child process, so the parent's walls stay unloaded and the same park
    // can be tried again below.
    EXPECT_EXIT(load_ballpark_walls(kPark), ::testing::ExitedWithCode(255),
                "Couldn't open the wall profile BND\\\\" + prefix + "\\.BND\\.");
    // One byte short of the full 1280.
    std::vector<uint8_t> bytes(BND_FILE_SIZE - 1, 0);
    wallfix::WriteBytes(root_, kPark, bytes);
    EXPECT_EXIT(load_ballpark_walls(kPark), ::testing::ExitedWithCode(255),
                "The wall profile BND\\\\" + prefix + "\\.BND is shorter than 1280 bytes\\.");
    BndProfile p;
    std::string error;
    ASSERT_TRUE(bndw::BuildProfile(wallfix::Circle(2700, 4), p, error)) << error;
    // A negative angle ends the list, so this leaves two points, one below the minimum.
    p.angle[2] = -1;
    wallfix::WriteBytes(root_, kPark, bndw::Encode(p));
    EXPECT_EXIT(load_ballpark_walls(kPark), ::testing::ExitedWithCode(255),
                "The wall profile BND\\\\" + prefix + "\\.BND has fewer than 3 points\\.");
}

}  // namespace
