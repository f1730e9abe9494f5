// The roster screens and the manager's book.
#pragma once
#include <cstdint>

// 1 with the line-up entry 0..9 holding the player (low 10 bits compared), else 0 and -1.
int find_lineup_slot(int team, uint16_t id, int32_t* entry, int side);

// Puts the player of a roster slot (-1: nothing happens) into a line-up entry
// of roster_side's line-up. The player he replaces loses his line-up mark, or
// with `keep` (the pause menu's changes) only his warm-up mark. The entry keeps
// its fielding slot.
void place_in_lineup(int team, int roster_slot, int entry, int keep);

// The roster screens of the season hub.
void open_roster();
// The manager's book before an exhibition; its DONE queues the match.
void open_pre_match_book();
