// Saved season and exhibition games.
#pragma once
#include <cstdint>

// Reads a saved game of the mode back, actors and display included.
void restore_saved_game(uint8_t mode, const char* name);
