// The runner markers (role 28): five dots on the field diamond, one for each
// base-runner slot and one for the batter.
#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "match/diamond.h"
#include "match/layout.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/events.h"

namespace {

// The action tells both whom to follow and whether the picture is due: 116 to 119 follow
// runner_slots 0 to 3, 120 follows the batter, and the same number plus 5 asks for a redraw first.
constexpr uint16_t FIRST_FOLLOWING = 116, BATTER_FOLLOWING = 120, FIRST_REDRAW = 121, LAST_REDRAW = 125;
constexpr uint16_t REDRAW_STEP = 5, OFF_FIELD = 100, WALKING_OFF = 66, NOT_AT_BAT = 16;
constexpr GameEvent EV_REFRESH_OVERLAYS = 148;
constexpr int MARKER_FRAME = 10;

Actor* followed(uint16_t action) {
    return action == BATTER_FOLLOWING ? batter_actor : runner_slots[action - FIRST_FOLLOWING];
}

}  // namespace

void runner_marker_update(Actor* marker) {
    ActorMotion& m = *marker->motion;
    if (game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE) {
        hide_actor(marker);
        return;
    }
    if (event_is_set(EV_REFRESH_OVERLAYS) && m.action >= FIRST_FOLLOWING && m.action <= BATTER_FOLLOWING)
        m.action = static_cast<uint16_t>(m.action + REDRAW_STEP);
    // A refresh turns 118 into 123 and this block handles it in the same pass: the marker is
    // hidden, its dot decoded and the action set back to 118. It can be placed and shown again
    // from the next pass.
    if (m.action >= FIRST_REDRAW && m.action <= LAST_REDRAW) {
        hide_actor(marker);
        decode_overlay_frame(marker, SET_GICO, MARKER_FRAME);
        m.action = static_cast<uint16_t>(m.action - REDRAW_STEP);
        return;
    }
    if (m.action < FIRST_FOLLOWING || m.action > BATTER_FOLLOWING) return;
    const Actor* who = followed(m.action);
    const SpriteSet& gico = sprite_sets[SET_GICO];
    // The dot's frame is checked here because its size and hot spot are read below.
    if (!who || who->motion->action == OFF_FIELD || !gico.frames || MARKER_FRAME >= gico.frame_count) {
        hide_actor(marker);
        return;
    }
    const ActorMotion& w = *who->motion;
    const bool walking = w.action == WALKING_OFF || (who == batter_actor && w.action == NOT_AT_BAT);
    int16_t dx = 0, dy = 0;
    field_to_diamond(w.x, w.z, walking, &dx, &dy);
    const SpriteImage& dot = gico.frames[MARKER_FRAME];
    // The dot's hot spot lands on the diamond point: with hud_right_x 500, dx 20 and hot_x 4, the
    // box starts at x 516.
    set_overlay_box(marker, marker->render->buffer, dot.decode_width, dot.decode_height, dot.decode_width,
                    dot.decode_height, static_cast<int16_t>(hud_right_x + dx - dot.hot_x),
                    static_cast<int16_t>(hud_meter_y + dy - dot.hot_y));
    marker->render->render_kind = 6;
    show_actor(marker);
}
