/*
 * Builds and animates the box from which a pitch is chosen: the pitch list, a separator line, then
 * the warm-up word, name and stamina. The same drawing routine runs twice on opening, first to
 * measure the text and set pitcher_box_w and pitcher_box_h, then to paint an image of that size.
 * The update moves the actor between waiting, shown and closing by events, and its sub_state holds
 * the opening step from which the visible width follows. The image is painted once per opening;
 * the steps only change how it is placed.
 */
#include "match/pitcher_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/names.h"
#include "frontend/text.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"

const char* const pitch_names[10] = {"FASTBALL", "FASTBALL", "CURVE",    "SLIDER",  "CUTFAST",
                                     "FORKBALL", "CHANGEUP", "SCREWBALL", "SINKER", "KNUCKLE"};

// Written by the measuring pass and read by the drawing and the placing, so they must be measured
// first; at 0 the drawing pass returns at once.
int16_t pitcher_box_w, pitcher_box_h;

namespace {

constexpr uint16_t BOX_RESET = 82, BOX_WAITING = 98, BOX_SHOWN = 99, BOX_CLOSING = 185;
constexpr GameEvent EV_CHOOSE_PITCH = 76, EV_PITCH_CHOSEN = 77, EV_PITCH_BROKEN_OFF = 96,
                    EV_REFRESH_OVERLAYS = 148;
constexpr int OPEN_STEPS = 4;
constexpr uint8_t BOX_COLOUR = 1, SEPARATOR_COLOUR = 15;
constexpr int16_t OWN_COLOURS = -1, NAME_COLOUR = 123;
// A warm-up level of 0 to 4 reads COLD, 5 to 7 WARM, and from 8 on the line is left out.
constexpr int WARM_LEVEL = 5, READY_LEVEL = 8;
constexpr int GMNU_BOTTOM_EDGE = 6;
// The keys' glyphs in the match font: up, right, down and left choose slots 0..3.
constexpr const char* SLOT_ARROWS[4] = {"~", "|", "}", "{"};

bool practice_or_derby() {
    return game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE || game_mode == GM_PITCHING_PRACTICE ||
           game_mode == GM_FIELDING_PRACTICE;
}

// Lets one sequence of line calls serve both passes, so the measured width always comes from the
// same texts that are drawn later.
struct BoxPen {
    Actor* actor;
    int draw;
    SpriteImage target;
    int16_t widest;

    void line(int slot, int16_t colour, const char* text) {
        // When measuring, only the width counts; the target is still empty then and must not be
        // drawn to.
        if (!draw) {
            widen_to_text(text, &widest);
            return;
        }
        draw_text_shadowed(&target, 0, pbox_text_x, slot * pbox_line_h + pbox_top, colour, text);
    }
};

// The warm-up line of the pitcher: COLD, WARM or none.
const char* warm_up_word(uint16_t pitcher) {
    if (practice_or_derby() || pitcher == 0xFFFF) return nullptr;
    // The pitcher belongs to the side in the field, hence 1 - batting_side.
    const PitchingLine* line = roster_slot_record(pitcher, 1 - batting_side);
    if (!line) return nullptr;
    if (line->warm_up < WARM_LEVEL) return "COLD";
    if (line->warm_up < READY_LEVEL) return "WARM";
    return nullptr;
}

}  // namespace

void draw_pitcher_box(Actor* actor, int draw) {
    ActorRender* r = actor->render;
    BoxPen pen{actor, draw, {}, 0};
    if (draw) {
        // The image must fit the actor's buffer, since the clearing and the separator loop write
        // to it directly.
        if (!r->buffer || pitcher_box_w <= 0 || pitcher_box_h <= 0 ||
            uint32_t(pitcher_box_w) * uint32_t(pitcher_box_h) > r->buffer_size)
            return;
        // Text is clipped to the box's buffer height, and to the buffer itself.
        const int32_t rows = std::min<int32_t>(pbox_buf_h, int32_t(r->buffer_size / uint32_t(pitcher_box_w)));
        pen.target = text_target(r->buffer, pitcher_box_w, rows, 1);
        sprite_draw_mode = colour_mode;
        std::memset(r->buffer, 0, size_t(pitcher_box_w) * size_t(pitcher_box_h));
        draw_panel(0, r->buffer, pitcher_box_w, pitcher_box_h, 0, 0, pitcher_box_w, pitcher_box_h, BOX_COLOUR);
    } else {
        pitcher_box_w = 0;
    }

    int n = 0;
    for (int slot = 0; slot < 4; ++slot) {
        const uint8_t code = pitch_repertoire[slot];
        // An unused slot gets no line and is not counted in n, which sets the rows below the list.
        if (code == NO_PITCH) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s - %s", SLOT_ARROWS[slot], code < 10 ? pitch_names[code] : "");
        pen.line(slot, OWN_COLOURS, text);
        ++n;
    }
    if (draw) {
        // Puts the separator half a line above the row that follows the list: with four pitches, a
        // line height of 12 and a top of 6, it lands on row 48 + 6 - 6 = 48.
        const int32_t y = n * pbox_line_h + pbox_top - pbox_line_h / 2;
        if (y >= 0 && y < pitcher_box_h)
            for (int32_t x = pbox_inset; x < pitcher_box_w - pbox_inset; ++x)
                r->buffer[size_t(y) * size_t(pitcher_box_w) + size_t(x)] = SEPARATOR_COLOUR;
    }

    const uint16_t pitcher = pitcher_actor ? pitcher_actor->motion->player_id : uint16_t{0xFFFF};
    // Four pitches put the first line below the list in row 5. With a warm-up word the name moves
    // to row 6 and the stamina to row 7; without one they take rows 5 and 6.
    int line = n + 1;
    if (const char* word = warm_up_word(pitcher)) {
        pen.line(line, OWN_COLOURS, word);
        line = n + 2;
    }

    char name[NAME_BUFFER] = "";
    if (game_mode == GM_PITCHING_PRACTICE) {
        std::strcpy(name, "PRACTICE");
    } else if (pitcher != 0xFFFF && is_player_id(pitcher) && player_of(pitcher).name) {
        // While measuring, the box has no width yet, so the name is fitted to the widest line so
        // far and does not make the box grow for a long name.
        const int16_t room = static_cast<int16_t>((draw ? pitcher_box_w : pen.widest) - pbox_inset);
        fit_name_to_width(player_of(pitcher).name, name, 0, room);
        str_upper(name);
    }
    pen.line(line, NAME_COLOUR, name);

    char stamina[24];
    // Stamina runs to 10000 and is shown in hundredths, so 8750 reads 87; without a stamina value
    // it reads 100.
    std::snprintf(stamina, sizeof stamina, "STAMINA %d", (stamina_pointer ? *stamina_pointer : 10000) / 100);
    pen.line(line + 1, NAME_COLOUR, stamina);

    if (draw) {
        sprite_draw_mode = 2;
        return;
    }
    int32_t w = std::min<int32_t>(pen.widest + 2 * pbox_text_x, pbox_max_w);
    // Rounds the width up to a multiple of 4, so 93 becomes 96.
    w = (w + 3) & ~3;
    pitcher_box_w = static_cast<int16_t>(sprite_dim_for_mode(static_cast<uint16_t>(w)));
    const SpriteSet& gmnu = sprite_sets[SET_GMNU];
    // The height of the panel's bottom edge counts as 0 when its sprite is not loaded.
    const int32_t edge = gmnu.frames && GMNU_BOTTOM_EDGE < gmnu.frame_count ? gmnu.frames[GMNU_BOTTOM_EDGE].height : 0;
    const int32_t h = (line + 1) * pbox_line_h + edge + pbox_line_h / 2 + pbox_top;
    pitcher_box_h = std::min<int16_t>(static_cast<int16_t>(sprite_dim_for_mode(static_cast<uint16_t>(h))), pbox_buf_h);
}

// The visible width is the full width divided by the steps left: a box 96 wide shows 32, 48, 96
// and 96 at steps 1 to 4, before sprite_dim_for_mode. Subtracting half of it from the anchor keeps
// the centre in place.
void place_pitcher_box(Actor* actor) {
    const int step = std::min<int>(actor->motion->sub_state, OPEN_STEPS);
    const int16_t anchor_x = program_state == PS_TWO_HUMANS ? scale_x(316) : hud_right_x;
    const int16_t anchor_y = program_state == PS_TWO_HUMANS ? pbox_y_two : pbox_y;
    const int16_t shown = step == 0            ? int16_t{0}
                          : step >= OPEN_STEPS ? pitcher_box_w
                                               : static_cast<int16_t>(sprite_dim_for_mode(
                                                     static_cast<uint16_t>(pitcher_box_w / (OPEN_STEPS - step))));
    set_overlay_box(actor, actor->render->buffer, static_cast<uint16_t>(pitcher_box_w),
                    static_cast<uint16_t>(pitcher_box_h), static_cast<uint16_t>(shown),
                    static_cast<uint16_t>(pitcher_box_h), static_cast<int16_t>(anchor_x - shown / 2), anchor_y);
}

void pitcher_box_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    if (game_mode == GM_DERBY) {
        hide_actor(actor);
        return;
    }
    const int16_t ticks = frame_ticks();
    // An open box closes step by step; in any other state it is hidden at once.
    if (event_is_set(EV_PITCH_BROKEN_OFF)) m->action = m->action == BOX_SHOWN ? BOX_CLOSING : BOX_RESET;
    // Going back to waiting and posting the opening event makes the box be measured and painted
    // anew, with its opening steps repeated.
    if (event_is_set(EV_REFRESH_OVERLAYS) && m->action == BOX_SHOWN) {
        hide_actor(actor);
        m->action = BOX_WAITING;
        post_event_next(EV_CHOOSE_PITCH);
    }
    // Tested on every call, so with three outs the waiting state is never handled and the box
    // cannot open.
    if (outs >= 3) m->action = BOX_RESET;

    switch (m->action) {
    case BOX_RESET:
        hide_actor(actor);
        m->action = BOX_WAITING;
        break;
    case BOX_WAITING:
        if (event_is_set(EV_CHOOSE_PITCH)) {
            m->action = BOX_SHOWN;
            m->sub_state = 1;
            // The order matters: the first call finds the size that the second one and the placing
            // use.
            draw_pitcher_box(actor, 0);
            draw_pitcher_box(actor, 1);
            place_pitcher_box(actor);
        }
        break;
    case BOX_SHOWN:
        if (event_is_set(EV_PITCH_CHOSEN)) {
            m->action = BOX_CLOSING;
        } else if (!camera_at_preset(1) && !camera_at_preset(0)) {
            // Once the camera leaves both of these views the box is dropped without closing steps,
            // and only a new event opens it again.
            hide_actor(actor);
            m->action = BOX_WAITING;
        } else {
            show_actor(actor);
            if (m->sub_state < OPEN_STEPS) {
                // The step grows by the frame's ticks and is capped, so a slow frame skips steps
                // instead of slowing the opening.
                m->sub_state = static_cast<uint16_t>(std::min<int>(m->sub_state + ticks, OPEN_STEPS));
                place_pitcher_box(actor);
            }
        }
        break;
    case BOX_CLOSING:
        // Step 0 is still placed with no width for one call, and the next call hides the actor.
        if (m->sub_state == 0) {
            m->action = BOX_WAITING;
            hide_actor(actor);
        } else {
            m->sub_state = static_cast<uint16_t>(std::max<int>(m->sub_state - ticks, 0));
            place_pitcher_box(actor);
        }
        break;
    default: break;
    }
}
