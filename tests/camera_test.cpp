// The cameras: sets, timed moves by camera setting, the turn-round, the smooth
// chase, the opening flights, the view cone and the stadium parts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "match/game_frame.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"
#include "onfield/walls.h"
#include "tests/support/host_fixture.h"
#include "tests/support/wall_fixture.h"

namespace {

// Resets the cameras and the globals they read before each test, so that a move, an event or a
// step length left by one test cannot alter the next. The tests then step the cameras by hand, one
// camera_update for each frame.
class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        reset_cameras();
        reset_event_lists();
        reset_sim_steps();
        reset_ballpark_walls();
        // 0 is IMMEDIATE, 1 FAST and 2 SMOOTH. FAST is the default here because its moves have a
        // short length that can be counted.
        game_options.camera_speed = 1;
        program_state = PS_HUMAN_BATS;
        ball_view_state = 1;
    }
    // Puts the camera on a preset at once. The zeros between the angles are their fractions, so
    // the view is exact to the whole degree.
    static void SetPreset(int n) {
        const CameraView& p = camera_presets[n];
        camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    }
    static void MoveToPreset(int n, int16_t frames, int16_t delay = 0) {
        const CameraView& p = camera_presets[n];
        camera_move_towards(p.x, p.y, p.z, p.pitch, p.yaw, p.roll, p.fov, frames, 0, 0, 0, 0, 0, 0, 0, delay);
    }
    // Camera steps until the move ends; the number of steps.
    static int StepsToArrive(int limit = 1000) {
        int n = 0;
        while (camera_moving && n < limit) {
            camera_update();
            ++n;
        }
        return n;
    }
};

TEST_F(Camera, SetsAndPresets) {
    SetPreset(3);
    EXPECT_TRUE(camera_at_preset(3));
    EXPECT_TRUE(target_is_preset(3));
    EXPECT_EQ(camera_main.yaw, 315);
    EXPECT_EQ(camera_changed, 1);
    camera_main.x += 1;  // one inch off: not at the preset, but near it
    EXPECT_FALSE(camera_at_preset(3));
    EXPECT_TRUE(camera_near_preset(3));
    camera_main.yaw = 318;
    EXPECT_FALSE(camera_near_preset(3));
    camera_main.yaw = 315;
    // The x is still one inch off from above, which counts as near, so it is the 201 inches in z
    // that decide. In the same way three degrees of yaw were already too many.
    camera_main.z += 201;
    EXPECT_FALSE(camera_near_preset(3));
    // Presets 1 and 7, 2 and 10 are the same views.
    SetPreset(1);
    EXPECT_TRUE(camera_at_preset(7));
    SetPreset(10);
    EXPECT_TRUE(camera_at_preset(2));
    // With the SMOOTH setting the second camera is the drawn one.
    game_options.camera_speed = 2;
    // From here the queries read the second camera. The main one still holds preset 10 from the
    // line before the setting changed, which the last check of this test relies on.
    SetPreset(8);
    EXPECT_TRUE(camera_at_preset(8));
    EXPECT_EQ(camera_heading(), 225);
    int16_t x, y, z, pitch, yaw, roll, fov;
    get_camera_params(&x, &y, &z, &pitch, &yaw, &roll, &fov);
    EXPECT_EQ(x, 1300);
    EXPECT_EQ(y, 450);
    EXPECT_EQ(fov, 30);
    EXPECT_EQ(camera_main.x, -500);  // the main camera kept the earlier set
}

TEST_F(Camera, MoveLengthsByCameraSetting) {
    struct Case {
        uint8_t speed;
        int steps;
    };
    // The same request for 25 frames takes one step with IMMEDIATE, 25 / 4 = 6 with FAST and 2 x
    // 25 = 50 with SMOOTH.
    const Case cases[] = {{0, 1}, {1, 6}, {2, 50}};
    for (const Case& c : cases) {
        reset_cameras();
        game_options.camera_speed = c.speed;
        SetPreset(0);
        camera_changed = 0;
        MoveToPreset(9, 25);
        EXPECT_EQ(camera_moving, 1);
        // Counts the main camera's steps only. With SMOOTH the drawn camera follows by its own
        // chase, so the end position is read from camera_main and the target.
        EXPECT_EQ(StepsToArrive(), c.steps) << int(c.speed);
        EXPECT_EQ(camera_main.x, -1000);
        EXPECT_EQ(camera_main.fov, 60);
        EXPECT_TRUE(target_is_preset(9));
    }
}

TEST_F(Camera, MovingTwiceToOneTargetDoesNothingTheSecondTime) {
    SetPreset(0);
    camera_to_preset(4);
    EXPECT_TRUE(camera_moving_to_preset(4));
    camera_update();
    EXPECT_TRUE(camera_at_preset(4));
    EXPECT_EQ(camera_moving, 0);
    // The camera already stands on preset 4, so the second request starts no move at all.
    camera_to_preset(4);
    EXPECT_EQ(camera_moving, 0);
    EXPECT_FALSE(camera_moving_to_preset(4));
}

TEST_F(Camera, YawTurnsTheShorterWay) {
    camera_set(0, 100, 0, 5, 0, 350, 0, 0, 0, 60, 0);
    // From 350 to 10 the short way leads through 360 and is 20 degrees, two for each of the 10
    // ticks.
    camera_move_towards(0, 100, 0, 5, 10, 0, 60, 40, 0, 0, 0, 0, 0, 0, 0, 0);  // FAST: 10 ticks
    int16_t last = 350;
    int turned = 0;
    while (camera_moving) {
        camera_update();
        // Adding 360 before the remainder keeps the difference positive across the wrap. A turn
        // the wrong way, even by one degree, reads as 359 and breaks the limit of 3, and the sum
        // of 20 shows that the camera made the turn once.
        const int d = (camera_main.yaw - last + 360) % 360;
        EXPECT_LE(d, 3) << "yaw went from " << last << " to " << camera_main.yaw;
        turned += d;
        last = camera_main.yaw;
    }
    EXPECT_EQ(camera_main.yaw, 10);
    EXPECT_EQ(turned, 20);
}

TEST_F(Camera, DelayAndTheHoldEvent) {
    SetPreset(0);
    MoveToPreset(9, 40, 3);  // FAST: 10 ticks after a delay of 3
    for (int i = 0; i < 3; ++i) {
        camera_update();
        EXPECT_TRUE(camera_at_preset(0)) << i;
    }
    camera_update();
    EXPECT_FALSE(camera_at_preset(0));
    const int16_t x = camera_main.x;
    // While this event is in the list the move stands still: neither the position nor the elapsed
    // ticks advance.
    post_event_now(132);
    camera_update();
    EXPECT_EQ(camera_main.x, x);
    EXPECT_EQ(camera_move.elapsed, 1);
    // Swapping the lists takes the event away and the move goes on. One of its 10 ticks had passed
    // before the hold, so 9 steps remain.
    swap_event_lists();
    EXPECT_EQ(StepsToArrive(), 9);
    // A step of several ticks passes the delay in one frame.
    SetPreset(0);
    MoveToPreset(9, 40, 3);
    // One frame of 5 ticks uses 3 for the delay and puts the other 2 into the move, so a slow
    // frame does not make the move start late.
    physics_step = {5, 0, 5, 0};
    camera_update();
    EXPECT_EQ(camera_move.elapsed, 2);
    camera_stop_move();
    EXPECT_EQ(camera_moving, 0);
    EXPECT_EQ(camera_move_delay, 0);
}

TEST_F(Camera, LeavingTheBattingViewWithAWideTurnTurnsRoundFirst) {
    SetPreset(0);
    MoveToPreset(1, 40);  // yaw 45 -> 225
    EXPECT_EQ(camera_flip, 1);
    // A quarter of the distance between the two views, which differ by 1060 + 175 inches in both x
    // and z. At bearing 225 the sine and cosine are negative, so the turning point lies behind the
    // starting view, away from the target.
    const int16_t quarter = static_cast<int16_t>(approx_distance(1060 + 175, 1060 + 175) / 4);
    EXPECT_EQ(camera_move.turn_x, -175 + fixed_sin_mul(225, quarter));
    EXPECT_EQ(camera_move.turn_z, -175 + fixed_cos_mul(225, quarter));
    // The values of a move are kept in 1/256 units, and entry 4 is the yaw.
    EXPECT_EQ(camera_move.value[4], 225 * 256);  // the move starts from the turned yaw
    // The turn is made in one update, which also clears the flag. The rest of the way is an
    // ordinary move with the yaw already at 225.
    camera_update();
    EXPECT_EQ(camera_flip, 0);
    EXPECT_EQ(camera_main.yaw, 225);
    StepsToArrive();
    EXPECT_TRUE(camera_at_preset(1));
    // Not from another view, nor with a narrower turn, nor with IMMEDIATE.
    SetPreset(2);
    MoveToPreset(1, 40);
    EXPECT_EQ(camera_flip, 0);
    SetPreset(0);
    MoveToPreset(11, 40);
    EXPECT_EQ(camera_flip, 0);
    game_options.camera_speed = 0;
    SetPreset(0);
    MoveToPreset(1, 40);
    EXPECT_EQ(camera_flip, 0);
}

TEST_F(Camera, SmoothChaseReachesItsTargetWithoutOvershoot) {
    // One tick, two and a half ticks (128 is half of 256) and seven ticks in a frame. The chase
    // must not overshoot at a slow frame rate either.
    for (PhysicsStep step : {PhysicsStep{1, 0, 1, 0}, PhysicsStep{2, 128, 2, 128}, PhysicsStep{7, 0, 7, 0}}) {
        SCOPED_TRACE(step.ticks * 256 + step.fraction);
        reset_cameras();
        game_options.camera_speed = 2;
        SetPreset(0);
        physics_step = step;
        MoveToPreset(9, 25);
        const CameraView goal = camera_presets[9];
        // Joins whole and fraction into 1/256 inch, so that steps smaller than an inch are
        // compared too.
        auto pos = [](int16_t whole, int16_t frac) { return whole * 256 + frac; };
        int32_t last_x = pos(camera_second.x, camera_second.x_frac);
        int32_t last_y = pos(camera_second.y, camera_second.y_frac);
        int frames = 0;
        // The main camera arrives first and the second one is still closing in, so the loop also
        // waits for the leftover fraction and the last chase step to reach zero.
        while (camera_moving || !camera_at_preset(9) || camera_second.x_frac || camera_chase.last_step) {
            camera_update();
            const int32_t x = pos(camera_second.x, camera_second.x_frac);
            const int32_t y = pos(camera_second.y, camera_second.y_frac);
            // The path may only go one way: x falls from -175 to -1000 and y rises from 36 to 600.
            // A step back or past the goal fails in the very frame it happens.
            ASSERT_LE(x, last_x);  // -175 -> -1000
            ASSERT_GE(x, goal.x * 256);
            ASSERT_GE(y, last_y);  // 36 -> 600
            ASSERT_LE(y, goal.y * 256);
            ASSERT_LE(camera_second.fov * 256 + camera_second.fov_frac, 60 * 256);
            last_x = x;
            last_y = y;
            ASSERT_LT(++frames, 2000);
        }
        EXPECT_EQ(camera_second.z, goal.z);
        EXPECT_EQ(camera_second.pitch, goal.pitch);
        EXPECT_EQ(camera_second.fov_frac, 0);
        // The flag is cleared by hand so that only the following update could set it again.
        camera_changed = 0;
        camera_update();
        EXPECT_EQ(camera_changed, 0);  // at rest nothing changes
    }
}

TEST_F(Camera, SmoothCutJumpsAtTheNextStep) {
    game_options.camera_speed = 2;
    SetPreset(0);
    camera_to_preset(8);
    // A cut with SMOOTH is noted as a jump and carried out by the next update. Without the note
    // the drawn camera would chase across the field instead of cutting.
    EXPECT_EQ(camera_second_jump, 1);
    camera_update();
    EXPECT_TRUE(camera_at_preset(8));
    EXPECT_EQ(camera_second_jump, 0);
}

TEST_F(Camera, SaveAndRestore) {
    SetPreset(5);
    camera_save();
    // Moves the camera away from the saved view, so that finding it at preset 5 afterwards must
    // come from the restore.
    SetPreset(6);
    camera_restore();
    camera_update();
    EXPECT_TRUE(camera_at_preset(5));
}

TEST_F(Camera, OpeningFlightsPointByPoint) {
    struct Case {
        const CameraPath* path;
        int32_t t;
        CameraPathPoint p;
    };
    // Positions are in inches and pitch has a fraction in 1/256 degree. The fielding flight raises
    // the pitch from -6 to 13 in 360 frames, 19 x 256 / 360 = 13.5 units a frame, which gives the
    // fraction of 13 at frame 1.
    const Case cases[] = {
        {&batting_side_opening, 0, {527, 648, 527, -2, 0, 45, 50}},
        {&batting_side_opening, 180, {1605, 474, 1605, 4, 0, 225, 55}},
        {&batting_side_opening, 90, {2419, 561, 31, 1, 0, 315, 52}},
        {&batting_side_opening, 360, {-500, 300, -500, 10, 0, 45, 60}},
        {&fielding_side_opening, 0, {1650, 96, 3300, -6, 0, 225, 50}},
        {&fielding_side_opening, 1, {1621, 96, 3300, -6, 13, 224, 50}},
        {&fielding_side_opening, 360, {1300, 450, 1300, 13, 0, 225, 30}},
    };
    for (const Case& c : cases) {
        const CameraPathPoint p = camera_path_point(c.t, *c.path);
        SCOPED_TRACE(c.t);
        EXPECT_EQ(p.x, c.p.x);
        EXPECT_EQ(p.y, c.p.y);
        EXPECT_EQ(p.z, c.p.z);
        EXPECT_EQ(p.pitch, c.p.pitch);
        EXPECT_EQ(p.pitch_frac, c.p.pitch_frac);
        EXPECT_EQ(p.yaw, c.p.yaw);
        EXPECT_EQ(p.fov, c.p.fov);
    }
    // Every frame of both flights: a smooth path that ends on its preset.
    for (const CameraPath* path : {&batting_side_opening, &fielding_side_opening}) {
        CameraPathPoint last = camera_path_point(0, *path);
        for (int32_t t = 1; t <= path->frames; ++t) {
            const CameraPathPoint p = camera_path_point(t, *path);
            ASSERT_LE(std::abs(p.x - last.x), 40) << t;
            ASSERT_LE(std::abs(p.z - last.z), 40) << t;
            ASSERT_LE(std::abs(p.y - last.y), 2) << t;
            // The rise of 13.5 units a frame comes out as 13 or 14 once rounded. Only a rise is
            // limited here; the pitch may fall by any amount.
            ASSERT_LE((p.pitch * 256 + p.pitch_frac) - (last.pitch * 256 + last.pitch_frac), 14) << t;
            last = p;
        }
    }
    // The first update after the start shows frame 0 of the path, not frame 1, where x would
    // already be 1621.
    camera_path_start(fielding_side_opening);
    camera_update();
    EXPECT_EQ(camera_main.x, 1650);
    EXPECT_EQ(camera_main.z, 3300);
    EXPECT_EQ(camera_main.fov, 50);
}

// A point at the whole-degree bearing b from (cx, cz), as fixed_atan2 reads it.
FieldPoint AtBearing(int16_t cx, int16_t cz, int b) {
    // Bearing 0 points along +z and 90 along +x. One leg is fixed at 256, which is 1.0 in the
    // tangent table's scale, and the other is the tangent: for 225 both become -256. The quadrant
    // sets the two signs.
    int dx, dz;
    if (b < 90) {
        dx = tan_table[b], dz = 256;
    } else if (b < 180) {
        dx = tan_table[180 - b], dz = -256;
    } else if (b < 270) {
        dx = -tan_table[b - 180], dz = -256;
    } else {
        dx = -tan_table[360 - b], dz = 256;
    }
    return {static_cast<int16_t>(cx + dx), 0, static_cast<int16_t>(cz + dz)};
}

TEST_F(Camera, ViewConeEdgesAtPresets0_1And13) {
    struct Case {
        int preset;
        int bearing;
        bool inside;
    };
    // The edges belong to the cone. Preset 0 looks along 45 with a 40 degree field, so 25 and 65
    // are inside and 24 and 66 are not. Preset 13 spans 345 through 0 to 45, which fails if the
    // bearings are compared without regard to the wrap at 360.
    const Case cases[] = {
        {0, 25, true},   {0, 65, true},   {0, 24, false},  {0, 66, false},  {0, 225, false},
        {1, 216, true},  {1, 234, true},  {1, 215, false}, {1, 235, false}, {1, 45, false},
        {13, 345, true}, {13, 359, true}, {13, 0, true},   {13, 10, true},  {13, 45, true},
        {13, 344, false}, {13, 46, false}, {13, 195, false},
    };
    for (const Case& c : cases) {
        const CameraView& p = camera_presets[c.preset];
        const FieldPoint at = AtBearing(p.x, p.z, c.bearing);
        // Makes sure the built point reads back at the wanted bearing, so that a failure below is
        // due to the cone and not to rounding in the helper.
        ASSERT_EQ(fixed_atan2(static_cast<int16_t>(at.x - p.x), static_cast<int16_t>(at.z - p.z)), c.bearing);
        EXPECT_EQ(in_view_cone(at, p.x, p.z, p.yaw, p.fov), c.inside) << c.preset << " at " << c.bearing;
    }
}

TEST_F(Camera, PointsNearerThanTheLowerScreenEdgeAreNotSeen) {
    // Preset 0: 90 - (-2 + 40 x 200 / 640) = 80 degrees; tan 80 x 36 inches = 204.
    EXPECT_EQ(near_ground_distance(40, -2, 36), 1451 * 36 >> 8);
    // The half height is a whole number of degrees: 41 x 200 / 640 = 12.8 and 40 x 200 / 640 =
    // 12.5 are both cut to 12.
    EXPECT_EQ(near_ground_distance(41, -2, 36), near_ground_distance(40, -2, 36));
    SetPreset(0);
    EXPECT_FALSE(camera_sees(-175 + 100, 0, -175 + 100));  // 141 inches away
    EXPECT_TRUE(camera_sees(-175 + 150, 0, -175 + 150));   // 212
    EXPECT_TRUE(camera_sees(500, 0, 500));
    EXPECT_FALSE(camera_sees(-500, 0, -500));  // behind
    // 80 + 60 x 200 / 640 = 98 degrees, so the lower edge points past straight down and no ground
    // is too near to be seen.
    EXPECT_EQ(near_ground_distance(60, 80, 100), 0);  // looking steeply down
}

TEST_F(Camera, OffsetsAndWraps) {
    int16_t x = 10, z = 20;
    // Here angle 0 runs along +x and 90 along +z, unlike a camera yaw, where 0 is +z. A distance
    // of 100 at 90 degrees changes only z, from 20 to 120.
    offset_by_angle(90, 100, &x, &z);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(z, 120);
    offset_by_angle(-180, 50, &x, &z);
    EXPECT_EQ(x, -40);
    EXPECT_EQ(z, 120);
    EXPECT_EQ(wrap_degrees(-1), 359);
    EXPECT_EQ(wrap_degrees(720), 0);
    // More than one full turn below zero: -725 + 3 x 360 = 355.
    EXPECT_EQ(wrap_degrees(-725), 355);
    int16_t a = 365;
    wrap_degrees_in_place(&a);
    EXPECT_EQ(a, 5);
}

// Cameras over a ballpark whose wall comes from a profile file, needed because the stands are
// hidden by where the camera is in relation to that wall.
class CameraWalls : public testenv::HostFolderTest {
protected:
    void SetUp() override {
        HostFolderTest::SetUp();
        reset_cameras();
        reset_ballpark_walls();
        game_options.camera_speed = 0;
        program_state = PS_HUMAN_BATS;
        // The profile goes into the temporary folder that the base class has set up, and it must
        // be there before park 3 is loaded.
        wallfix::WriteProfile(root_, 3, wallfix::Circle(2700, 36));
        load_ballpark_walls(3);
    }
    void TearDown() override {
        // The walls are dropped first, then the folder they were read from.
        reset_ballpark_walls();
        HostFolderTest::TearDown();
    }
};

TEST_F(CameraWalls, StandsBeyondTheWallOnTheirSideAreHidden) {
    struct Case {
        int16_t x, z;
        uint8_t left, right;
    };
    const Case cases[] = {
        {3800, 1440, 1, 1},  // inside the wall
        {4300, 1440, 1, 0},  // beyond it in right field
        {1440, 4300, 0, 1},  // in left field
        {4000, 4000, 0, 0},
        {-4000, 1440, 1, 1},  // behind home: not looked at
    };
    for (const Case& c : cases) {
        // Each view looks along 225, back towards home from the outfield. The flags are worked out
        // by camera_set itself, so they are read without an update in between.
        camera_set(c.x, 300, c.z, 10, 0, 225, 0, 0, 0, 60, 0);
        EXPECT_EQ(show_fence, 0);
        EXPECT_EQ(show_stands_left, c.left) << c.x << "," << c.z;
        EXPECT_EQ(show_stands_right, c.right) << c.x << "," << c.z;
    }
    // Leaves both stands hidden. The view set next would show both, as the first case of the table
    // does, so flags still at 0 prove that the positioning state kept them from being worked out
    // again.
    camera_set(4000, 300, 4000, 10, 0, 225, 0, 0, 0, 60, 0);
    program_state = PS_POSITIONING;  // the positioning pages leave the flags alone
    camera_set(3800, 300, 1440, 10, 0, 225, 0, 0, 0, 60, 0);
    EXPECT_EQ(show_stands_left, 0);
    EXPECT_EQ(show_stands_right, 0);
}

}  // namespace
