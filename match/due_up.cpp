/*
 * Draws the next three batters of one side into the actor's buffer and shows them in the middle of
 * the screen. An event picks the side, due_up_update stores it in value, and the draw state
 * renders it on the following call before passing to the shown state. The panel closes on its end
 * event, on the line score event or as soon as play_state leaves the values between_pitches
 * accepts. due_up_players only reads the side's game record, so asking for the names does not
 * advance the batting order.
 */
#include "match/due_up.h"

#include <cstdio>
#include <cstring>

#include "foundation/panels.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/banners.h"
#include "match/layout.h"
#include "match/match_state.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"

namespace {

constexpr uint16_t DUE_HIDDEN = 100, DUE_SHOWN = 103, DUE_DRAW = 114;
constexpr GameEvent EV_DUE_UP_BATTING = 158, EV_DUE_UP_NEXT = 159, EV_DUE_UP_OVER = 160, EV_SHOW_LINE_SCORE = 78;
constexpr int16_t OWN_COLOURS = -1;


// Positions are built from the sizes and hot spots of the loaded frames, so the layout follows the
// artwork. With no buffer, or one smaller than w * h bytes, nothing is drawn.
void draw_due_up(Actor* actor, int side) {
    ActorRender* r = actor->render;
    const int32_t w = dueup_w, h = dueup_h;
    if (!r->buffer || uint32_t(w) * uint32_t(h) > r->buffer_size) return;
    sprite_draw_mode = colour_mode;
    std::memset(r->buffer, 0, size_t(w) * size_t(h));
    draw_gradient_panel(0, r->buffer, w, h, 0, 0, w, h, panel_ramp, PANEL_RAMP_BANDS);
    const int32_t hx = set_frame_hot_x(SET_FLOR24, 32) + (set_frame_w(SET_GILL14, 31) + set_frame_w(SET_GILL14, 29)) / 2;
    const int32_t head_y = set_frame_hot_y(SET_FLOR24, 32) + dueup_head_gap / 2;
    draw_frame_horizontal(4 * hx, head_y - set_frame_h(SET_GILL14, 30) + 4, w - 10 * hx, w, h, r->buffer);
    draw_text_centered_shadowed(r->buffer, w, h, 0, w / 2, head_y, OWN_COLOURS, "DUE UP", 1);
    uint16_t ids[3];
    due_up_players(side, ids);
    for (int k = 0; k < 3; ++k) {
        // Rows repeat at the height of frame 30 plus the row gap: a frame 20 high with a gap of 4
        // puts them 24 pixels apart.
        const int32_t row_y = set_frame_h(SET_FLOR24, 32) + dueup_head_gap + k * (set_frame_h(SET_GILL14, 30) + dueup_row_gap);
        draw_frame_horizontal(hx, row_y, w - 4 * hx, w, h, r->buffer);
        // The name is copied because str_upper works in place and must not alter the player's
        // record. An id that is no player, or a player without a name, leaves an empty row.
        char name[80] = "";
        if (is_player_id(ids[k]) && player_of(ids[k]).name) std::snprintf(name, sizeof name, "%s", player_of(ids[k]).name);
        str_upper(name);
        draw_text_outlined(r->buffer, w, h, 0, 3 * set_frame_w(SET_GILL14, 29) / 2, row_y + set_frame_hot_y(SET_GILL14, 29) + 1,
                           OWN_COLOURS, name, 1);
    }
    sprite_draw_mode = 2;
}

bool between_pitches() { return play_state == 4 || play_state == 1 || play_state == 5; }

}  // namespace

void due_up_players(int side, uint16_t ids[3]) {
    const TeamGameRecord& record = team_game_records[side & 1];
    // The remainder keeps the start in 0..8, and the loop wraps by hand: a batting order of 7
    // gives line-up entries 7, 8 and 0.
    int index = record.batting_order % 9;
    for (int k = 0; k < 3; ++k) {
        ids[k] = record.lineup.id[index];
        index = index + 1 == 9 ? 0 : index + 1;
    }
}

void due_up_update(Actor* actor) {
    ActorMotion& m = *actor->motion;
    const int batting = batting_side & 1, other = batting ^ 1;
    switch (m.action) {
    case DUE_HIDDEN:
        hide_actor(actor);
        // The side is stored as a number, so a later change of batting_side does not alter a panel
        // already chosen. If both events are set, the batting side wins.
        if (event_is_set(EV_DUE_UP_BATTING)) m.value = static_cast<uint16_t>(batting), m.action = DUE_DRAW;
        else if (event_is_set(EV_DUE_UP_NEXT)) m.value = static_cast<uint16_t>(other), m.action = DUE_DRAW;
        break;
    case DUE_SHOWN:
        // An event for the side already on show causes no redraw.
        if (event_is_set(EV_DUE_UP_BATTING) && m.value != batting) m.value = static_cast<uint16_t>(batting), m.action = DUE_DRAW;
        else if (event_is_set(EV_DUE_UP_NEXT) && m.value != other) m.value = static_cast<uint16_t>(other), m.action = DUE_DRAW;
        // Tested after the side change, so closing wins when both happen in one call and the
        // pending redraw is dropped.
        if (event_is_set(EV_DUE_UP_OVER) || event_is_set(EV_SHOW_LINE_SCORE) || !between_pitches()) {
            hide_actor(actor);
            m.action = DUE_HIDDEN;
        }
        break;
    case DUE_DRAW:
        // The banners go first, so that they do not share the screen with the panel.
        hide_all_banners();
        draw_due_up(actor, m.value);
        set_overlay_box(actor, actor->render->buffer, static_cast<uint16_t>(dueup_w), static_cast<uint16_t>(dueup_h),
                        static_cast<uint16_t>(dueup_w), static_cast<uint16_t>(dueup_h),
                        static_cast<int16_t>(scale_x(640) / 2 - dueup_w / 2),
                        static_cast<int16_t>(scale_y(400) / 2 - dueup_h / 2));
        m.action = DUE_SHOWN;
        show_actor(actor);
        break;
    default: break;
    }
}
