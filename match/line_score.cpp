/*
 * Draws the line score once into its actor's image buffer and then rolls that image open and shut
 * by changing only the height it is shown at. The update runs hidden, draw, opening, shown,
 * closing and back to hidden, with sub_state as the opening step from 0 to 6. Events start the
 * opening and the closing, and the frame's whole ticks drive the steps, so slow frames skip some
 * of them. The drawing reads the lscore_ layout values, which must be set before it runs.
 */
#include "match/line_score.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "league/match_stats.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/banners.h"
#include "match/overlays.h"
#include "match/overlay_draw.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "onfield/side_change.h"
#include "match/game_frame.h"

namespace {

constexpr uint8_t PANEL_COLOUR = 65, CELL_LIGHT = 14, CELL_DARK = 25, TOTAL_DARK = 30;
constexpr int16_t SCORE_COLOUR = 123, OWN_COLOURS = -1;
constexpr int OPEN_STEPS = 6;
// These values are stored in the actor's action. The match driver spawns the line score with 100,
// so it starts hidden.
constexpr uint16_t LS_HIDDEN = 100, LS_SHOWN_A = 101, LS_SHOWN = 102, LS_DRAW = 104, LS_CLOSING = 105,
                   LS_OPENING = 114;
constexpr GameEvent EV_SHOW_LINE_SCORE = 78, EV_HIDE_LINE_SCORE = 79;

uint8_t team_of_side(int side) { return side == 0 ? game_options.team1 : game_options.team2; }

// Writes to the buffer unchecked; draw_line_score tests the buffer before its first call.
void text(Actor* actor, int32_t x, int32_t y, int16_t colour, const char* s) {
    draw_text_sprite(actor->render->buffer, lscore_w, lscore_h, 0, x, y, colour, s, 1);
}

void centred(Actor* actor, int32_t x, int32_t y, int16_t colour, const char* s) {
    draw_text_centered(actor->render->buffer, lscore_w, lscore_h, 0, x, y, colour, s, 1);
}

void outline(Actor* actor, uint8_t light, uint8_t dark, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    draw_box_outline(actor->render->buffer, lscore_w, lscore_h, light, light, dark, dark, static_cast<int16_t>(x0),
                     static_cast<int16_t>(y0), static_cast<int16_t>(x1), static_cast<int16_t>(y1));
}

}  // namespace

// In the top of the fourth the visitors show 4 columns and the home side 3; in the bottom both
// show 4. Columns stop at ten however long the game runs.
int line_score_columns(int row) {
    const int shown = std::min<int>(inning, LINE_SCORE_COLUMNS);
    return row == 2 && half_inning == 0 ? shown - 1 : shown;
}

void draw_line_score(Actor* actor) {
    ActorRender* r = actor->render;
    // The drawing assumes one byte per pixel over the whole box, so a missing or smaller buffer is
    // left untouched.
    if (!r->buffer || uint32_t(lscore_w) * uint32_t(lscore_h) > r->buffer_size) return;
    sprite_draw_mode = colour_mode;
    std::memset(r->buffer, 0, size_t(lscore_w) * size_t(lscore_h));
    draw_panel(0, r->buffer, lscore_w, lscore_h, 0, 0, lscore_w, lscore_h, PANEL_COLOUR);

    // Heading: the inning numbers and the totals' letters.
    centred(actor, lscore_r_x, lscore_head_y, OWN_COLOURS, "R");
    centred(actor, lscore_h_x, lscore_head_y, OWN_COLOURS, "H");
    centred(actor, lscore_e_x, lscore_head_y, OWN_COLOURS, "E");
    for (int i = 0; i < LINE_SCORE_COLUMNS; ++i) {
        char number[4];
        if (i < 9) std::snprintf(number, sizeof number, "%d", i + 1);
        else std::strcpy(number, "X");
        text(actor, i * lscore_col_w + lscore_head_dx + lscore_cell_dx + lscore_col0_x, lscore_head_y, OWN_COLOURS,
             number);
    }

    // Cells, then the runs of each inning.
    const int sides[2] = {visiting_side, 1 - visiting_side};
    for (int row = 1; row <= 2; ++row) {
        const int32_t y = lscore_rows_y + row * lscore_row_h;
        for (int i = 0; i < LINE_SCORE_COLUMNS; ++i)
            outline(actor, CELL_LIGHT, CELL_DARK, i * lscore_col_w + lscore_col0_x - lscore_cell_dx, y - lscore_cell_top,
                    (i + 1) * lscore_col_w + lscore_col0_x - lscore_cell_right, y + lscore_cell_bottom);
        const TeamGameRecord& record = team_game_records[sides[row - 1]];
        for (int i = 0; i < line_score_columns(row); ++i) {
            const int runs = record.runs_by_inning[i];
            char number[8];
            std::snprintf(number, sizeof number, "%d", runs);
            // A single digit is shifted by lscore_digit_dx; numbers of two digits start at the
            // cell's own x.
            text(actor, i * lscore_col_w + lscore_col0_x + (runs < 10 ? lscore_digit_dx : 0), y, SCORE_COLOUR,
                 number);
        }
    }

    // Totals, framed at full resolution.
    uint16_t runs[2], hits[2], errors[2];  // home, visitors
    get_runs_by_side(&runs[0], &runs[1], &hits[0], &hits[1], &errors[0], &errors[1]);
    const int16_t total_x[3] = {lscore_r_x, lscore_h_x, lscore_e_x};
    for (int row = 0; row < 2; ++row) {
        const int32_t y = lscore_team_y + row * lscore_row_h;
        const int who = row == 0 ? 1 : 0;
        const uint16_t totals[3] = {runs[who], hits[who], errors[who]};
        for (int k = 0; k < 3; ++k) {
            if (game_options.ScreenMode == 1)
                outline(actor, CELL_LIGHT, TOTAL_DARK, total_x[k] - 5 * lscore_cell_dx, y - lscore_cell_top,
                        total_x[k] + 4 * lscore_cell_dx, y + lscore_cell_bottom);
            char number[8];
            std::snprintf(number, sizeof number, "%d", totals[k]);
            centred(actor, total_x[k], y, row == 0 ? SCORE_COLOUR : OWN_COLOURS, number);
        }
        // A name ends before the first inning's cell.
        char name[64];
        // The width passed is the room left of the first cell less two pixels. With the first
        // column at 200, a cell_dx of 5 and names at 10, that is 183.
        team_panel_label(name, team_of_side(sides[row]),
                         static_cast<int16_t>(lscore_col0_x - lscore_cell_dx - 2 - lscore_name_x));
        text(actor, lscore_name_x, y, OWN_COLOURS, name);
    }

    char caption[64];
    inning_heading_long(caption);
    str_upper(caption);
    // A copy in colour 1, one pixel right and down, goes first so that the caption drawn over it
    // gets a shadow.
    draw_text_sprite(r->buffer, lscore_w, lscore_h, 0, lscore_name_x + 1, lscore_caption_y + 1, 1, caption, 1);
    text(actor, lscore_name_x, lscore_caption_y, OWN_COLOURS, caption);
    sprite_draw_mode = 2;
}

// The divisor falls from 6 to 1 as the step rises. A box 120 high shows 20, 24, 30, 40, 60 and 120
// at steps 0 to 5; step 6 takes the other branch, which also avoids dividing by zero.
void place_line_score(Actor* actor, int step) {
    const int16_t shown_h = step < OPEN_STEPS ? static_cast<int16_t>(lscore_h / (OPEN_STEPS - step))
                                              : static_cast<int16_t>(sprite_dim_for_mode(static_cast<uint16_t>(lscore_h)));
    set_overlay_box(actor, actor->render->buffer, static_cast<uint16_t>(lscore_w), static_cast<uint16_t>(lscore_h),
                    static_cast<uint16_t>(lscore_w), static_cast<uint16_t>(shown_h),
                    static_cast<int16_t>(scale_x(640) / 2 - lscore_w / 2), lscore_y);
}

void line_score_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    const int16_t ticks = frame_ticks();
    switch (m->action) {
    case LS_HIDDEN:
        hide_actor(actor);
        m->sub_state = 0;
        if (event_is_set(EV_SHOW_LINE_SCORE)) {
            // The event is consumed here, so one request opens the box once.
            clear_event(EV_SHOW_LINE_SCORE);
            m->action = LS_DRAW;
        }
        break;
    case LS_DRAW:
        hide_all_banners();
        draw_line_score(actor);
        // Without a buffer the state stays at LS_DRAW, and drawing is tried again on the next
        // update.
        if (actor->render->buffer) m->action = LS_OPENING;
        break;
    case LS_OPENING:
        show_actor(actor);
        // At one tick a frame the opening takes six updates; a frame of 7 ticks opens it at once.
        // The clamp keeps the step within what the closing expects.
        m->sub_state = static_cast<uint16_t>(std::min<int>(m->sub_state + ticks, OPEN_STEPS));
        place_line_score(actor, m->sub_state);
        if (m->sub_state >= OPEN_STEPS) {
            m->sub_state = 0;
            m->action = LS_SHOWN;
        }
        break;
    // Both actions wait for the hide event in the same way. Closing starts from the full step, so
    // the first update there already shrinks the box.
    case LS_SHOWN_A:
    case LS_SHOWN:
        if (event_is_set(EV_HIDE_LINE_SCORE)) {
            m->action = LS_CLOSING;
            m->sub_state = OPEN_STEPS;
            place_line_score(actor, OPEN_STEPS);
        }
        break;
    case LS_CLOSING:
        // The subtraction is done in int and held at 0, because a negative step stored in the
        // unsigned sub_state would wrap to a huge value.
        m->sub_state = static_cast<uint16_t>(std::max<int>(m->sub_state - ticks, 0));
        // A pressed pad drops the rest of the closing and hides the box at once.
        if (any_pad_pressed() || m->sub_state == 0) {
            hide_actor(actor);
            m->action = LS_HIDDEN;
        } else {
            place_line_score(actor, m->sub_state);
        }
        break;
    default: break;
    }
}
