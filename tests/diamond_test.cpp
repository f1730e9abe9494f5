// Field positions on the corner diamond: the outline of the bases' square, the
// turned mapping behind the plate and for players walking off, and the frame
// the diamond shows by the camera's view.
#include <gtest/gtest.h>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "match/diamond.h"
#include "match/layout.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/interception.h"

namespace {

void SetPreset(int n) {
    const CameraView& p = camera_presets[n];
    camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
}

TEST(Diamond, FieldPositionsOnTheDiamond) {
    struct Case {
        const char* name;
        int preset;
        int16_t x, z;
        bool walking;
        int16_t dx, dy;
    };
    // Hi-res: pitching views half 76 (home 75 below the hot spot, 106 pixels a
    // base path), other views half 51 (60, 76).
    const Case outline[] = {
        {"home", 1, 0, 0, false, 0, 76},
        {"first", 1, 1080, 0, false, 76, 0},
        {"second", 1, 1080, 1080, false, 0, -76},
        {"third", 1, 0, 1080, false, -76, 0},
        {"half way to second", 1, 1080, 540, false, 38, -38},
        {"half way to third", 0, 540, 1080, false, -38, -38},
        {"third to home", 1, 0, 270, false, -19, 57},
        {"just behind the line: on it", 1, -50, 300, false, -21, 55},
        {"first, the other views", 5, 1080, 0, false, 51, 0},
    };
    game_options = {};
    game_options.hi_res = 1;
    init_3d_game_resolution_dependant_globals();
    reset_cameras();
    for (const Case& c : outline) {
        SetPreset(c.preset);
        int16_t dx = 0, dy = 0;
        field_to_diamond(c.x, c.z, c.walking, &dx, &dy);
        EXPECT_EQ(dx, c.dx) << c.name;
        EXPECT_EQ(dy, c.dy) << c.name;
    }
    // Behind the plate and walking off: distance and bearing, turned 45 degrees.
    struct Turned {
        const char* name;
        int16_t x, z;
        bool walking;
        int16_t degrees;
    };
    const Turned turned[] = {
        {"below -72 on x", -80, 0, false, 225},
        {"below -72 on z", 0, -540, false, 315},
        {"walking off at first", 1080, 0, true, 45},
        {"walking off at second", 1080, 1080, true, 90},
    };
    SetPreset(1);
    for (const Turned& t : turned) {
        const auto r = int16_t(106 * distance_2d(t.x, t.z) / 1080);
        int16_t dx = 0, dy = 0;
        field_to_diamond(t.x, t.z, t.walking, &dx, &dy);
        EXPECT_EQ(dx, fixed_cos_mul(t.degrees, r)) << t.name;
        EXPECT_EQ(dy, 75 - fixed_sin_mul(t.degrees, r)) << t.name;
    }
    // Second base walked to lies straight up, about 106 pixels above home.
    int16_t dx = 0, dy = 0;
    field_to_diamond(1080, 1080, true, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_NEAR(dy, 75 - 150, 2);
}

TEST(Diamond, ShowsTheFrameOfTheView) {
    // Without the frames loaded the diamond stays hidden at reset.
    game_options = {};
    init_3d_game_resolution_dependant_globals();
    reset_cameras();
    reset_event_lists();
    SetPreset(1);
    ActorRender render{};
    ActorMotion motion{};
    Actor diamond{&diamond, &diamond, nullptr, &render, nullptr, &motion};
    motion.action = 82;
    diamond_update(&diamond);
    EXPECT_EQ(render.visible, 0);
    EXPECT_EQ(motion.action, 82);
}

}  // namespace
