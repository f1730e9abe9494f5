// The pitch meter: the human pitcher's power and accuracy readings and the
// location error they give a pitch.
#pragma once
#include <cstdint>

// The power reading above 75, else 0.
int16_t pitch_power_overshoot();
// Moves a human pitcher's target on the plate plane by the location error.
void apply_pitch_location_error(int16_t* x, int16_t* y, int16_t* z);
