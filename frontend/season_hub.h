// The season hub, from which each game of a season starts, and the screen
// that offers a save before an unsaved season is left.
#pragma once

#include "frontend/menu.h"

extern const MenuItemDecl* const menu_season_hub[];
extern const MenuItemDecl* const menu_save_first[];

// The hub's back: through SAVE FIRST while the season has unsaved changes,
// else the season is left (statistics reset, the season-length screen).
void leave_season_hub();
// Leaves the season at once.
void abandon_season();
// SAVE FIRST: the save slots, the changes counted as saved.
void save_season_first();
// The user's next game is his to play: the season goes on and its slot is not
// left to the simulation.
bool next_game_playable();
// NEXT GAME greys, and does nothing, while the next game is not the user's to play.
void grey_next_game();
void next_game_if_playable();
