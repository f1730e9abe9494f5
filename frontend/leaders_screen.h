// The league leaders screen's statistic columns: the sortable value of a player's or
// a club's column and its two selectors (the rest of the screen comes with the front end).
#pragma once
#include <cstdint>

extern uint8_t leaders_batting;  // 1 batting columns, 0 pitching columns
extern uint8_t leaders_filter;   // 0..2 players, 3..5 clubs, 6 + k the players of club k

// Batting: 0 BA, 1 AB, 2 H, 3 R, 4 HR, 5 RBI, 6 2B, 7 3B, 8 BB, 9 SB, 10 SLG, 11 OBP.
// Pitching: 0 the earned-run key, 1 G, 2 IP (outs), 3 H, 4 R, 5 ER, 6 W, 7 L, 8 S,
// 9 SHO, 10 K, 11 BB. Under the player filters 0..2 the averages and the earned-run
// key are negated for a player below the qualifying line.
int32_t stat_value(uint16_t id, int column);

// The league leaders screen.
void open_league_leaders();
