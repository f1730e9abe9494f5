// Match-state queries and line-up helpers shared by on-field play, the overlays and the league.
#pragma once
#include <cstdint>

int match_in_play();
int inning_slot();
int16_t lineup_slot_of_position(int team, int position, int side);
int16_t lineup_player_at_position(int team, int position, int side);
