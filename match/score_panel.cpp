// The score panel (role 41): both teams' runs and the inning, shown in the
// pitching views.
#include <cstdio>
#include <cstring>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "frontend/text.h"
#include "league/match_stats.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/events.h"

namespace {

constexpr uint16_t PANEL_RESET = 82, PANEL_HIDDEN = 100, PANEL_SHOWN = 103;
constexpr GameEvent EV_RUN_SCORED = 162, EV_REFRESH_OVERLAYS = 148;
constexpr int PANEL_FRAME = 28;
constexpr int16_t RUNS_COLOUR = 123, OWN_COLOURS = -1;

void draw_score_panel(Actor* actor) {
    ActorRender* r = actor->render;
    // The whole panel must fit the actor's buffer, since the clearing below writes width times
    // height bytes.
    if (!r->buffer || uint32_t(spanel_w) * uint32_t(spanel_h) > r->buffer_size) return;
    std::memset(r->buffer, 0, size_t(spanel_w) * size_t(spanel_h));
    if (!decode_overlay_frame(actor, SET_GICO, PANEL_FRAME)) return;
    // The text is drawn in colour_mode and the mode is set to 2 at the end. The early returns come
    // before this change, so they leave the mode alone.
    sprite_draw_mode = colour_mode;
    SpriteImage target = overlay_text_target(r->buffer, spanel_w, spanel_h);
    uint16_t runs[2], hits[2], errors[2];  // home, visitors
    get_runs_by_side(&runs[0], &runs[1], &hits[0], &hits[1], &errors[0], &errors[1]);
    // The visitors take the upper row, while runs has the home side first, hence the swapped index
    // below. With visiting_side 1, row 0 shows team2 with runs[1] and row 1 shows team1 with
    // runs[0].
    const int sides[2] = {visiting_side, 1 - visiting_side};
    const int16_t row_y[2] = {spanel_row1_y, spanel_row2_y};
    // A name ends before the runs column (two digits wide, a pixel apart).
    const int16_t name_room =
        static_cast<int16_t>(spanel_runs_x - shell_text_width("00", 0) / 2 - 1 - spanel_name_x);
    for (int row = 0; row < 2; ++row) {
        char name[64];
        // With the runs column at 80, "00" 12 pixels wide and names starting at 4, the room is 80
        // - 6 - 1 - 4 = 69 pixels.
        team_panel_label(name, sides[row] == 0 ? game_options.team1 : game_options.team2, name_room);
        draw_formatted_text(&target, 0, spanel_name_x, row_y[row], OWN_COLOURS, name);
        char number[8];
        std::snprintf(number, sizeof number, "%d", runs[row == 0 ? 1 : 0]);
        // Taking off half the width centres one-digit and two-digit runs on the same column.
        draw_formatted_text(&target, 0, spanel_runs_x - shell_text_width(number, 0) / 2, row_y[row], RUNS_COLOUR,
                            number);
    }
    char caption[64];
    inning_heading_short(caption);
    str_upper(caption);
    draw_formatted_text(&target, 0, spanel_w / 2 - shell_text_width(caption, 0) / 2, spanel_caption_y, RUNS_COLOUR,
                        caption);
    sprite_draw_mode = 2;
}

void place_score_panel(Actor* actor) {
    set_overlay_box(actor, actor->render->buffer, static_cast<uint16_t>(spanel_w), static_cast<uint16_t>(spanel_h),
                    static_cast<uint16_t>(spanel_w), static_cast<uint16_t>(spanel_h), spanel_x, hud_top_y);
}

bool pitching_views() { return camera_at_preset(0) || camera_at_preset(1); }

}  // namespace

void score_panel_update(Actor* actor) {
    ActorMotion& m = *actor->motion;
    // Done whatever the action, so a hidden panel already has the current score when the camera
    // returns to a pitching view.
    if (event_is_set(EV_RUN_SCORED) || event_is_set(EV_REFRESH_OVERLAYS)) {
        draw_score_panel(actor);
        place_score_panel(actor);
    }
    switch (m.action) {
    case PANEL_RESET:
        hide_actor(actor);
        // Only the picture is made here; the box is set when PANEL_HIDDEN finds a pitching view.
        draw_score_panel(actor);
        m.action = PANEL_HIDDEN;
        break;
    case PANEL_HIDDEN:
        hide_actor(actor);
        if (pitching_views()) {
            m.action = PANEL_SHOWN;
            // Placed before it is shown, as the reset does not set its position.
            place_score_panel(actor);
            show_actor(actor);
        }
        break;
    case PANEL_SHOWN:
        if (!pitching_views()) {
            hide_actor(actor);
            m.action = PANEL_HIDDEN;
        } else {
            show_actor(actor);
        }
        break;
    default: break;
    }
}
