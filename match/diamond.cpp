/*
 * Shows the small diamond and turns field positions in inches into pixel offsets on it. Both jobs
 * ask pitching_views which of two sizes is in use, so the frame and the offsets change together
 * when the camera moves to or from preset 0 or 1. The mapping keeps no state of its own; the
 * diamond's actor remembers in value which frame it last put up.
 */
#include "match/diamond.h"

#include "foundation/intmath.h"
#include "foundation/sprfile.h"
#include "match/layout.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/interception.h"

namespace {

constexpr int16_t BASE_PATH = 1080;  // inches from base to base
// Up to 72 inches behind either base line still counts as on the square and is clamped to the
// line.
constexpr int16_t BEHIND_PLATE = -72;
constexpr GameEvent EV_REFRESH_OVERLAYS = 148;
constexpr uint16_t DIAMOND_RESET = 82, DIAMOND_SHOWN = 103;
constexpr int PITCHING_DIAMOND = 27, FIELD_DIAMOND = 9;

bool pitching_views() { return camera_at_preset(0) || camera_at_preset(1); }

}  // namespace

void field_to_diamond(int16_t x, int16_t z, bool walking, int16_t* dx, int16_t* dy) {
    const bool near = pitching_views();
    const int32_t home_y = near ? diamond_home_y : diamond_home_y_far;
    const int32_t scale = near ? diamond_scale : diamond_scale_far;
    const int32_t half = near ? diamond_half : diamond_half_far;
    if (x < BEHIND_PLATE || z < BEHIND_PLATE || walking) {
        const int32_t d = distance_2d(x, z);
        // First base has bearing 0 and lands at 45 degrees, up and to the right; second base has
        // 45 and lands at 90. The sum can pass 359, so 330 becomes 375 and then 15.
        int32_t a = fixed_atan2(z, x) + 45;
        if (a > 359) a -= 360;
        const auto r = static_cast<int16_t>(scale * d / BASE_PATH);
        *dx = fixed_cos_mul(static_cast<int16_t>(a), r);
        *dy = static_cast<int16_t>(home_y - fixed_sin_mul(static_cast<int16_t>(a), r));
        return;
    }
    // The clamp matters to the tests below: a runner at z = -30 must become z = 0 to count as
    // between home and first.
    if (x < 0) x = 0;
    if (z < 0) z = 0;
    auto t = [half](int32_t v) { return static_cast<int16_t>(v * half / BASE_PATH); };
    // With half = 20, a runner at (540, 0) gets (10, 10) and one at (1080, 540) gets (10, -10);
    // home is (0, 20) and second base (0, -20). The order of the tests settles the corners. The
    // second-to-third leg needs z to be exactly 1080, and whatever is left is placed by z alone.
    int32_t ox, oy;
    if (z == 0) ox = t(x), oy = half - t(x);                      // home to first
    else if (x >= BASE_PATH) ox = half - t(z), oy = -t(z);        // first to second
    else if (z == BASE_PATH) ox = -(half - t(x)), oy = -t(x);     // second to third
    else ox = -t(z), oy = half - t(z);                            // third to home
    *dx = static_cast<int16_t>(ox);
    *dy = static_cast<int16_t>(oy);
}

// gico frame 27 in the pitching views, frame 9 in the others.
void diamond_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    const int wanted = pitching_views() ? PITCHING_DIAMOND : FIELD_DIAMOND;
    if (event_is_set(EV_REFRESH_OVERLAYS) || (actor->render->visible && m->value != wanted)) m->action = DIAMOND_RESET;
    if (m->action == DIAMOND_RESET) {
        hide_actor(actor);
        // On failure the action stays DIAMOND_RESET, so the next call tries again; value changes
        // only once the frame is up.
        if (!show_overlay_frame(actor, SET_GICO, wanted, hud_right_x, hud_meter_y)) return;
        m->value = static_cast<uint16_t>(wanted);
        m->action = DIAMOND_SHOWN;
    } else if (m->action == DIAMOND_SHOWN) {
        show_actor(actor);
    }
}
