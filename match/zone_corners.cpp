/*
 * Marks the strike zone's corners with four actors placed in field coordinates. The setup action
 * an actor starts with, 194 to 197, selects its frame and so its corner. It then waits hidden for
 * the batter-ready event, is shown while the camera is at preset 0, and goes back to waiting when
 * the ball is put in play.
 */
#include "match/zone_corners.h"

#include "foundation/intmath.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"

namespace {

constexpr uint16_t FIRST_SETUP = 194, LAST_SETUP = 197, CORNER_WAITING = 100, CORNER_SHOWN = 103;
constexpr GameEvent EV_BATTER_READY = 86, EV_BALL_IN_PLAY = 87;
constexpr int FIRST_CORNER_FRAME = 18;
constexpr uint8_t RENDER_FIELD_POINT = 9;

}  // namespace

void place_zone_corner(Actor* actor, int frame) {
    const auto half = static_cast<int16_t>(strike_zone.width / 2);
    // The zone's width lies diagonally across the x and z axes, so half of it is split between
    // both. A width of 40 gives a half of 20 and about 14 on each axis: one side stands at x -14,
    // z 14, the other at x 14, z -14.
    const int16_t h = fixed_cos_mul(45, half), v = fixed_sin_mul(45, half);
    const auto top = static_cast<int16_t>(strike_zone.top), bottom = static_cast<int16_t>(strike_zone.bottom);
    int16_t x = 0, y = 0, z = 0;
    switch (frame) {
    case 18: x = static_cast<int16_t>(-h), y = top, z = v; break;
    case 19: x = h, y = top, z = static_cast<int16_t>(-v); break;
    case 20: x = h, y = bottom, z = static_cast<int16_t>(-v); break;
    default: x = static_cast<int16_t>(-h), y = bottom, z = v; break;
    }
    ActorMotion* m = actor->motion;
    m->x = m->shown_x = x;
    m->y = m->shown_y = y;
    m->z = m->shown_z = z;
}

void zone_corner_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    ActorRender* r = actor->render;
    if (m->action >= FIRST_SETUP && m->action <= LAST_SETUP) {
        // Action 196 gives frame 18 + 2 = 20, the bottom corner at positive x.
        const int frame = FIRST_CORNER_FRAME + (m->action - FIRST_SETUP);
        r->sprite_set = SET_GICO;
        r->frame = static_cast<uint8_t>(frame);
        r->decoded_frame = ACTOR_NO_FRAME;
        hide_actor(actor);
        m->action = CORNER_WAITING;
        place_zone_corner(actor, frame);
        if (const SpriteImage* f = decode_overlay_frame(actor, SET_GICO, frame))
            set_overlay_box(actor, r->buffer, f->decode_width, f->decode_height, f->decode_width, f->decode_height,
                            m->x, m->y);
        // Placed again after the box call, so the zone's coordinates are the ones that remain.
        place_zone_corner(actor, frame);
    } else if (m->action == CORNER_WAITING) {
        hide_actor(actor);
        if (event_is_set(EV_BATTER_READY)) m->action = CORNER_SHOWN;
    } else if (m->action == CORNER_SHOWN) {
        if (event_is_set(EV_BALL_IN_PLAY)) {
            hide_actor(actor);
            m->action = CORNER_WAITING;
        } else if (camera_at_preset(0)) {
            // Worked out anew each frame, so the marks follow a strike_zone that changes while
            // they are shown.
            place_zone_corner(actor, r->frame);
            show_actor(actor);
        } else {
            hide_actor(actor);
        }
    }
    // Set last, after whichever branch ran, so the actor ends each update as a field point.
    r->render_kind = RENDER_FIELD_POINT;
}
