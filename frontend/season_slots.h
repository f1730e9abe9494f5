// The season save and load slot screens and the new-season reset.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// A new season's statistics, rosters and schedule state.
void reset_season_stats();
// Begins a new season for the user: every game his to play, the play-off bracket and
// its flags afresh, his next opponent, the ballot and the season leaders reset.
void setup_new_season();

// Back to the main menu with its labels growing (game mode 0, player one);
// the zoomed form first shrinks the labels of the screen left.
void back_to_main_menu();
void back_to_main_menu_zoomed();

// The save slots of the season hub and the load slots of the season menu.
void open_save_season();
void open_load_season();

// 1 while the slot screen saves, 0 while it loads.
extern uint32_t slot_screen_saving;

// The slot screen of a list: the four slot items of the first type (43 seasons,
// 47 exhibitions) with the action; the slot number reaches it in menu_choice.
void open_slot_screen(MenuList list, uint16_t first_type, MenuAction action);
void build_slot_screen();
void slot_screen_back();

struct ItemDraw;
// A save slot (types 43-50): its clubs' logos, the date and the record, or an
// empty frame that the load screen leaves unreachable.
void draw_save_slot_item(const ItemDraw& d);
