/*
 * Moves the batting cursor from the batting side's pad while play_state is PITCH_UNDER_WAY. The
 * batter ready event puts the cursor at rest and opens it, and the ball in play event closes it.
 * While it is open, holding shift steps batter and cursor together, and without shift the
 * directions move the cursor alone within bounds taken from the batter's place. Sideways movement
 * changes x and z by opposite amounts throughout.
 */
#include "match/batting_cursor.h"

#include <algorithm>

#include "engine/platform/pads.h"
#include "foundation/sprfile.h"
#include "match/game_frame.h"
#include "match/match_queries.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"

namespace {

constexpr uint16_t CURSOR_HIDDEN = 100, CURSOR_SHOWN = 103;
constexpr GameEvent EV_NEW_BATTER_PLACED = 169, EV_BATTER_READY = 86, EV_BALL_IN_PLAY = 87;
constexpr int16_t PITCH_UNDER_WAY = 23;
constexpr uint32_t BIT(int n) { return 1u << n; }
// Bit 21 is also SHIFT, so while shift is held move_cursor is not called and the directions act on
// the batter's stance alone.
constexpr uint32_t BATTING_BUTTONS = BIT(2) | BIT(4) | BIT(5) | BIT(7) | BIT(21);
constexpr uint32_t SHIFT = BIT(21), RIGHT = BIT(25), UP = BIT(26), LEFT = BIT(27), DOWN = BIT(28);
constexpr int16_t LOW_Y = 10, HIGH_Y = 50, BOX_NEAR = 16, BOX_FAR = 32, REFERENCE = 26;

void rest(ActorMotion& m) {
    m.x = m.z = 0;
    m.y = static_cast<int16_t>(strike_zone.centre);
    m.shown_x = m.x, m.shown_y = m.y, m.shown_z = m.z;
}

int cursor_frame(int8_t skill) { return skill == SKILL_THE_SHOW ? 7 : 8; }

// With shift held, left and right step the batter (and the cursor) along the box.
void shift_in_box(Actor* cursor, const Pad* pad, int16_t ticks) {
    if (!batter_actor || !(pad->current & SHIFT)) return;
    ActorMotion& b = *batter_actor->motion;
    ActorMotion& c = *cursor->motion;
    const bool left_handed = batter_side() != 0;
    // The two ranges mirror each other: 16 to 32 for a right-handed batter and -32 to -16 for a
    // left-handed one.
    const int16_t low = left_handed ? -BOX_FAR : BOX_NEAR, high = left_handed ? -BOX_NEAR : BOX_FAR;
    const auto step = static_cast<int16_t>(ticks + 2);
    int16_t d = 0;
    // Left is tried first, so it wins when both directions are held, unless the batter is already
    // at the low limit.
    if ((pad->current & LEFT) && b.x > low) d = static_cast<int16_t>(-step);
    else if ((pad->current & RIGHT) && b.x < high) d = step;
    if (!d) return;
    b.x = static_cast<int16_t>(b.x + d), b.z = static_cast<int16_t>(b.z - d);
    // The cursor takes the same step as the batter, which keeps its offset from him and so its
    // place within the bounds, since those move with him too.
    c.x = static_cast<int16_t>(c.x + d), c.z = static_cast<int16_t>(c.z - d);
    b.shown_x = b.x, b.shown_z = b.z;
    c.shown_x = c.x, c.shown_z = c.z;
}

void move_cursor(Actor* cursor, const Pad* pad, int8_t skill, int16_t ticks) {
    ActorMotion& c = *cursor->motion;
    int16_t low = 0, high = 0;
    batting_cursor_bounds(skill, batter_side() != 0, batter_actor ? batter_actor->motion->x : 0, &low, &high);
    const int s = skill == SKILL_THE_SHOW ? 3 : 2;
    if (pad->current & UP) c.y = static_cast<int16_t>(std::min<int>(c.y + 3 * ticks, HIGH_Y));
    if (pad->current & DOWN) c.y = static_cast<int16_t>(std::max<int>(c.y - 3 * ticks, LOW_Y));
    if (pad->current & RIGHT) {
        c.x = static_cast<int16_t>(c.x + s * ticks), c.z = static_cast<int16_t>(c.z - s * ticks);
        // Setting z to the negative of x keeps the cursor on the line it started on: rest puts
        // both at 0 and each step changes them by opposite amounts.
        if (c.x > high) c.x = high, c.z = static_cast<int16_t>(-high);
    }
    if (pad->current & LEFT) {
        c.x = static_cast<int16_t>(c.x - s * ticks), c.z = static_cast<int16_t>(c.z + s * ticks);
        if (c.x < low) c.x = low, c.z = static_cast<int16_t>(-low);
    }
    c.shown_x = c.x, c.shown_y = c.y, c.shown_z = c.z;
}

}  // namespace

void batting_cursor_bounds(int8_t skill, bool left_handed, int16_t batter_x, int16_t* low, int16_t* high) {
    const bool show = skill == SKILL_THE_SHOW;
    // A right-handed batter at 24 has the reference -2, so the cursor runs from -10 to 2, or to 6
    // at SKILL_THE_SHOW. A left-handed one at -24 gets the mirror image, -2 or -6 up to 10.
    const int16_t reference = static_cast<int16_t>(left_handed ? batter_x + REFERENCE : batter_x - REFERENCE);
    if (left_handed) {
        *low = static_cast<int16_t>(reference - (show ? 8 : 4));
        *high = static_cast<int16_t>(reference + 8);
    } else {
        *low = static_cast<int16_t>(reference - 8);
        *high = static_cast<int16_t>(reference + (show ? 8 : 4));
    }
}

void batting_cursor_update(Actor* cursor) {
    ActorMotion& m = *cursor->motion;
    // This comes before the early returns, so a new batter recentres the cursor even while it is
    // hidden.
    if (event_is_set(EV_NEW_BATTER_PLACED)) rest(m);
    // Only the actor is hidden here; action is kept, so a cursor that was open shows again once
    // the condition has passed.
    if (is_derby_mode() || play_state != PITCH_UNDER_WAY) {
        hide_actor(cursor);
        return;
    }
    Pad* batting = nullptr;
    get_player_pads(nullptr, &batting);
    const int8_t skill = batting_batter_skill();
    const int16_t ticks = frame_ticks();
    if (m.action == CURSOR_HIDDEN) {
        hide_actor(cursor);
        if (event_is_set(EV_BATTER_READY)) {
            rest(m);
            m.action = CURSOR_SHOWN;
            decode_overlay_frame(cursor, SET_GICO, cursor_frame(skill));
        }
        return;
    }
    if (m.action != CURSOR_SHOWN) return;
    if (event_is_set(EV_BALL_IN_PLAY)) {
        hide_actor(cursor);
        m.action = CURSOR_HIDDEN;
        return;
    }
    if (!camera_at_preset(0)) {
        hide_actor(cursor);
        return;
    }
    show_actor(cursor);
    // Stepping in the box comes before the skill test, so it works at the skills for which the
    // cursor itself is hidden just below.
    if (batting) shift_in_box(cursor, batting, ticks);
    if (skill != SKILL_FARM && skill != SKILL_THE_SHOW) {
        hide_actor(cursor);
        return;
    }
    if (batting && !(batting->current & BATTING_BUTTONS)) move_cursor(cursor, batting, skill, ticks);
    ActorRender* r = cursor->render;
    r->sprite_set = SET_GICO;
    r->frame = static_cast<uint8_t>(cursor_frame(skill));
    r->render_kind = 7;
}
