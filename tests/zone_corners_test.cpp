// The strike-zone corner marks: set-up by action, the corners of the zone, and
// showing only in the batting view between the batter's ready and the ball in play.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "match/overlays.h"
#include "match/zone_corners.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"

namespace {

// Applies preset n unchanged. In these tests preset 0 is the view that shows the marks and preset
// 1 one that hides them.
void SetPreset(int n) {
    const CameraView& p = camera_presets[n];
    camera_set(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
}

// The actor holds pointers to itself and to the render and motion beside it, so a copied Corner
// would still point into the original; build each one in place.
struct Corner {
    ActorRender render{};
    ActorMotion motion{};
    Actor actor{&actor, &actor, nullptr, &render, nullptr, &motion};
};

// Actions 194 to 197 each select one corner: the first two take y from the zone's top (40), the
// last two from its bottom (20). Whichever is chosen, a single update must leave action 100 and a
// hidden mark.
TEST(ZoneCorners, SetUpAtTheirCorners) {
    strike_zone = {};
    strike_zone.top = 40, strike_zone.bottom = 20, strike_zone.width = 18;
    struct Case {
        uint16_t action;
        uint8_t frame;
        int16_t x, y, z;
    };
    const Case cases[] = {
        {194, 18, -6, 40, 6}, {195, 19, 6, 40, -6}, {196, 20, 6, 20, -6}, {197, 21, -6, 20, 6}};
    for (const Case& c : cases) {
        Corner k;
        k.motion.action = c.action;
        zone_corner_update(&k.actor);
        EXPECT_EQ(k.motion.action, 100);
        EXPECT_EQ(k.render.frame, c.frame);
        EXPECT_EQ(k.render.sprite_set, 9);
        EXPECT_EQ(k.render.decoded_frame, 255);
        EXPECT_EQ(k.render.render_kind, 9);
        EXPECT_EQ(k.render.visible, 0);
        EXPECT_EQ(k.motion.x, c.x);
        EXPECT_EQ(k.motion.y, c.y);
        EXPECT_EQ(k.motion.z, c.z);
        EXPECT_EQ(k.motion.shown_x, c.x);
        EXPECT_EQ(k.motion.shown_y, c.y);
        EXPECT_EQ(k.motion.shown_z, c.z);
    }
}

// Walks one mark through its states in order: set-up, waiting in action 100, event 86 to reach
// 103, then event 87 back to 100.
TEST(ZoneCorners, ShownInTheBattingViewOnly) {
    strike_zone = {};
    strike_zone.top = 40, strike_zone.bottom = 20, strike_zone.width = 18;
    reset_cameras();
    reset_event_lists();
    Corner k;
    k.motion.action = 194;
    zone_corner_update(&k.actor);
    SetPreset(0);
    zone_corner_update(&k.actor);
    EXPECT_EQ(k.render.visible, 0);  // waits for the batter
    post_event_now(86);
    zone_corner_update(&k.actor);
    EXPECT_EQ(k.motion.action, 103);
    swap_event_lists();
    // Changed after set-up, so y can only become 44 if the update reads the zone again.
    strike_zone.top = 44;  // a new batter's zone
    zone_corner_update(&k.actor);
    EXPECT_EQ(k.render.visible, 1);
    EXPECT_EQ(k.motion.y, 44);
    SetPreset(1);
    zone_corner_update(&k.actor);
    EXPECT_EQ(k.render.visible, 0);
    SetPreset(0);
    zone_corner_update(&k.actor);
    EXPECT_EQ(k.render.visible, 1);
    post_event_now(87);
    zone_corner_update(&k.actor);
    EXPECT_EQ(k.render.visible, 0);
    EXPECT_EQ(k.motion.action, 100);
}

}  // namespace
