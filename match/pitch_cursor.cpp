/*
 * Turns a human pitcher's pad into the target of the pitch, first by moving a cursor over the
 * strike zone, then by nudging the request during the wind-up. The update follows the pitcher's
 * action: while he aims, pitch_cursor_state goes from 1 to 2, then by way of 0 or straight to 3,
 * and ends at 4 with an event. A press copies the cursor into pitch_request, and the wind-up
 * nudges change only that request. Outside these actions the state returns to 1 and the cursor to
 * its rest place, so a new aim starts afresh.
 */
#include "match/pitch_cursor.h"

#include "engine/platform/pads.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sprfile.h"
#include "match/game_frame.h"
#include "match/match_queries.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "match/signals.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/pitch.h"

int32_t pitch_cursor_state = 1;
AimPoint pitch_aim_point;

namespace {

constexpr uint16_t PITCHER_AIMING = 91, PITCHER_WINDING_UP = 97, PITCHER_DELIVERING = 92;
constexpr GameEvent EV_TARGET_SET = 99;
constexpr uint32_t PITCH_BUTTON = 1u << 10, RIGHT = 1u << 25, UP = 1u << 26, LEFT = 1u << 27, DOWN = 1u << 28;
constexpr uint32_t DIRECTIONS = RIGHT | UP | LEFT | DOWN;
// TOWARDS_MOUND moves only the shown position; the bounds and the pitch request work on the
// unshifted x and z.
constexpr int16_t STEP = 2, ZONE_MARGIN = 12, TOWARDS_MOUND = 36;
constexpr int IN_ZONE_FRAME = 1, OUTSIDE_FRAME = 16;
constexpr uint8_t RENDER_FIELD_POINT = 9;

Pad* cursor_pad() {
    // With a human on both sides the pad follows the half-inning: while side 0 bats, player two
    // pitches.
    if (game_mode == GM_NETWORK || program_state == PS_TWO_HUMANS)
        return side0_batting() ? player_two_pad : player_one_pad;
    return player_one_pad;
}

bool human_pitches() {
    return game_mode == GM_PITCHING_PRACTICE || program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS;
}

// Sideways on the zone's plane: x by s and z by -s.
void step_sideways(int16_t* x, int16_t* z, int16_t s) {
    *x = static_cast<int16_t>(*x + s);
    *z = static_cast<int16_t>(*z - s);
}

// The held directions as a sideways step sign (+1 towards +x) and an up/down
// sign; the pad's right and left swap when the camera looks from behind the plate.
void held_steps(uint32_t held, int* sideways, int* vertical) {
    // RIGHT and LEFT held together cancel to 0, as UP and DOWN do, so the callers then move
    // nothing on that axis.
    const int right = camera_at_preset(0) ? 1 : -1;
    *sideways = (held & RIGHT ? right : 0) + (held & LEFT ? -right : 0);
    *vertical = (held & UP ? 1 : 0) - (held & DOWN ? 1 : 0);
}

int16_t side_bound() { return static_cast<int16_t>(strike_zone.width / 2 + ZONE_MARGIN); }

// Each bound is tested before the step, so the last step of 2 can pass it by one: with a bound of
// 31, x = 30 still goes to 32.
void move_cursor(ActorMotion* m, uint32_t held) {
    int sideways, vertical;
    held_steps(held, &sideways, &vertical);
    if (sideways < 0 && m->x > -side_bound()) step_sideways(&m->x, &m->z, -STEP);
    if (sideways > 0 && m->x < side_bound()) step_sideways(&m->x, &m->z, STEP);
    if (vertical > 0 && m->y < strike_zone.top + ZONE_MARGIN) m->y = static_cast<int16_t>(m->y + STEP);
    if (vertical < 0 && m->y > strike_zone.bottom - ZONE_MARGIN) m->y = static_cast<int16_t>(m->y - STEP);
}

// Moves the request by one unit per call while the cursor stays put; the cursor serves only for
// the zone bounds. The distance is measured from pitch_aim_point, so with an aim x of 10 the
// request stops at 3 or 17.
void nudge_pitch(const ActorMotion* m, uint32_t held) {
    int sideways, vertical;
    held_steps(held, &sideways, &vertical);
    const int dx = pitch_request.x - pitch_aim_point.x, dy = pitch_request.y - pitch_aim_point.y;
    if (sideways < 0 && m->x > -side_bound() && dx > -PITCH_NUDGE_LIMIT)
        step_sideways(&pitch_request.x, &pitch_request.z, -1);
    if (sideways > 0 && m->x < side_bound() && dx < PITCH_NUDGE_LIMIT)
        step_sideways(&pitch_request.x, &pitch_request.z, 1);
    if (vertical > 0 && m->y < strike_zone.top + ZONE_MARGIN && dy < PITCH_NUDGE_LIMIT) ++pitch_request.y;
    if (vertical < 0 && m->y > strike_zone.bottom - ZONE_MARGIN && dy > -PITCH_NUDGE_LIMIT) --pitch_request.y;
}

void target_from_cursor(const ActorMotion* m) {
    pitch_request.x = m->x;
    pitch_request.y = m->y;
    pitch_request.z = m->z;
}

void show_cursor_frame(Actor* cursor) {
    const ActorMotion* m = cursor->motion;
    // The plane runs diagonally (x = -z), so half the zone's width along it covers only that half
    // times cos 45 in x: a width of 40 gives about 14.
    const int16_t h = fixed_cos_mul(45, static_cast<int16_t>(strike_zone.width / 2));
    const bool outside = m->x > h || m->x < -h || m->y > strike_zone.top || m->y < strike_zone.bottom;
    ActorRender* r = cursor->render;
    const int frame = outside ? OUTSIDE_FRAME : IN_ZONE_FRAME;
    // The decoded frame is dropped only on a change of image, so a cursor that stays inside or
    // outside keeps the one it has.
    if (r->sprite_set != SET_GICO || r->frame != frame) {
        r->sprite_set = SET_GICO;
        r->frame = static_cast<uint8_t>(frame);
        r->decoded_frame = ACTOR_NO_FRAME;
    }
    r->render_kind = RENDER_FIELD_POINT;
}

void rest_cursor(ActorMotion* m) {
    // z is taken as -x here to keep the cursor on the zone's plane; the sideways steps then
    // preserve that relation.
    if (game_options.signals) {
        m->x = signal_target.x;
        m->y = signal_target.y;
        m->z = static_cast<int16_t>(-signal_target.x);
    } else {
        m->x = m->z = 0;
        m->y = static_cast<int16_t>(strike_zone.centre);
    }
}

}  // namespace

void pitch_target_cursor_update(Actor* cursor) {
    ActorMotion* m = cursor->motion;
    // Hidden first on every call, so only the aiming branch below can bring the cursor back.
    hide_actor(cursor);
    Pad* pad = cursor_pad();
    const uint32_t held = pad ? pad->current : 0, pressed = pad ? pad->pressed : 0;
    // Without a pitcher the action counts as 0, which matches none of the three and leads to the
    // reset branch.
    const uint16_t pitcher = pitcher_actor ? pitcher_actor->motion->action : 0;
    if (pitcher == PITCHER_AIMING && human_pitches()) {
        // Skipping the show on every fourth tick makes the cursor blink.
        if ((camera_at_preset(1) || camera_at_preset(0)) && match_ticks % 4 != 0) show_actor(cursor);
        // The move comes before the switch, so a press in state 0 records the place already
        // reached in this call.
        if (pitch_cursor_state == 0 || pitch_cursor_state == 3) move_cursor(m, held);
        switch (pitch_cursor_state) {
        case 0:
            if (pressed & PITCH_BUTTON) {
                target_from_cursor(m);
                pitch_aim_point = {m->x, m->y, m->z};
                pitch_cursor_state = 3;
            }
            break;
        // Uses up one call without reading the pad, so a press made in that call does not count as
        // aiming.
        case 1: pitch_cursor_state = 2; break;
        case 2:
            // A direction wins over the pitch button when both are pressed in the same call; the
            // cursor itself first moves in the next one.
            if (pressed & DIRECTIONS) {
                pitch_cursor_state = 0;
            } else if (pressed & PITCH_BUTTON) {
                target_from_cursor(m);
                pitch_cursor_state = 3;
            }
            break;
        case 3:
            if (!(pressed & PITCH_BUTTON)) {
                post_event_next(EV_TARGET_SET);
                pitch_cursor_state = 4;
            }
            break;
        default: break;
        }
        show_cursor_frame(cursor);
    } else if ((pitcher == PITCHER_WINDING_UP || pitcher == PITCHER_DELIVERING) && human_pitches()) {
        nudge_pitch(m, held);
    } else {
        pitch_cursor_state = 1;
        rest_cursor(m);
    }
    m->shown_x = static_cast<int16_t>(m->x + TOWARDS_MOUND);
    m->shown_y = m->y;
    m->shown_z = static_cast<int16_t>(m->z + TOWARDS_MOUND);
}
