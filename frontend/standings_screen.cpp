/*
 * Shows the division tables of one league with the simulation menu around them, and holds the
 * picture pauses used during a season. Opening the screen picks the user's league, loads the
 * background, draws the three tables and builds the menu; the league toggle flips standings_league
 * and goes through the same drawing again. A table gets its numbers from compute_standings, and
 * format_standings_value turns them into text column by column.
 */
#include "frontend/standings_screen.h"

#include <cstdio>

#include "foundation/display.h"
#include "foundation/frame.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/teams.h"
#include "frontend/calendar.h"
#include "frontend/item_helpers.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/text.h"
#include "frontend/transitions.h"
#include "league/season.h"
#include "league/season_sim.h"
#include "league/standings.h"

std::vector<PictureCall> show_picture_with_text_calls;
uint8_t standings_league;

// The buffer must hold the whole name and its terminator, as no size is passed. Only a-z are
// changed; other characters are copied as they are.
void get_team_city_upper(char* dst, int team) {
    const char* name = team >= 0 && team < TEAM_COUNT ? team_city_names[team] : "";
    for (; *name; ++name) *dst++ = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 32) : *name;
    *dst = 0;
}

// The frame is run before the tests, so even a count of 0 or 1 lasts one frame.
void wait_frames_or_press(int frames) {
    for (;;) {
        frame_start();
        poll_controllers();
        wait_frame(2);
        // With -1 the first test fails and the count is never lowered, which leaves only a press,
        // or a missing first controller, to end the loop.
        if (frames != -1 && --frames <= 0) return;
        if (!player_one_pad) return;  // no controller can end the wait
        if (player_one_pad->pressed || (player_two_pad && player_two_pad->pressed)) return;
    }
}

void show_picture_with_text(const char* picture, const char* text, int colour, int x, int y, int shadow) {
    // Recorded ahead of the display test, so a call is kept even when no picture can be shown.
    show_picture_with_text_calls.push_back({picture, text, colour, x, y, shadow});
    if (display_size.width == 0) return;  // nothing to show it on
    pcx_to_bkgnd(picture, 0);
    if (shadow) draw_text_at(3, x + 2, y + 2, COLOUR_SHADOW, text);
    draw_text_at(3, x, y, static_cast<int16_t>(colour), text);
    present_frame();
    wait_frames_or_press(-1);
    // One more frame with a fresh poll of the controllers goes by after the press, before the
    // caller continues.
    wait_frames_or_press(1);
}

// The text buffer needs at least 16 bytes.
void format_standings_value(int column, int32_t v, char* text) {
    const size_t n = 16;
    switch (column) {
        // The percentage is in thousandths: 625 prints ".625", 50 prints ".050", and 1000 needs
        // its own form with a leading 1.
        case 2:
            if (v >= 1000) std::snprintf(text, n, "1.000");
            else std::snprintf(text, n, ".%03d", static_cast<int>(v));
            return;
        // Games behind are counted in halves: 7 prints "3.5" and 6 prints "3". The leader's 0
        // prints as dashes.
        case 3:
            if (v == 0) std::snprintf(text, n, "--");
            else if (v % 2) std::snprintf(text, n, "%d.5", static_cast<int>(v / 2));
            else std::snprintf(text, n, "%d", static_cast<int>(v / 2));
            return;
        // Two counts are packed in one value, the first in the low byte: 0x0307 prints "7-3".
        case 4:
        case 6:
        case 7: std::snprintf(text, n, "%d-%d", static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF)); return;
        // The sign tells the kind of streak: 4 prints "W4" and -2 prints "L2".
        case 5:
            if (v == 0) std::snprintf(text, n, "--");
            else std::snprintf(text, n, v > 0 ? "W%d" : "L%d", static_cast<int>(v > 0 ? v : -v));
            return;
        default: std::snprintf(text, n, "%d", static_cast<int>(v));
    }
}

void draw_division_table(const uint8_t* teams, int row, int count) {
    static constexpr int16_t column_x[8] = {206, 246, 288, 324, 374, 450, 518, 584};
    StandingsRow rows[5];
    uint8_t order[5];
    // The row and order arrays hold five clubs, the largest division.
    if (count > 5) count = 5;
    compute_standings(teams, count, rows, order);
    int16_t w, h;
    text_box_size(5, "0", &w, &h);
    char text[16];
    for (int k = 0; k < count; ++k) {
        // order maps a place in the table to an index shared by teams and rows: if order[0] is 3,
        // the top line shows teams[3] with rows[3].
        const int team = teams[order[k]];
        const int32_t y = row + k * (h + 4);
        const int16_t colour = team == game_options.team1 ? 172 : COLOUR_OWN;
        draw_text_at(5, 44, y, colour, team < CLUB_COUNT ? team_city_names[team] : "");
        const StandingsRow& r = rows[order[k]];
        // The sequence must match both column_x and the column numbers that format_standings_value
        // switches on.
        const int32_t values[8] = {r.wins, r.losses, r.pct, r.games_behind, r.last_ten, r.streak, r.home, r.away};
        for (int c = 0; c < 8; ++c) {
            format_standings_value(c, values[c], text);
            draw_text_centred(5, column_x[c], y, colour, text);
        }
    }
}

void draw_date_caption(int32_t x, int32_t y, int style, int16_t colour, int short_name) {
    // Past the season's last day the caption stays on October.
    const uint16_t day = season_record.current_day > 213 ? 213 : season_record.current_day;
    uint16_t dom, month;
    season_day_to_date(day, &dom, &month);
    // Keeps the index inside month_table. The day of the month counts from 0, hence the + 1 when
    // it is printed.
    if (month >= SEASON_MONTHS) month = SEASON_MONTHS - 1;
    char text[32];
    std::snprintf(text, sizeof text, "%s %d",
                  short_name ? month_table[month].short_name : month_table[month].long_name, dom + 1);
    str_upper(text);
    draw_text_centred(style, x, y, colour, text);
}

void draw_standings() {
    // The first division has four clubs and the other two have five; the rows are the y of each
    // table's first line.
    static constexpr int rows[3] = {120, 208, 308}, counts[3] = {4, 5, 5};
    const int league = standings_league ? 1 : 0;
    for (int d = 0; d < 3; ++d) draw_division_table(division_team_lists[league][d], rows[d], counts[d]);
    draw_date_caption(90, 382, 5, 1, 1);
}

namespace {

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, param};
}
constexpr MenuItemDecl item(uint16_t type, MenuAction a) {
    return MenuItemDecl{type, NODE_PLAIN, nullptr, a, nullptr, nullptr, 0, 0, 0};
}

const MenuItemDecl standings_items[] = {
    action(set_help_id, 1),
    item(332, back_to_season_hub),
    item(41, open_calendar_page),
    item(287, show_playoff_bracket),
    item(40, simulate_season_interactive),
    item(295, toggle_standings_league),
    action(set_cursor_start, 0, 332),
    {},
};

const MenuItemDecl* const menu_standings[] = {standings_items, nullptr};

}  // namespace

// Only draws over what is there, so the caller must first load the background or refresh the
// screen; otherwise new figures would land on old ones.
void show_standings() {
    draw_standings();
    menu_clear_all();
    build_menu(menu_standings, &menu_nodes);
}

void show_simulation_screen() {
    pcx_to_bkgnd("pix\\simulatn.pcx", 0);
    show_standings();
}

void open_simulation_standings() {
    standings_league = game_options.team1_league ? 1 : 0;
    show_simulation_screen();
}

void open_standings() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    open_simulation_standings();
}

void toggle_standings_league() {
    // Swaps 0 and 1, the two values open_simulation_standings can set.
    standings_league ^= 1;
    refresh_shell_screen();
    show_standings();
}

void simulate_season_interactive() { simulate_season(1); }

namespace {

// Back leads to show_simulation_screen and not to the opener, so the league last shown stays
// selected.
const MenuItemDecl bracket_items[] = {
    action(set_help_id, 1),
    item(332, show_simulation_screen),
    action(set_cursor_start, 0, 332),
    {},
};

}  // namespace

const MenuItemDecl* const menu_playoff_bracket[] = {bracket_items, nullptr};
