// The count: balls, strikes and outs of the half inning, and the hit batsman.
#pragma once
#include <cstdint>

extern uint8_t outs;
extern uint8_t hit_by_pitch;   // the batter was hit by the pitch; cleared at the next release
