// Preferences and the front end's per-screen choices.
#pragma once
#include <cstdint>

extern uint8_t menu_player;  // 1 or 2: the player for whom a screen or pause menu runs
extern uint8_t roster_side;  // 0 or 1: the side whose roster and line-up the line-up screens show
