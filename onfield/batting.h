// Batting: the batter's choices at the plate.
#pragma once
#include <cstdint>

extern uint8_t batter_offered;  // the batter offered at the current pitch (swing or bunt)
