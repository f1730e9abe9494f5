// The road from the season hub into a match and back, and the helpers it shares.
#pragma once
#include <cstdint>

extern uint32_t season_unsaved;  // the season changed since it was last saved

// The first club 0..27 whose season roster holds the player, 127 when none.
uint8_t team_of_player(uint16_t id);
// Day 99 of the 162-game season with the all-star game, played (mode 1) or simulated.
int is_all_star_game(int mode, int simulated);
// Music track 3 once the regular season is complete, else track 6.
void play_season_music();

// The match's next actions back to the season hub and to the practice screens.
void return_to_season_menu();
void return_to_batting_practice();
void return_to_pitching_practice();
void return_to_fielding_practice();
