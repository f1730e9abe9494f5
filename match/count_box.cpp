/*
 * Draws the count box into its actor's buffer and keeps it on screen between pitches. Outside the
 * derby, count_box_update runs a two-state machine: the box stays hidden until a batter is ready,
 * then shows until the ball is in play. In the shown state the image is redrawn only when an event
 * says the count or the overlays changed, while the position is set again on each call. The derby
 * ignores the states and redraws on each call.
 */
#include "match/count_box.h"

#include <algorithm>
#include <cstdio>

#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/derby.h"
#include "frontend/text.h"
#include "match/layout.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/events.h"

namespace {

constexpr uint16_t COUNT_HIDDEN = 100, COUNT_SHOWN = 103;
constexpr GameEvent EV_BATTER_READY = 80, EV_COUNT_CHANGED = 81, EV_BALL_IN_PLAY = 82, EV_REFRESH_OVERLAYS = 148;
constexpr int COUNT_FRAME = 29, DERBY_FRAME = 30;
constexpr int16_t TEXT_COLOUR = 123;
constexpr int16_t BOX_X = 10;  // pixels in every ScreenMode

// A centred number starts half its text width left of x; the others start at x itself. Twelve
// characters hold the longest 32-bit int, "-2147483648", and its terminator.
void number(SpriteImage* target, int32_t x, int32_t y, int value, bool centred) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", value);
    if (centred) x -= shell_text_width(text, 0) / 2;
    draw_formatted_text(target, 0, x, y, TEXT_COLOUR, text);
}

void place_count_box(Actor* actor, int16_t y) {
    set_overlay_box(actor, actor->render->buffer, static_cast<uint16_t>(count_w), static_cast<uint16_t>(count_h),
                    static_cast<uint16_t>(count_w), static_cast<uint16_t>(count_h), BOX_X, y);
}

}  // namespace

void draw_count_box(Actor* actor) {
    const bool derby = game_mode == GM_DERBY;
    if (!decode_overlay_frame(actor, SET_GICO, derby ? DERBY_FRAME : COUNT_FRAME)) return;
    if (uint32_t(align4(static_cast<uint32_t>(count_w))) * uint32_t(count_h) > actor->render->buffer_size) return;
    SpriteImage target = text_target(actor->render->buffer, count_w, count_h, 1);
    sprite_draw_mode = colour_mode;
    if (derby) {
        // Rounds past 2 share the last row, and the mask keeps the slot in 0..7: round 3 with
        // hitter 9 reads row 2, slot 1.
        const int row = std::min<int>(derby_round, 2), slot = derby_hitter & 7;
        number(&target, derby_num1_x, derby_num1_y, derby_home_runs[row][slot], true);
        number(&target, derby_num2_x, derby_num2_y, derby_outs_left, true);
        number(&target, derby_num3_x, derby_num3_y, derby_distance, true);
        number(&target, derby_num4_x, derby_num4_y, derby_longest[row][slot], true);
    } else {
        number(&target, count_balls_x, count_balls_y, balls, false);
        number(&target, count_strikes_x, count_strikes_y, strikes, false);
        number(&target, count_outs_x, count_outs_y, outs, false);
    }
    // The mode is shared with other drawing code. Both early returns come before it is changed, so
    // only this path has to set it to 2.
    sprite_draw_mode = 2;
}

void count_box_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    if (game_mode == GM_DERBY) {
        draw_count_box(actor);
        place_count_box(actor, hud_top_y);
        show_actor(actor);
        return;
    }
    // A hidden box needs no refresh, because it is drawn afresh when it becomes shown.
    if (event_is_set(EV_REFRESH_OVERLAYS) && m->action == COUNT_SHOWN) draw_count_box(actor);
    switch (m->action) {
    case COUNT_HIDDEN:
        hide_actor(actor);
        // The box stays hidden for the rest of this call; the next one places and shows it, with
        // the image already drawn.
        if (event_is_set(EV_BATTER_READY)) {
            m->action = COUNT_SHOWN;
            draw_count_box(actor);
        }
        break;
    case COUNT_SHOWN: {
        show_actor(actor);
        if (event_is_set(EV_COUNT_CHANGED)) draw_count_box(actor);
        const bool panel_up = score_panel_actor && score_panel_actor->render->visible;
        // Chosen again on each call, so the box moves to count_y_low while the score panel is
        // visible and returns once it is gone.
        place_count_box(actor, panel_up ? count_y_low : hud_top_y);
        if (event_is_set(EV_BALL_IN_PLAY)) m->action = COUNT_HIDDEN;
        break;
    }
    default: break;
    }
}
