/*
 * Declares the main menu, the season menus and the quit screen as static item tables, with many of
 * the actions behind their buttons and the conversion of season days to dates. Activating an item
 * copies its declaration's fields into menu_value, menu_choice and current_menu before the action
 * is called, so the actions take no arguments and read those globals. Screen changes shrink the
 * old labels, arm the zoom-in and rebuild the nodes, while select_option_choice and toggle_option
 * change a bound byte and redraw.
 */
#include "frontend/main_menu.h"

#include <algorithm>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "frontend/item_draw.h"
#include "frontend/main_loop.h"
#include "frontend/next_game.h"
#include "frontend/options_menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/practice.h"
#include "frontend/season_hub.h"
#include "frontend/season_slots.h"
#include "frontend/team_picker.h"
#include "frontend/transitions.h"
#include "league/schedule.h"
#include "league/season.h"

// The weekdays follow from the lengths, so the two columns must change together: April starts on 2
// and has 30 days, (2 + 30) % 7 = 4 for May, and (4 + 31) % 7 = 0 for June.
const SeasonMonth month_table[SEASON_MONTHS] = {
    {"April", "Apr.", 0, 2, 30},  {"May", "May", 1, 4, 31},        {"June", "June", 2, 0, 30},
    {"July", "July", 3, 2, 31},   {"August", "Aug.", 4, 5, 31},    {"September", "Sept.", 5, 1, 30},
    {"October", "Oct.", 6, 3, 31},
};

// The buffers must not overlap, as std::swap_ranges requires.
void swap_bytes(void* a, void* b, size_t n) {
    std::swap_ranges(static_cast<uint8_t*>(a), static_cast<uint8_t*>(a) + n, static_cast<uint8_t*>(b));
}

const char* month_short_name(int month) {
    return month >= 0 && month < SEASON_MONTHS ? month_table[month].short_name : "";
}
int month_length(int month) { return month >= 0 && month < SEASON_MONTHS ? month_table[month].days : 0; }

// The index stays at 6 or below, so a day past the last start counts as October, however large. A
// day equal to a month's start gives that month and day 0.
void season_day_to_date(uint16_t day, uint16_t* day_of_month, uint16_t* month) {
    uint16_t m = 0;
    while (m + 1 < SEASON_MONTHS && month_start_days[m + 1] <= day) ++m;
    *month = m;
    *day_of_month = static_cast<uint16_t>(day - month_start_days[m]);
}

// A team1 of 28 or more reads team 0's row, and a game past the end gives the last date: with a
// length of 13, game 20 reads entry 12.
void team_game_date(uint16_t game, uint16_t* month, uint16_t* day_of_month) {
    const int length = season_length_of(game_options.season_length);
    const int team = game_options.team1 < 28 ? game_options.team1 : 0;
    const ScheduleEntry* row = schedule_row(game_options.season_length, team);
    // The outputs swap places: this function takes the month first, season_day_to_date the day of
    // the month.
    season_day_to_date(row[game < length ? game : length - 1].day, day_of_month, month);
}

uint8_t* team_picker_target;

namespace {

// The 148 is only a starting baseline: layout_menu overwrites it for stacked buttons such as types
// 9 and 303.
constexpr MenuItemDecl button(uint16_t type, uint16_t state, const char* text, MenuAction a, MenuList next = nullptr) {
    return MenuItemDecl{type, state, text, a, next, nullptr, 0, 148, 0};
}

const MenuItemDecl main_items[] = {
    build_action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    build_action(set_help_id, 0),
    build_action(draw_title_plaque, 7),
    build_action(play_decl_music, 2),
    button(9, NODE_PLAIN, "PLAY BALL", start_play_ball),
    button(303, NODE_RESTING, "EXHIBITION", open_exhibition_menu),
    button(303, NODE_RESTING, "SEASON", open_season_menu, menu_season),
    button(303, NODE_RESTING, "TATER", open_derby_from_main_menu),
    button(303, NODE_RESTING, "PRACTICE", open_practice_menu, menu_practice),
    button(303, NODE_RESTING, "NETWORK", choose_network_team),
    button(303, NODE_PLAIN, "OPTIONS", open_options_menu, menu_options),
    button(303, NODE_PLAIN, "QUIT", open_next_menu, menu_quit_screen),
    build_action(start_spinning_logo),
    build_action(set_cursor_start, 0, 9),
    {},
};

const MenuItemDecl season_items[] = {
    build_action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    build_action(set_help_id, 1),
    build_action(draw_title_plaque, 8),
    build_action(play_season_music),
    button(303, NODE_PLAIN, "NEW SEASON", new_season),
    button(303, NODE_PLAIN, "LOAD SEASON", open_load_season),
    button(332, NODE_PLAIN, nullptr, back_to_main_menu_zoomed),
    build_action(set_cursor_start, 0, 303),
    {},
};

// The stored value is a code, not a count: 52 GAMES stores 2, and season_length_of turns the code
// into a number of games.
constexpr MenuItemDecl length_choice(const char* text, uint8_t value) {
    return MenuItemDecl{303, NODE_CHOICE, text, choose_season_length, nullptr, &game_options.season_length, 0, 148,
                        value};
}

const MenuItemDecl season_length_items[] = {
    build_action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    build_action(set_help_id, 1),
    build_action(draw_title_plaque, 8),
    build_action(play_season_music),
    length_choice("162 GAMES", 4),
    length_choice("52 GAMES", 2),
    length_choice("13 GAMES", 1),
    button(332, NODE_PLAIN, nullptr, choose_season_team),
    build_action(start_spinning_logo),
    build_action(set_cursor_start, 0, 303),
    {},
};

// YES is bound to menu_quit itself with the value 1, so the ordinary choice action ends both
// run_menu and the main loop.
const MenuItemDecl quit_items[] = {
    build_action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    build_action(set_help_id, 0),
    build_action(draw_title_plaque, 10),
    MenuItemDecl{303, NODE_CHOICE, "YES", select_option_choice, nullptr, &menu_quit, 0, 148, 1},
    button(303, NODE_PLAIN, "NO", back_to_main_menu_zoomed),
    button(332, NODE_PLAIN, nullptr, back_to_main_menu_zoomed),
    build_action(set_cursor_start, 0, 303),
    {},
};

}  // namespace

const MenuItemDecl* const menu_main[] = {main_items, nullptr};
const MenuItemDecl* const menu_quit_screen[] = {quit_items, nullptr};
const MenuItemDecl* const menu_season[] = {season_items, nullptr};
const MenuItemDecl* const menu_season_length[] = {season_length_items, nullptr};

void open_derby_from_main_menu() { open_derby_menu(0); }

// The zoom-out runs while the old labels are still on show, and the zoom-in is armed before
// show_menu_items draws the new ones.
void open_list_on_main_background(MenuList list) {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    show_bkgnd_pcx("pix\\qkmow.pcx", 0);
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    show_menu_items(list);
}

void open_current_on_main_background() { open_list_on_main_background(current_menu); }

void back_with_main_background() {
    label_zoom_swap();
    show_bkgnd_pcx("pix\\qkmow.pcx", 0);
    show_current_menu();
}

void back_to_main_menu_with_background() {
    show_bkgnd_pcx("pix\\qkmow.pcx", 0);
    back_to_main_menu();
}

void reset_season_and_open_next() {
    Init_Stats_For_Season();
    open_next_menu();
}

void leave_team_choice() {
    free_team_descriptions();
    open_current_on_main_background();
}

void open_season_menu() {
    // 28 and 29 lie outside the range 0 to 27 for which team_game_date reads a team's own
    // schedule.
    if (game_options.team1 == 28 || game_options.team1 == 29) game_options.team1 = 1;
    open_next_menu();
}

void open_practice_menu() { open_next_menu(); }

void new_season() { choose_season_team(); }

// The length is stored first, so setup_new_season runs with season_length already changed.
void choose_season_length() {
    select_option_choice();
    setup_new_season();
    show_menu(menu_season_hub, 1, 1);
}

// With season_length at 4, picking 52 GAMES arrives with menu_choice 2. The search finds the 162
// GAMES node, whose param is the old 4; it is drawn once before the byte changes and once after,
// so that it no longer shows as chosen.
void select_option_choice() {
    if (!menu_value) return;
    MenuNode* current = nullptr;
    for (MenuNode* n = menu_nodes.head; n; n = n->next)
        if (n->state == NODE_CHOICE && n->decl->bound == menu_value && n->decl->param == *menu_value &&
            n->decl->param != menu_choice) {
            current = n;
            break;
        }
    // No node to redraw: the same choice was picked again, or the old value belongs to no item on
    // this screen. While positioning, the redraw is skipped as well.
    if (!current || program_state == PS_POSITIONING) {
        *menu_value = menu_choice;
        return;
    }
    draw_menu_item(current, 1);
    *menu_value = menu_choice;
    draw_menu_item(current, -1);
}

// Any non-zero value flips to 0, so a byte holding 2 is 1 after two toggles. The final menu_redraw
// also runs the frame tasks.
void toggle_option() {
    if (hot_node) draw_menu_item(hot_node, 1);
    if (menu_value) *menu_value = *menu_value == 0 ? 1 : 0;
    menu_redraw(menu_nodes.head);
}
