/*
 * Builds the season calendar a month at a time and lets the user mark games to be played or
 * simulated. Each rebuild makes the fixed buttons, appends items for the month's games to the same
 * node list, draws the page and only then lays the items over it. The marks live in
 * season_record.game_choice_flags and, for the two all-star events, in game_options: bit 0 means
 * simulate, bit 1 closes the slot to change. The toggles edit those bytes and redraw the page,
 * which also recounts the month and season majorities. Slots beyond the regular season belong to
 * the play-off rounds.
 */
#include "frontend/calendar.h"

#include <cstdio>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/ballot.h"
#include "frontend/item_helpers.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/standings_screen.h"
#include "frontend/next_game.h"
#include "frontend/preferences.h"
#include "frontend/season_hub.h"
#include "frontend/surfaces.h"
#include "frontend/team_picker.h"
#include "frontend/text.h"
#include "frontend/transitions.h"
#include "league/schedule.h"
#include "league/season.h"
#include "league/season_days.h"

uint8_t calendar_month;

uint8_t season_last_slot() { return static_cast<uint8_t>(season_length_of(game_options.season_length) + 19); }

// Seven cells a row, each 81 by 48 pixels. Cell 10 is column 3 of row 1, so it lies at x = 3 * 81
// + 38 = 281, y = 48 + 87 = 135.
void calendar_cell_xy(int16_t cell, uint16_t* x, uint16_t* y) {
    *x = static_cast<uint16_t>(cell % 7 * 81 + 38);
    *y = static_cast<uint16_t>(cell / 7 * 48 + 87);
}

void sync_calendar_month() {
    uint16_t day, month;
    season_day_to_date(season_record.current_day, &day, &month);
    calendar_month = static_cast<uint8_t>(month > 6 ? 6 : month);
}

int8_t month_choice_state;
int8_t season_choice_state;

namespace {

// Offsets of the play-off rounds from the end of the regular season: 5, 7 and 7 slots. The fourth
// entry is the end of the last round, so index round + 1 is valid for rounds 0..2.
constexpr int PLAYOFF_STARTS[4] = {0, 5, 12, 19};

bool open_flag(uint8_t f) { return !(f & 2); }

// Capped at 2 so that a round number past the last one still indexes PLAYOFF_STARTS with round +
// 1.
int playoff_round() {
    uint8_t round, day;
    playoff_round_of_day(&round, &day);
    return round > 2 ? 2 : round;
}

}  // namespace

// In the play-offs the bound is the end of the current round, so later rounds can't be marked yet:
// with 162 games and round 0 it is 162 + 5 = 167.
int season_slot_bound() {
    const int n = season_length();
    return regular_season_complete() ? n + PLAYOFF_STARTS[playoff_round() + 1] : n;
}

// Returns the first slot whose day reaches the month's start, which relies on the schedule row
// being in day order. A month with no game at or after its start gives the season length, and a
// team outside the clubs falls back to club 0's row.
int month_first_slot(int month) {
    if (month >= 7) return season_slot_bound();
    const int n = season_length();
    const int team = game_options.team1 < CLUB_COUNT ? game_options.team1 : 0;
    const ScheduleEntry* row = schedule_row(game_options.season_length, team);
    for (int g = 0; g < n; ++g)
        if (row[g].day >= month_start_days[month < 0 ? 0 : month]) return g;
    return n;
}

// In the regular season the end is the next month's first slot. In the play-offs the month is
// ignored: with 162 games, round 1 and day 2, the range is 162 + 5 + 2 = 169 up to 162 + 12 = 174.
void month_slot_range(int month, int* from, int* to) {
    if (!regular_season_complete()) {
        *from = month_first_slot(month);
        *to = month_first_slot(month + 1);
        return;
    }
    uint8_t round, day;
    playoff_round_of_day(&round, &day);
    if (round > 2) round = 2;
    const int n = season_length();
    *from = n + PLAYOFF_STARTS[round] + day;
    *to = n + PLAYOFF_STARTS[round + 1];
    // A day past the round's end gives an empty range, which majority_state reports as -1 and
    // set_choices then leaves alone.
    if (*from > *to) *from = *to;
}

// Closed slots hold 2 or more and so count for neither side. A tie gives 1: ten to play and ten to
// simulate is 1, and the next toggle sets all twenty to play.
int majority_state(int from, int to) {
    int plays = 0, simulates = 0;
    for (int g = from < 0 ? 0 : from; g < to && g < GAME_SLOTS; ++g) {
        const uint8_t f = season_record.game_choice_flags[g];
        plays += f == 0;
        simulates += f == 1;
    }
    if (plays + simulates == 0) return -1;
    return plays <= simulates ? 1 : 0;
}

// The state is the present majority from majority_state, and the value written is its opposite:
// mostly playing (0) writes 1, simulate. With no open game (-1) nothing changes, the all-star
// bytes included.
void set_choices(int from, int to, int state, int whole_season) {
    if (state < 0) return;
    const uint8_t value = state == 0 ? 1 : 0;
    if ((calendar_month == 3 || whole_season) && game_options.season_length == 4) {
        for (uint8_t* b : {&game_options.all_star_game_choice, &game_options.all_star_derby_choice})
            if (open_flag(*b)) *b = value;
    }
    // Both ends are clamped to the flag array, and closed slots keep their byte.
    for (int g = from < 0 ? 0 : from; g < to && g < GAME_SLOTS; ++g)
        if (open_flag(season_record.game_choice_flags[g])) season_record.game_choice_flags[g] = value;
}

namespace {

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, param};
}
constexpr MenuItemDecl item(uint16_t type, MenuAction a, uint8_t param = 0) {
    return MenuItemDecl{type, NODE_PLAIN, nullptr, a, nullptr, nullptr, 0, 0, param};
}

// Shared by both lists so that their buttons stay the same; the lists differ only in the action
// that starts the cursor on item 332.
#define CALENDAR_ITEMS                                                                                   \
    action(set_help_id, 1), item(25, calendar_previous_month), item(26, calendar_next_month),         \
        item(332, back_to_season_hub), item(339, queue_next_game, GM_SEASON), item(22, toggle_month_choices), \
        item(23, toggle_season_choices), item(24, open_simulation_standings)

const MenuItemDecl calendar_items[] = {CALENDAR_ITEMS, action(set_cursor_start, 0, 332), {}};
const MenuItemDecl calendar_quiet_items[] = {CALENDAR_ITEMS, {}};
#undef CALENDAR_ITEMS

constexpr int DAYS_IN_WEEK = 7;
// These travel in the same one-byte parameter as game slots. A 162-game season ends at slot 180,
// so draw_game_mark can tell the all-star marks apart by testing for 200 and above.
constexpr uint8_t ALL_STAR_DERBY_MARK = 207, ALL_STAR_GAME_MARK = 209;

int month_days(int month) { return month_length(month); }

// Today's month and day of the month, October at the latest.
void today(int* month, int* day) {
    const uint16_t d = season_record.current_day > 213 ? 213 : season_record.current_day;
    uint16_t dom, m;
    season_day_to_date(d, &dom, &m);
    *month = m > 6 ? 6 : m;
    *day = dom;
}

// A cell's frame of the calendar set, with its hot spot at the cell's point.
void cell_frame(int cell, int dx, int dy, int frame, int16_t colour) {
    uint16_t x, y;
    calendar_cell_xy(static_cast<int16_t>(cell), &x, &y);
    draw_frame_ex(x + dx, y + dy, frame, SET_CLDR, colour, 32767);
}

// The month count follows the month on show, not today's. The season count can start at slot 0
// because closed slots don't count.
void update_choice_states() {
    int from, to;
    month_slot_range(calendar_month, &from, &to);
    month_choice_state = static_cast<int8_t>(majority_state(from, to));
    season_choice_state = static_cast<int8_t>(majority_state(0, season_slot_bound()));
}

// After a change of marks: the hot node plain, the page and the items drawn again.
void redraw_calendar() {
    if (hot_node) hot_node->state = NODE_PLAIN;
    draw_calendar_page(calendar_month);
    layout_and_draw_menu(menu_nodes.head);
}

// Flips bit 0 and keeps bit 1, so 0 becomes 1 and 1 becomes 0. From last_day on the choice stays
// as it is and nothing is redrawn.
void toggle_all_star(uint8_t& choice, int last_day) {
    if (season_record.current_day >= last_day) return;
    choice = static_cast<uint8_t>((choice & 2) | ((choice ^ 1) & 1));
    redraw_calendar();
}

}  // namespace

const MenuItemDecl* const menu_calendar[] = {calendar_items, nullptr};
const MenuItemDecl* const menu_calendar_quiet[] = {calendar_quiet_items, nullptr};

void back_to_season_hub() {
    pcx_to_bkgnd("pix\\qkmow.pcx", 0);
    show_menu(menu_season_hub, 0, 1);
}

void leave_roster_screen() {
    if (program_state == PS_FRONT_END) {
        roster_side = 0;
        back_to_season_hub();
        return;
    }
    menu_back = 1;
}

void open_calendar() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    open_calendar_page();
}

// Entry from elsewhere: the month jumps to the current day's and the teams are put in order before
// anything reads team1.
void open_calendar_page() {
    sync_calendar_month();
    fix_team_defaults();
    pcx_to_bkgnd("pix\\calendar.pcx", 0);
    show_calendar_month(menu_calendar);
}

// Unlike open_calendar_page this leaves calendar_month alone, so the user comes back to the month
// he left.
void return_to_calendar() {
    menu_clear_all();
    pcx_to_bkgnd("pix\\calendar.pcx", 0);
    show_calendar_month(menu_calendar);
}

// The order matters: the old nodes go first, the game items are appended to the freshly built
// buttons, and the page is drawn before the items, which would otherwise be painted over.
void show_calendar_month(const MenuItemDecl* const* list) {
    refresh_shell_screen();
    menu_clear_all();
    build_menu_nodes(list, &menu_nodes);
    build_calendar_items();
    draw_calendar_page(calendar_month);
    hide_pointer();
    layout_and_draw_menu(menu_nodes.head);
}

// Each game gets two nodes carrying its slot: type 27 shows the opponent and has no action, type
// 259 is the mark that toggles the choice.
void build_calendar_items() {
    const int n = season_length();
    const int team = game_options.team1 < CLUB_COUNT ? game_options.team1 : 0;
    const ScheduleEntry* row = schedule_row(game_options.season_length, team);
    const int month = calendar_month > 6 ? 6 : calendar_month;
    const int start = month_start_days[month], end = start + month_days(month);
    auto add_game = [](int g) {
        add_heap_menu_item(27, 11, static_cast<uint8_t>(g), nullptr, &menu_nodes);
        add_heap_menu_item(259, NODE_PLAIN, static_cast<uint8_t>(g), toggle_game_choice, &menu_nodes);
    };
    for (int g = 0; g < n; ++g)
        if (row[g].day >= start && row[g].day < end) add_game(g);
    // Play-off slots have no day in the schedule row, so they are added by number, up to the end
    // of the current round: 162..166 in round 0 of a 162-game season.
    if (month == 6 && regular_season_complete()) {
        const int last = season_slot_bound();
        for (int g = n; g < last; ++g) add_game(g);
    }
    if (month == 3 && game_options.season_length == 4) {
        add_heap_menu_item(274, NODE_PLAIN, 0, open_all_star_ballot, &menu_nodes);
        add_heap_menu_item(273, 11, 0, nullptr, &menu_nodes);
        add_heap_menu_item(259, NODE_PLAIN, ALL_STAR_DERBY_MARK, toggle_all_star_derby_choice, &menu_nodes);
        add_heap_menu_item(333, 11, 0, nullptr, &menu_nodes);
        add_heap_menu_item(259, NODE_PLAIN, ALL_STAR_GAME_MARK, toggle_all_star_game_choice, &menu_nodes);
    }
}

// A month out of range is drawn as October. The back surface is unlocked before
// draw_calendar_shading, which takes its own lock, and locked again for the day numbers.
void draw_calendar_page(int month) {
    if (month < 0 || month > 6) month = 6;
    update_choice_states();
    refresh_shell_screen();
    lock_shell_surface(SHELL_BACK);
    const int team = game_options.team1 < CLUB_COUNT ? game_options.team1 : 0;
    draw_frame_ex(70, 48, team + 30, SET_LOGOS, COLOUR_OWN, 32767);
    unlock_shell_surface(SHELL_BACK);
    char name[16];
    std::snprintf(name, sizeof name, "%s", month_table[month].long_name);
    str_lower(name);
    draw_text_centred(3, 320, 47, COLOUR_OWN, name);
    draw_calendar_shading(month);
    lock_shell_surface(SHELL_BACK);
    const SpriteSet& set = sprite_sets[SET_CLDR];
    // Digits 0..9 are frames 22..31 of the calendar set; a frame the set lacks counts as zero
    // wide.
    auto digit_width = [&](int d) { return 22 + d < set.frame_count ? int(set.frames[22 + d].width) : 0; };
    for (int d = 0; d < month_days(month); ++d) {
        const int number = d + 1, tens = number / 10, units = number % 10;
        // The number is centred 40 pixels into its cell. For 17 the width is that of the 1, a gap
        // of 3 and that of the 7; half of it is taken off to find the left edge.
        const int width = (tens ? digit_width(tens) + 3 : 0) + digit_width(units);
        uint16_t x, y;
        calendar_cell_xy(static_cast<int16_t>(month_first_cells[month] + d), &x, &y);
        int32_t left = x + 40 - width / 2;
        for (int digit : {tens, units}) {
            // Drops the leading zero of days 1..9. Their units digit is never 0, so it can't be
            // dropped by the same test.
            if (digit == tens && !tens) continue;
            int16_t hx = 0, hy = 0;
            get_frame_origin(SET_CLDR, 22 + digit, &hx, &hy);
            draw_frame_ex(left + hx, y + 5 + hy, 22 + digit, SET_CLDR, 27, 32767);
            left += digit_width(digit) + 3;
        }
    }
    unlock_shell_surface(SHELL_BACK);
}

void draw_calendar_shading(int month) {
    int now_month, now_day;
    today(&now_month, &now_day);
    const int first = month_first_cells[month], days = month_days(month);
    lock_shell_surface(SHELL_BACK);
    // A cell's day is its distance from the month's first cell: if the month starts in cell 3,
    // cell 2 gives -1 and is shaded as outside, cell 3 gives 0, the 1st. Days still to come get no
    // shading.
    for (int c = 0; c < 39; ++c) {
        const int d = c - first;
        if (d < 0 || d >= days) cell_frame(c, 0, 0, 0, COLOUR_OWN);
        else if (month < now_month || (month == now_month && d < now_day)) cell_frame(c, 0, 0, 0, 29);
    }
    unlock_shell_surface(SHELL_BACK);
}

void calendar_previous_month() {
    if (calendar_month == 0) return;
    --calendar_month;
    show_calendar_month(menu_calendar_quiet);
}

void calendar_next_month() {
    if (calendar_month >= 6) return;
    ++calendar_month;
    show_calendar_month(menu_calendar);
}

// The slot comes from the pressed mark through menu_choice. A closed slot isn't flipped, but the
// page is redrawn either way, which puts the hot node back to plain.
void toggle_game_choice() {
    const int g = menu_choice;
    if (g < GAME_SLOTS && !(season_record.game_choice_flags[g] & 2)) season_record.game_choice_flags[g] ^= 1;
    redraw_calendar();
}

void toggle_all_star_game_choice() { toggle_all_star(game_options.all_star_game_choice, 100); }
void toggle_all_star_derby_choice() { toggle_all_star(game_options.all_star_derby_choice, 98); }

// The majority is taken before the flags are written, so repeated presses swing the open games of
// the month between all simulate and all play.
void toggle_month_choices() {
    int from, to;
    month_slot_range(calendar_month, &from, &to);
    set_choices(from, to, majority_state(from, to), 0);
    redraw_calendar();
}

void toggle_season_choices() {
    const int to = season_slot_bound();
    set_choices(0, to, majority_state(0, to), 1);
    redraw_calendar();
}

// The box is cleared first, so a slot without an opponent leaves the node empty.
void draw_game_opponent(MenuNode* node, int slot, int16_t shade) {
    clear_node_box(node);
    uint32_t opponent;
    uint8_t home, no_game;
    get_schedule_entry(&opponent, &home, slot, &no_game);
    if (opponent == 127 || no_game || opponent >= CLUB_COUNT) return;
    uint16_t x, y;
    season_slot_cell(slot, &x, &y);
    draw_item_sprite(node, COLOUR_OWN, shade, SET_LOGOS, static_cast<int>(opponent) + 30, x + 39, y + 20, -1, -1, 0);
}

// Frame 7 marks a simulated game and 6 a played one; a closed slot takes colour 28. The all-star
// marks have no schedule entry, so they go to fixed July cells, 8 for the derby and 10 for the
// game.
void draw_game_mark(MenuNode* node, int slot, int16_t colour, int16_t shade) {
    if (slot >= 200) {
        const uint8_t flags =
            slot == ALL_STAR_DERBY_MARK ? game_options.all_star_derby_choice : game_options.all_star_game_choice;
        uint16_t x, y;
        calendar_cell_xy(slot == ALL_STAR_DERBY_MARK ? 8 : 10, &x, &y);
        const int16_t c = (flags & 2) ? 28 : node->state == NODE_HOT ? 122 : colour;
        place_item_sprite(node, c, SHADE_NONE, SET_CLDR, (flags & 1) ? 7 : 6, x + 66, y + 34);
        if (flags & 2) clear_node_box(node);
        return;
    }
    uint32_t opponent;
    uint8_t home, no_game;
    get_schedule_entry(&opponent, &home, slot, &no_game);
    // The slot bound has to be tested before game_choice_flags is indexed below.
    if (opponent == 127 || no_game || slot >= GAME_SLOTS) return clear_node_box(node);
    uint16_t x, y;
    season_slot_cell(slot, &x, &y);
    draw_item_sprite(node, COLOUR_OWN, SHADE_NONE, SET_CLDR, home ? 21 : 20, x + 52, y + 18, -1, -1, 0);
    const uint8_t flags = season_record.game_choice_flags[slot];
    place_item_sprite(node, (flags & 2) ? 28 : colour, shade, SET_CLDR, (flags & 1) ? 7 : 6, x + 66, y + 34);
    if (flags & 2) clear_node_box(node);
}
