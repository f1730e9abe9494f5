// Until the screens are built, each match action records its call and ends
// the chain of next actions; the menus have nothing to clear and the derby
// ends after its first round.
#include "frontend/frontend_seams.h"

#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"

const char* last_front_end_action;
uint32_t front_end_action_calls;

namespace {

void record(const char* name) {
    last_front_end_action = name;
    ++front_end_action_calls;
    next_action = nullptr;
}

}  // namespace

void menu_clear_all() {}

void return_to_season_menu() { record("return_to_season_menu"); }
void return_to_main_menu() { record("return_to_main_menu"); }
void return_to_main_menu_after_quit() { record("return_to_main_menu_after_quit"); }
void return_to_batting_practice() { record("return_to_batting_practice"); }
void return_to_pitching_practice() { record("return_to_pitching_practice"); }
void return_to_fielding_practice() { record("return_to_fielding_practice"); }
void show_derby_results() { record("show_derby_results"); }
int run_derby_round() { return 1; }

