// Projection of world points and sprites through the game view, and the
// marker triangles drawn from projected points, on a 640 x 400 view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/view.h"
#include "foundation/actor_draw.h"
#include "foundation/display.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/projection.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "tests/support/match_scene.h"

namespace {

// Checks where world points, sprites and marker triangles land on the screen. SetUp puts the
// camera at height 100, looking along +z with a field of view of 60, and a test may move it
// through the same helper, which sets the camera and then refreshes the projector from the view.
// Expected values come from symmetry, from simple ratios, or from a second path that applies the
// view matrix and divides by w in floats. The projector is shared state, so it goes back to its
// default before the base class tears down.
class Projection : public MatchSceneTest {
protected:
    void SetUp() override {
        MatchSceneTest::SetUp();
        Camera(0, 100, 0, 0, 0, 60);
    }
    void TearDown() override {
        sprite_projector = Projector{};
        MatchSceneTest::TearDown();
    }
    // The drawn camera at (x, y, z) looking along yaw (0 towards +z).
    void Camera(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t yaw, int16_t fov, int16_t roll = 0) {
        camera_set(x, y, z, pitch, 0, yaw, 0, roll, 0, fov, 0);
        projector_update(view);
    }
    // The float screen point of a world point.
    void Exact(float x, float y, float z, float* sx, float* sy, float* w) {
        const Vector3 p = view_matrix * Vector3(x, y, z);
        const float point[3] = {p.x, p.y, p.z};
        float q[4];
        ASSERT_EQ(IK3d_ViewProjectPoint(q, point, view), 0);
        *sx = q[0] / q[3], *sy = q[1] / q[3], *w = q[3];
    }
};

TEST_F(Projection, TheCameraLooksAlongItsYawAndPitch) {
    int16_t sx = 0, sy = 0;
    EXPECT_TRUE(project_to_screen(0, 100, 1000, &sx, &sy));
    EXPECT_EQ(sx, 320);
    EXPECT_EQ(sy, 200);
    EXPECT_TRUE(project_to_screen(100, 100, 1000, &sx, &sy));
    EXPECT_GT(sx, 320) << "+x lies to the right looking along +z";
    EXPECT_TRUE(project_to_screen(0, 200, 1000, &sx, &sy));
    EXPECT_LT(sy, 200) << "up is up";
    Camera(0, 100, 0, 10, 90, 60);  // along +x, looking down
    // 1000 x tan 10 degrees is 176.3, rounded to 176, so the point lies at y = 100 - 176 = -76, on
    // the line of sight. That rounding is why a pixel of error is allowed.
    EXPECT_TRUE(project_to_screen(1000, 100 - static_cast<int16_t>(std::lround(1000 * std::tan(10 * M_PI / 180))), 0,
                                  &sx, &sy));
    EXPECT_NEAR(sx, 320, 1);
    EXPECT_NEAR(sy, 200, 1);
    // Roll has no effect; with SMOOTH the second camera is drawn.
    Camera(0, 100, 0, 10, 90, 60, 45);
    EXPECT_TRUE(project_to_screen(1000, 100 - 176, 0, &sx, &sy));
    EXPECT_NEAR(sx, 320, 1);
    game_options.camera_speed = 2;
    // The first camera still faces +x, so a point on +z can only reach the middle through this
    // second one.
    camera_set_second(0, 100, 0, 0, 0, 0, 0, 0, 0, 60, 0);
    camera_build_view_matrix();
    EXPECT_TRUE(project_to_screen(0, 100, 1000, &sx, &sy));
    EXPECT_EQ(sx, 320);
    EXPECT_EQ(sy, 200);
}

TEST_F(Projection, ScreenPointsAreTruncatedAndHeldToTheI16Range) {
    EXPECT_EQ(screen_coordinate(99.9f), 99);
    // Truncation goes towards zero: -0.5 becomes 0, where rounding down would give -1.
    EXPECT_EQ(screen_coordinate(-0.5f), 0);
    EXPECT_EQ(screen_coordinate(-7.9f), -7);
    EXPECT_EQ(screen_coordinate(1e9f), 32767);
    EXPECT_EQ(screen_coordinate(-1e9f), -32768);
    EXPECT_EQ(screen_coordinate(std::numeric_limits<float>::quiet_NaN()), -32768);
    for (int16_t x : {-333, -17, 5, 71, 250}) {
        float fx = 0, fy = 0, w = 0;
        Exact(x, 37, 900, &fx, &fy, &w);
        int16_t sx = 0, sy = 0;
        ASSERT_TRUE(project_to_screen(x, 37, 900, &sx, &sy));
        EXPECT_EQ(sx, static_cast<int16_t>(std::trunc(fx))) << x;
        EXPECT_EQ(sy, static_cast<int16_t>(std::trunc(fy))) << x;
    }
    int16_t sx = 0, sy = 0;
    // The point is 30000 / 5 = 6000 times as far sideways as ahead, too far for 16 bits of pixels,
    // yet the call succeeds.
    EXPECT_TRUE(project_to_screen(30000, 100, 5, &sx, &sy));
    EXPECT_EQ(sx, 32767) << "far off to the side, held";
}

TEST_F(Projection, PointsInTheCameraPlaneAreRefusedAndPointsBehindItStillProjected) {
    int16_t sx = 11, sy = 22;
    // At z = 0 the depth is zero and there is nothing to divide by, so both outputs keep their 11
    // and 22. Behind the camera the call also returns false but does write, so the result alone
    // does not tell the two cases apart.
    EXPECT_FALSE(project_to_screen(500, 100, 0, &sx, &sy));
    EXPECT_EQ(sx, 11);
    EXPECT_EQ(sy, 22);
    EXPECT_FALSE(project_to_screen(100, 100, -1000, &sx, &sy)) << "behind the camera";
    EXPECT_NE(sx, 11) << "but written";
}

TEST_F(Projection, SpritesAreInViewOnlyBetweenTheNearAndTheFarPlane) {
    ActorRender r{};
    r.scale_with_distance = 1;
    // The anchor is measured from the sprite's top left corner: 12 of 24 across and 72 of 72 down
    // put the world point at the middle of the bottom edge.
    r.world_w = 24, r.world_h = 72, r.anchor_x = 12, r.anchor_y = 72;
    r.world_x = 0, r.world_y = 100, r.world_z = 1000;
    ASSERT_EQ(project_sprite(&r), 1);
    EXPECT_EQ(r.projected, 1u);
    EXPECT_NEAR((r.screen_x0 + r.screen_x1) / 2, 320, 0.01);
    EXPECT_NEAR(r.screen_y1, 200, 0.01) << "the anchor at the feet";
    EXPECT_GT(r.depth, 0);
    EXPECT_LT(r.depth, 1);
    const float h = r.screen_y1 - r.screen_y0;
    r.world_z = 2000;
    ASSERT_EQ(project_sprite(&r), 1);
    EXPECT_NEAR(r.screen_y1 - r.screen_y0, h / 2, 0.01) << "half as tall twice as far";
    r.scale_with_distance = 0;
    ASSERT_EQ(project_sprite(&r), 1);
    EXPECT_NEAR(r.screen_y1 - r.screen_y0, 72, 0.01) << "sizes in pixels";
    // Of these four depths only 30000 is in view. The 10 and 40000 below merely sort the samples
    // and need not be the planes themselves. 60000 comes last, so the flag read after the loop
    // belongs to a refused sprite.
    for (float z : {-1000.0f, 5.0f, 30000.0f, 60000.0f}) {
        r.world_z = z;
        EXPECT_EQ(project_sprite(&r), z > 10 && z < 40000 ? 1 : 0) << z;
    }
    EXPECT_EQ(r.projected, 0u);
}

TEST_F(Projection, MarkerTrianglesStopAtTheScreensEdgesAndSkipCornersBehindTheCamera) {
    std::vector<uint16_t> screen(640 * 400, 0);
    palette_[121] = 0x1234;
    shell_surface_frame.decode_width = 640;
    shell_surface_frame.pixels = reinterpret_cast<uint8_t*>(screen.data());
    Camera(0, 100, 0, 20, 0, 60);  // looking down at the ground ahead
    // Counting also wipes the screen, so each count covers only what was drawn since the last one.
    auto drawn = [&] {
        size_t n = 0;
        for (uint16_t p : screen) n += p == 0x1234;
        std::fill(screen.begin(), screen.end(), 0);
        return n;
    };
    draw_shadow_triangle(0, 0, 400, 0, 121, 40);
    const size_t whole = drawn();
    EXPECT_GT(whole, 40u);
    // Cut at the left edge: fewer pixels, none wrapped onto the right.
    draw_shadow_triangle(-240, 0, 400, 0, 121, 40);
    // Only x differs from the first triangle, and with yaw 0 that leaves the depth alone, so the
    // lower count comes from the columns cut off.
    const size_t cut = drawn();
    EXPECT_GT(cut, 0u);
    EXPECT_LT(cut, whole);
    for (int y = 0; y < 400; y++) EXPECT_NE(screen[size_t(y) * 640 + 639], 0x1234);
    // Low on the screen: the rows past the bottom are dropped.
    draw_shadow_triangle(0, 0, 285, 0, 121, 40);
    EXPECT_GT(drawn(), 0u);
    // A corner behind the camera: nothing, rather than a mirrored triangle.
    draw_shadow_triangle(0, 0, 20, 0, 121, 40);
    EXPECT_EQ(drawn(), 0u);
    // Above the top of the screen: nothing.
    Camera(0, 100, 0, 340, 0, 60);
    draw_shadow_triangle(0, 0, 2000, 0, 121, 40);
    EXPECT_EQ(drawn(), 0u);
}

}  // namespace
