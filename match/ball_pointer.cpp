/*
 * Each update either hides the pointer actor or sets it on a circle round ball_holder, in the
 * direction of marker_bearing. The sub_state counter picks the radius, so the pointer pulses in
 * and out.
 */
#include "match/ball_pointer.h"

#include "foundation/intmath.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/ball_follow.h"
#include "onfield/batting.h"
#include "onfield/play_flow.h"

namespace {

constexpr uint16_t POINTER_SET_UP = 201, POINTER_IDLE = 100;
constexpr uint8_t RENDER_MARKER = 0;
constexpr int16_t RADII[4] = {108, 144, 180, 144};

}  // namespace

int16_t ball_pointer_radius(uint16_t sub_state) { return RADII[sub_state % 4]; }

void ball_holder_marker_update(Actor* pointer) {
    ActorMotion* m = pointer->motion;
    pointer->render->render_kind = RENDER_MARKER;
    if (m->action == POINTER_SET_UP) {
        m->sub_state = 0;
        hide_actor(pointer);
        m->action = POINTER_IDLE;
        return;
    }
    // Without a holder the flag is cleared, which sends the update into the hiding branch below
    // and keeps ball_holder from being read while null.
    if (!ball_holder) marker_offscreen = 0;
    ++m->sub_state;
    if (!marker_offscreen) {
        hide_actor(pointer);
        return;
    }
    const int16_t radius = ball_pointer_radius(m->sub_state);
    ball_holder_marker_angle = marker_bearing;
    m->x = m->shown_x = static_cast<int16_t>(ball_holder->motion->x + fixed_cos_mul(marker_bearing, radius));
    m->y = m->shown_y = 0;
    m->z = m->shown_z = static_cast<int16_t>(ball_holder->motion->z + fixed_sin_mul(marker_bearing, radius));
    show_actor(pointer);
}
