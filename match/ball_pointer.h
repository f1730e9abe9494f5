// The ball pointer: beside the ball holder, towards where the ball comes down
// while the catch marker is off the screen.
#pragma once
#include <cstdint>

// The pointer's distance from the holder for its sub-state: 108, 144, 180, 144.
int16_t ball_pointer_radius(uint16_t sub_state);
