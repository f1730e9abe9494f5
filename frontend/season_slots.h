// The season save and load slot screens and the new-season reset.
#pragma once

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
