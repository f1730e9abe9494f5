// Camera placements for point lists: the list, its extremes and bearings, the
// placement and its default view, the corner views and the search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/intmath.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/camera.h"
#include "onfield/field_view.h"
#include "onfield/flight.h"
#include "onfield/physics.h"
#include "onfield/script_builtins.h"
#include "onfield/walls.h"
#include "tests/support/field_rig.h"
#include "tests/support/host_fixture.h"
#include "tests/support/wall_fixture.h"

namespace {

// Feeds small sets of ground points to the point-list queries, the camera placement, the corner
// views and the view search, and compares the results with worked values. The later tests drive
// frame_fielding_play, which turns the play's state into a camera_target; the expected target
// often comes from calling frame_points, corner_view or catcher_play_view on the same state. That
// state is global: the chasing role, actor positions, predicted landing points, view option and
// walls. Set it before either call, or the two sides compare different plays. Tests that load a
// fence clear it again, because an unfenced placement is expected to stay 144 high.
PointList List(std::initializer_list<GroundPoint> points) {
    PointList l;
    clear_points(&l);
    for (const GroundPoint& p : points) add_point(&l, p.x, p.z);
    return l;
}

// Points past the fiftieth are dropped and do not overwrite older ones: after 60 adds, entry 49
// still holds x 49. Entry 50 holds the end marker, so the array needs room for 51.
TEST(FieldView, AListHoldsFiftyPointsAndItsEnd) {
    PointList l;
    clear_points(&l);
    for (int i = 0; i < 60; ++i) add_point(&l, static_cast<int16_t>(i), 0);
    EXPECT_EQ(point_count(&l), 50);
    EXPECT_EQ(l.p[50].x, POINT_LIST_END.x);
    EXPECT_EQ(l.p[49].x, 49);
}

TEST(FieldView, ExtremesFarthestBearingsAndProjection) {
    const PointList l = List({{100, 900}, {-40, 300}, {1500, 200}, {700, 1400}, {-40, 50}});
    const PointExtremes e = point_extremes(&l);
    EXPECT_EQ(e.min_x.z, 300);  // the first of the two at x -40
    EXPECT_EQ(e.min_z.z, 50);
    EXPECT_EQ(e.max_x.x, 1500);
    EXPECT_EQ(e.max_z.z, 1400);
    GroundPoint far;
    ASSERT_TRUE(farthest_point(&l, &far));
    EXPECT_EQ(far.x, 700);  // 1400 + 175 beats 1500 + 50
    BearingRange r;
    ASSERT_TRUE(bearing_range({100, 900}, &l, &r));  // the point itself is skipped
    EXPECT_EQ(r.max_point.x, 1500);
    // The expected order shows that bearings run through a full turn without a sign. Seen from
    // (100, 900), (1500, 200) lies at about 333 degrees and (700, 1400) at about 40. With signed
    // angles the first would be about -27 and could not be the maximum.
    EXPECT_EQ(r.max_bearing, fixed_atan2(200 - 900, 1500 - 100));
    EXPECT_EQ(r.min_point.x, 700);
    EXPECT_EQ(r.min_bearing, fixed_atan2(1400 - 900, 700 - 100));
    int32_t best;
    GroundPoint at;
    // The direction (0, 256) makes the projection x * 0 + z * 256, so the point with the greatest
    // z wins: 1400 * 256 = 358,400.
    ASSERT_TRUE(max_projection(&l, 0, 256, &best, &at));
    EXPECT_EQ(best, 1400 * 256);
    EXPECT_EQ(at.x, 700);
    const PointList empty = List({});
    EXPECT_FALSE(farthest_point(&empty, &far));
    EXPECT_FALSE(max_projection(&empty, 256, 0, &best, &at));
}

TEST(FieldView, PlacementWithoutBearingsIsTheDefaultView) {
    // An empty list, one point and the same point twice all come to the same thing: no second
    // position to take a bearing to, hence no angle to fit a camera to.
    for (const PointList& l : {List({}), List({{600, 600}}), List({{600, 600}, {600, 600}})}) {
        const PlacedCamera c = place_camera_for_points(&l, 30);
        EXPECT_FALSE(c.placed);
        EXPECT_EQ(c.x, 3600);
        EXPECT_EQ(c.y, 480);
        EXPECT_EQ(c.z, 3600);
        EXPECT_EQ(c.pitch, 13);
        EXPECT_EQ(c.yaw, 225);
    }
}

TEST(FieldView, PlacedCameraHasEveryPointInItsCone) {
    reset_ballpark_walls();  // no fence: the height stays 144
    const PointList lists[] = {
        List({{1000, 1000}, {1100, 1050}, {1200, 1200}}),
        List({{2000, 300}, {1080, 0}, {1080, 1080}, {0, 1080}, {900, 700}}),
        List({{300, 2500}, {0, 1080}, {1080, 1080}, {1500, 1900}}),
    };
    for (const PointList& l : lists) {
        const PlacedCamera c = place_camera_for_points(&l, 30);
        ASSERT_TRUE(c.placed);
        EXPECT_EQ(c.y, 144);
        EXPECT_EQ(c.pitch, 13);
        // The cone is twice the 30 given to the placement, plus 2 of slack. Points are tested at
        // ground height.
        for (int i = 0; i < point_count(&l); ++i)
            EXPECT_TRUE(in_view_cone({l.p[i].x, 0, l.p[i].z}, c.x, c.z, c.yaw, 2 * 30 + 2))
                << l.p[i].x << "," << l.p[i].z << " from " << c.x << "," << c.z << " yaw " << c.yaw;
    }
}

class FieldViewWalls : public testenv::HostFolderTest {
protected:
    void SetUp() override {
        HostFolderTest::SetUp();
        reset_ballpark_walls();
        // The profile goes under root_, which the base SetUp has to prepare first, and it must
        // exist before load_ballpark_walls reads slot 3.
        wallfix::WriteProfile(root_, 3, wallfix::Circle(1500, 36));
        load_ballpark_walls(3);
    }
    void TearDown() override {
        reset_ballpark_walls();
        HostFolderTest::TearDown();
    }
};

TEST_F(FieldViewWalls, ABaseBeyondTheFenceRaisesTheCamera) {
    const PointList l = List({{1000, 1000}, {1100, 1050}, {3300, 3300}});
    const PlacedCamera c = place_camera_for_points(&l, 30);
    ASSERT_TRUE(c.placed);
    // 144 is the height the unfenced placements keep. Just the rise is checked, not its amount.
    EXPECT_GT(c.y, 144);
}

TEST(FieldView, CornerViews) {
    struct Case {
        int16_t x, z;
        int preset;
    };
    // The quadrants split at 520 on both axes, and 520 itself belongs to the far side: (520, 519)
    // takes preset 3, (520, 520) preset 4 and (519, 519) preset 6.
    const Case cases[] = {{600, 100, 3}, {520, 519, 3}, {520, 520, 4}, {100, 600, 5}, {519, 519, 6}, {-50, -50, 6}};
    for (const Case& c : cases) {
        const CameraView v = corner_view(c.x, c.z);
        const CameraView& p = camera_presets[c.preset];
        EXPECT_EQ(v.x, p.x) << c.x << "," << c.z;
        EXPECT_EQ(v.z, p.z);
        EXPECT_EQ(v.yaw, p.yaw);
        // The pitch is 5 whichever preset supplies the position and yaw.
        EXPECT_EQ(v.pitch, 5);
    }
}

TEST(FieldView, SearchTakesTheFirstCameraThatSeesBothCorners) {
    const CameraView near = {-215, 36, -215, -2, 45, 0, 40};
    const CameraView far = {-2500, 3120, -2500, 35, 45, 0, 45};
    // Points just in front of the near camera are below its screen edge; further back they show.
    const PointList close = List({{0, 0}, {-72, -72}, {40, 40}});
    CameraView cam = near;
    // The search writes the view it settles on back through cam, so found and cam agree and cam no
    // longer equals near. That is why cam is reset before each later search.
    const CameraView found = search_view(10, &close, &cam, far);
    EXPECT_EQ(found.x, cam.x);
    EXPECT_GT(found.x, far.x);
    EXPECT_LT(found.x, near.x);
    EXPECT_TRUE(point_visible_from({-72, 0, -72}, found.x, found.y, found.z, found.pitch, found.yaw, 0, found.fov));
    // Nothing visible from any step: the end camera.
    const PointList behind = List({{-9000, -9000}, {-8000, -8500}});
    cam = near;
    const CameraView end = search_view(10, &behind, &cam, far);
    EXPECT_EQ(end.x, far.x);
    EXPECT_EQ(end.fov, far.fov);
    // Seen from the first step: the given camera itself.
    const PointList ahead = List({{800, 800}, {900, 1000}});
    cam = near;
    EXPECT_EQ(search_view(10, &ahead, &cam, far).x, near.x);
}

// The fielding-play camera on the rig's field.
class FramePlay : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        program_state = PS_HUMAN_FIELDS;
        game_options.view = 0;  // FIELDER
        camera_place(-175, 36, -175, 0, 0, 45, 0, 0, 0, 40, 0);
        // Leaves no camera move under way, which the test of a batting user needs when it expects
        // camera_moving to be 0.
        camera_stop_move();
        reset_fielder_positions();
    }
    void Chaser(int role) { chasing_role = static_cast<uint16_t>(role); }
    // Compares the position alone; tests that care about yaw, pitch or field of view check them
    // separately.
    bool TargetIs(int16_t x, int16_t y, int16_t z) const {
        return camera_target.x == x && camera_target.y == y && camera_target.z == z;
    }
};

TEST_F(FramePlay, NothingMovesWhileAHumanBats) {
    program_state = PS_HUMAN_BATS;
    const CameraTarget before = camera_target;
    frame_fielding_play(1500, 1500, 2, 0, 0, 20, 0);
    // Comparing the whole struct catches a write to any field, not just to the position.
    EXPECT_EQ(std::memcmp(&before, &camera_target, sizeof before), 0);
    EXPECT_EQ(camera_moving, 0);
}

TEST_F(FramePlay, AFoulPopUpByFirstIsFramedFromTheFixedViewWhenThePlacementIsPastTheFence) {
    // A small park: the fence 400 inches round the park centre.
    UseWalls(wallfix::Circle(400, 36));
    Chaser(3);
    set_actor_position(Fielder(3), 1000, 0, 60);
    set_actor_position(ball_actor, 1050, 300, -90);
    predicted_landing = {1100, 0, -100};
    predicted_wall_or_rest = {1120, 0, -110};
    const PlacedCamera placed = frame_points(1, 1000, 60, 0);
    // Guards the scenario: if the placement fell inside the fence, the fixed view expected below
    // would not be the branch under test.
    ASSERT_TRUE(beyond_wall(placed.x, placed.z)) << placed.x << " " << placed.z;
    frame_fielding_play(1000, 60, 2, 0, 0, 20, 0);
    EXPECT_TRUE(TargetIs(2468, 556, 80));
    EXPECT_EQ(camera_target.yaw, 275);
    EXPECT_EQ(camera_target.fov, 60);
}

TEST_F(FramePlay, PlaysInsideTheParkUseThePlacementThatSeesThePoints) {
    Chaser(8);
    set_actor_position(Fielder(8), 2200, 0, 2200);
    set_actor_position(ball_actor, 1800, 200, 1900);
    predicted_landing = {2100, 0, 2300};
    predicted_wall_or_rest = {2150, 0, 2350};
    // The first argument is 1 to match mode 2 of frame_fielding_play; the mode 1 case below passes
    // 0.
    const PlacedCamera placed = frame_points(1, 2200, 2200, 0);
    ASSERT_TRUE(placed.placed);
    ASSERT_FALSE(beyond_wall(placed.x, placed.z));
    frame_fielding_play(2200, 2200, 2, 0, 0, 20, 0);
    EXPECT_TRUE(TargetIs(placed.x, placed.y, placed.z));
    EXPECT_EQ(camera_target.yaw, placed.yaw);
    // Mode 0: the corner view of the chaser's quadrant.
    frame_fielding_play(800, 100, 0, 0, 0, 20, 0);
    const CameraView c = corner_view(800, 100);
    EXPECT_TRUE(TargetIs(c.x, c.y, c.z));
    // Mode 1 inside the infield square: the chaser's fixed view when the placement is beyond the fence.
    Chaser(6);
    predicted_landing = {300, 0, 900};
    predicted_wall_or_rest = {320, 0, 950};
    frame_fielding_play(100, 900, 1, 0, 0, 20, 0);
    const PlacedCamera p1 = frame_points(0, 100, 900, 0);
    // Nothing here fixes which side of the fence this placement falls on, so either outcome is
    // accepted as long as the target matches it.
    if (beyond_wall(p1.x, p1.z))
        EXPECT_TRUE(TargetIs(80, 556, 2468));
    else
        EXPECT_TRUE(TargetIs(p1.x, p1.y, p1.z));
}

TEST_F(FramePlay, TheHomePlateOptionHoldsBehindThePlate) {
    game_options.view = 1;
    ball_actor->motion->action = BALL_HELD;
    frame_fielding_play(1500, 1500, 2, 0, 0, 20, 0);
    // The chaser's position passed in, (1500, 1500), has no part in this view.
    EXPECT_TRUE(TargetIs(-1000, 600, -1000));
    EXPECT_EQ(camera_target.pitch, 15);
    EXPECT_EQ(camera_target.fov, 45);
}

TEST_F(FramePlay, ACatchersPlaySearchesForAViewThatSeesItAll) {
    Chaser(1);
    set_actor_position(catcher_actor, -60, 0, -60);
    set_actor_position(ball_actor, -120, 200, 300);
    predicted_landing = {-150, 0, 350};
    predicted_wall_or_rest = {-160, 0, 360};
    // Taken after the positions and predictions are set, since the search has to cover this play's
    // points.
    const CameraView v = catcher_play_view();
    frame_fielding_play(-60, -60, 2, 0, 0, 20, 0);
    EXPECT_TRUE(TargetIs(v.x, v.y, v.z));
    // The bounds are the x of the near and far cameras in the search test above.
    EXPECT_LE(v.x, -215);
    EXPECT_GE(v.x, -2500);
}

}  // namespace
