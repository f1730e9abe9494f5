// Interception and catchability: distances on the ground.
#pragma once
#include <cstdint>

// The truncated square root of dx² + dz² (the squares summed in 64 bits).
int32_t distance_2d(int16_t dx, int16_t dz);
