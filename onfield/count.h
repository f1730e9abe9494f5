// The count: balls, strikes and outs of the half inning, and the hit batsman.
#pragma once
#include <cstdint>

extern uint8_t outs;
extern uint8_t hit_by_pitch;   // the batter was hit by the pitch; cleared at the next release

// The current batter's strike zone, in inches above the ground.
struct StrikeZone {
    int32_t centre, half;
    int32_t bottom, top;  // centre - half, centre + half
    int32_t width;        // 18
};
extern StrikeZone strike_zone;
