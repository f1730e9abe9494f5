// The ball-follow camera of the SMOOTH setting: when the follow starts, the
// HOME PLATE and FIELDER views, the throw that stops it, and the catch marker
// off the screen.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/ball_follow.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/script_builtins.h"
#include "tests/support/field_rig.h"

namespace {

// Drives the SMOOTH ball-follow camera on a rigged field and checks which state it moves to, where
// the camera stands and when the catch marker is reported out of view. The fixture leaves the
// globals ready for a follow but with no ball in play: ball_view_state is 1 and no fielder is
// chosen. Tests then add a batted ball and a chaser and call the director or a view directly.
// ball_view_state carries over between calls, so the steps inside a test depend on their order.
class Follow : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        game_options.camera_speed = 2;  // SMOOTH
        game_options.view = 1;  // HOME PLATE
        program_state = PS_HUMAN_FIELDS;
        play_state = 23;
        game_over = 0;
        ball_view_state = 1;
        reset_fielder_positions();
        chosen_fielder_role = NO_FIELDER_ROLE;
    }
    // chasing_role is left alone here, so a test that needs a chaser sets it itself.
    void PutInPlay(int16_t x, int16_t z) {
        set_actor_position(ball_actor, x, 100, z);
        ball_actor->motion->action = BALL_BATTED;
        ball_phase = 11;
        post_event_now(163);
    }
};

TEST_F(Follow, NothingRunsWithoutTheSmoothCamera) {
    for (uint8_t speed : {0, 1}) {
        game_options.camera_speed = speed;
        chasing_role = 8;
        PutInPlay(1500, 1500);
        const CameraTarget before = camera_target;
        follow_play_camera(1);
        EXPECT_EQ(std::memcmp(&before, &camera_target, sizeof before), 0);
    }
}

TEST_F(Follow, TheFollowStartsOnceTheBallIsInPlayWithAChaser) {
    follow_director();
    EXPECT_EQ(ball_view_state, 1) << "no ball in play";
    PutInPlay(1500, 1500);
    follow_director();
    EXPECT_EQ(ball_view_state, 1) << "no chaser";
    chasing_role = 8;
    follow_director();
    EXPECT_EQ(ball_view_state, 2);
    play_state = 15;
    // The call before moved the state to 2; it goes back to 1 so that a wrong start would show.
    ball_view_state = 1;
    follow_director();
    EXPECT_EQ(ball_view_state, 1) << "not between pitch and end of play";
}

TEST_F(Follow, AballUpTheThirdBaseLinePutsTheCameraOnTheFirstBaseSide) {
    chasing_role = 0;
    PutInPlay(0, 2000);  // along the third-base line, angle 90
    home_plate_view(1);
    // Measured from the origin: with x near 0 the camera stands near (0, -1080), across from the
    // ball at (0, 2000).
    const int32_t d = distance_2d(camera_target.x, camera_target.z);
    EXPECT_NEAR(d, 1080, 2);
    EXPECT_NEAR(camera_target.x, 0, 2);
    EXPECT_LT(camera_target.z, 0) << "opposite the ball, on the first-base side";
}

TEST_F(Follow, AThrowStopsTheFielderFollowUnlessAFielderWasChosen) {
    game_options.view = 0;  // FIELDER
    chasing_role = 8;
    PutInPlay(1500, 1500);
    follow_director();
    ASSERT_EQ(ball_view_state, 2);
    ball_actor->motion->action = BALL_THROWN;
    follow_director();
    EXPECT_EQ(ball_view_state, 3);
    // The ball is still thrown; only the state goes back to 2, so the chosen fielder makes the
    // difference.
    ball_view_state = 2;
    chosen_fielder_role = 5;
    follow_director();
    EXPECT_EQ(ball_view_state, 2);
    game_options.view = 1;
    follow_director();
    EXPECT_EQ(ball_view_state, 4) << "the HOME PLATE view follows to the end of the play";
}

TEST_F(Follow, ACatchMarkerOutOfViewIsFlaggedForThatFrame) {
    chasing_role = 8;
    PutInPlay(1500, 1500);
    camera_set(-1000, 600, -1000, 15, 0, 45, 0, 0, 0, 45, 0);
    // Offset (-1000, 4000) from the camera, a bearing near 104 degrees against its heading of 45.
    set_actor_position(catch_marker_actor, -2000, 0, 3000);  // behind the camera's left
    show_actor(catch_marker_actor);
    marker_offscreen = 0;
    home_plate_view(0);
    EXPECT_EQ(marker_offscreen, 1);
    marker_offscreen = 0;
    // Offset (1600, 1600), bearing 45: straight ahead.
    set_actor_position(catch_marker_actor, 600, 0, 600);
    home_plate_view(0);
    EXPECT_EQ(marker_offscreen, 0);
}

TEST_F(Follow, GroundPointsInViewOfACamera) {
    const CameraView cam{-1000, 600, -1000, 15, 45, 0, 45};
    // Relative to the camera the four points are (1800, 1800) dead ahead, (-500, -500), (3000, 0)
    // at 45 degrees off the axis, and (100, 100), about 77 degrees down from a height of 600.
    EXPECT_TRUE(ground_point_in_view(cam, 800, 800, 15, 45, 45));
    EXPECT_FALSE(ground_point_in_view(cam, -1500, -1500, 15, 45, 45)) << "behind";
    EXPECT_FALSE(ground_point_in_view(cam, 2000, -1000, 15, 45, 45)) << "off to the side";
    EXPECT_FALSE(ground_point_in_view(cam, -900, -900, 15, 45, 45)) << "below the lower edge";
}

}  // namespace
