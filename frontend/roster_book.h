// The roster screens and the manager's book.
#pragma once
#include <cstdint>

// 1 with the line-up entry 0..9 holding the player (low 10 bits compared), else 0 and -1.
int find_lineup_slot(int team, uint16_t id, int32_t* entry, int side);
