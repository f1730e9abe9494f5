// The distance panel (role 44): how far a long ball went, in feet.
#include <cstdio>
#include <cstring>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "match/layout.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/events.h"
#include "onfield/interception.h"

namespace {

// The states form a cycle: DIST_RESET waits hidden, DIST_SHOWN redraws the distance on each call,
// and DIST_DONE leaves the last number standing until the ball stops flying.
constexpr uint16_t DIST_RESET = 82, DIST_SHOWN = 225, DIST_DONE = 226;
constexpr GameEvent EV_HOME_RUN = 90, EV_CELEBRATION = 164;
constexpr int16_t OWN_COLOURS = -1;
constexpr int DISTANCE_STYLE = 3;


// Without a ball actor the answer is false for every state, so callers need no null check.
bool ball_state_is(uint16_t state) { return ball_actor && ball_actor->motion->action == state; }
bool ball_flying() { return ball_state_is(BALL_BATTED) || ball_state_is(BALL_HOME_RUN); }

void draw_distance_panel(Actor* actor) {
    ActorRender* r = actor->render;
    const int32_t w = dist_w, h = dist_h;
    if (!ball_actor || !r->buffer || uint32_t(w) * uint32_t(h) > r->buffer_size) return;
    // Ground distance from home plate, ignoring height, with the inches cut down to whole feet:
    // 4510 inches reads 375.
    const int32_t feet = distance_2d(ball_actor->motion->x, ball_actor->motion->z) / 12;
    sprite_draw_mode = colour_mode;
    std::memset(r->buffer, 0, size_t(w) * size_t(h));
    draw_gradient_panel(0, r->buffer, w, h, 0, 0, w, h, panel_ramp, PANEL_RAMP_BANDS);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(feet));
    draw_text_centered_shadowed(r->buffer, w, h, DISTANCE_STYLE, w / 2,
                                set_frame_hot_y(SET_FLOR24, 15) + 2 * set_frame_h(SET_GMNU, 4), OWN_COLOURS, text, 1);
    sprite_draw_mode = 2;
    // The panel is centred on scaled x 320 and its bottom edge sits at scaled y 100, so a taller
    // panel grows upwards.
    set_overlay_box(actor, r->buffer, static_cast<uint16_t>(w), static_cast<uint16_t>(h), static_cast<uint16_t>(w),
                    static_cast<uint16_t>(h), static_cast<int16_t>(scale_x(320) - w / 2),
                    static_cast<int16_t>(scale_y(100) - h));
    show_actor(actor);
}

}  // namespace

void distance_panel_update(Actor* actor) {
    ActorMotion& m = *actor->motion;
    const bool match_game = game_mode == GM_SEASON || game_mode == GM_EXHIBITION;
    switch (m.action) {
    case DIST_RESET:
        hide_actor(actor);
        // Batting practice opens the panel for a batted ball in flight; a season or exhibition
        // game waits for the home run event.
        if ((game_mode == GM_BATTING_PRACTICE && ball_flying() && ball_batted) ||
            (match_game && event_is_set(EV_HOME_RUN))) {
            m.action = DIST_SHOWN;
            draw_distance_panel(actor);
        }
        break;
    case DIST_SHOWN:
        if (match_game) {
            // Drawing comes before the test, so the number that stays up is the one for the ball's
            // position on the call that saw it bounce or stop flying.
            draw_distance_panel(actor);
            if (!ball_flying() || ball_has_bounced) m.action = DIST_DONE;
        } else if (ball_state_is(BALL_BATTED) && (!ball_has_bounced || game_mode != GM_DERBY)) {
            draw_distance_panel(actor);
        } else {
            m.action = DIST_DONE;
        }
        break;
    case DIST_DONE:
        if (!ball_flying()) {
            hide_actor(actor);
            m.action = DIST_RESET;
        } else if (event_is_set(EV_CELEBRATION)) {
            // The action stays DIST_DONE, so the panel cannot open again while the same ball is
            // still flying.
            hide_actor(actor);
        }
        break;
    default: break;
    }
}
