// Preferences and the front end's per-screen choices.
#pragma once
#include <cstdint>

extern uint8_t roster_side;  // 0 or 1: the side whose roster and line-up the line-up screens show
