// Until the screens are built, each match action records its call and ends
// the chain of next actions; the main menu's buttons lead nowhere yet, the
// derby ends after its first round, and the item families of later screens
// leave their items without a box and draw nothing. The screens still to come
// open nothing.
#include "frontend/frontend_seams.h"

#include "frontend/attract.h"
#include "frontend/calendar.h"
#include "frontend/credits.h"
#include "frontend/derby.h"
#include "frontend/item_draw.h"
#include "frontend/leaders_screen.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/overlay_items.h"
#include "frontend/park_chooser.h"
#include "frontend/record_screen.h"
#include "frontend/roster_book.h"
#include "frontend/roster_items.h"
#include "frontend/season_items.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"

const char* last_front_end_action;
uint32_t front_end_action_calls;

namespace {

void record(const char* name) {
    last_front_end_action = name;
    ++front_end_action_calls;
    next_action = nullptr;
}

}  // namespace

void return_to_season_menu() { record("return_to_season_menu"); }
void return_to_main_menu() { record("return_to_main_menu"); }
void return_to_main_menu_after_quit() { record("return_to_main_menu_after_quit"); }
void return_to_batting_practice() { record("return_to_batting_practice"); }
void return_to_pitching_practice() { record("return_to_pitching_practice"); }
void return_to_fielding_practice() { record("return_to_fielding_practice"); }

void start_play_ball() {}
void open_exhibition_menu() {}
void open_options_menu() {}
void open_derby_menu(int) {}
void check_schedule() {}

void draw_overlay_item(const ItemDraw& d) { clear_node_box(d.node); }

void open_calendar() {}
void open_standings() {}
void open_league_leaders() {}
void open_credits() {}

