// Match-state queries and line-up helpers shared by on-field play, the overlays and the league.
#pragma once
#include <cstdint>

int match_in_play();
int inning_slot();
int16_t lineup_slot_of_position(int team, int position, int side);
int16_t lineup_player_at_position(int team, int position, int side);

// 1 when side 0 (the first club of the options) bats now: in the top half when it
// bats first, else in the bottom half; in network games always in the bottom half.
uint32_t side0_batting();

// game_mode 4 (derby) or 5, 6, 7 (the practices).
bool is_derby_or_practice();

// A dugout's spot pair: `which` 1 gives (860, -700) in the bottom half and
// (-700, 860) in the top; `which` 0 the opposite.
void dugout_x_pair_by_half(uint8_t which, int16_t* a, int16_t* b);
