/*
 * Declares the season hub and the save-first screen as item tables and supplies the actions behind
 * NEXT GAME and leaving the season. Build actions in a table prepare the screen, while the other
 * entries become items the user can choose. next_game_playable is the one rule behind both the
 * greying and the action of NEXT GAME, and season_unsaved decides which way out the user gets.
 */
#include "frontend/season_hub.h"

#include "foundation/options.h"
#include "frontend/calendar.h"
#include "frontend/item_draw.h"
#include "frontend/leaders_screen.h"
#include "frontend/main_menu.h"
#include "frontend/next_game.h"
#include "frontend/popups.h"
#include "frontend/record_screen.h"
#include "frontend/roster_book.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"
#include "league/season.h"
#include "league/season_days.h"

namespace {

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0, const char* text = nullptr) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, text, a, nullptr, nullptr, 0, 0, param};
}
constexpr MenuItemDecl button(const char* text, MenuAction a, MenuList next = nullptr, int16_t row = 148) {
    return MenuItemDecl{303, NODE_PLAIN, text, a, next, nullptr, 0, row, 0};
}
void season_music() { play_season_music(); }

// NEXT GAME has its own type, 334, by which the cursor start and grey_next_game find it; the other
// buttons share 303. grey_next_game searches the menu's nodes, so it must stay after that entry.
const MenuItemDecl hub_items[] = {
    action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    MenuItemDecl{334, NODE_PLAIN, "NEXT GAME", next_game_if_playable, nullptr, nullptr, 0, 148, GM_SEASON},
    action(start_spinning_logo),
    action(set_help_id, 1),
    button("CALENDAR", open_calendar),
    button("STANDINGS", open_standings),
    button("LEADERS", open_league_leaders),
    button("ROSTER", open_roster),
    button("RECORDS", open_records),
    button("SAVE", open_save_season),
    MenuItemDecl{331, NODE_PLAIN, nullptr, leave_season_hub, nullptr, nullptr, 0, 0, 0},
    action(set_cursor_start, 0, 334),
    action(draw_title_plaque, 8),
    action(season_music),
    action(grey_next_game),
    {},
};

const MenuItemDecl save_first_items[] = {
    action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    action(draw_title_plaque, 8),
    button("SAVE FIRST", save_season_first),
    button("JUST EXIT", abandon_season, nullptr, 224),
    MenuItemDecl{332, NODE_PLAIN, nullptr, show_current_menu, menu_season_hub, nullptr, 0, 0, 0},
    action(set_cursor_start, 0, 303),
    action(start_spinning_logo),
    {},
};

}  // namespace

const MenuItemDecl* const menu_season_hub[] = {hub_items, nullptr};
const MenuItemDecl* const menu_save_first[] = {save_first_items, nullptr};

bool next_game_playable() {
    if (season_record.playoff_bracket.season_over) return false;
    // A slot at or past GAME_SLOTS has no choice flag and counts as playable; testing it first
    // keeps the index inside the array.
    const uint8_t slot = next_game_slot(game_options.team1);
    return slot >= GAME_SLOTS || season_record.game_choice_flags[slot] != 1;
}

void grey_next_game() {
    if (next_game_playable()) return;
    for (MenuNode* n = menu_nodes.head; n; n = n->next)
        if (n->decl->type == 334) n->state = NODE_RESTING;
}

void next_game_if_playable() {
    // The rule is tested again here, so the action does not rely on the greying alone.
    if (next_game_playable()) queue_next_game();
}

void abandon_season() {
    // The menu is set before the call, which resets the season and opens the next screen.
    current_menu = menu_season_length;
    reset_season_and_open_next();
}

void leave_season_hub() {
    if (season_unsaved)
        show_menu(menu_save_first, 1, 1);
    else
        abandon_season();
}

void save_season_first() {
    season_unsaved = 0;
    open_save_season();
}
