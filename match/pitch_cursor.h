// The pitch target cursor: where a human pitcher aims, on the zone's plane
// (x = -z through the plate), and the nudges of the pitch while he winds up.
#pragma once
#include <cstdint>

// 0 aiming, 1 just set up, 2 waiting for a press, 3 the press held, 4 done.
extern int32_t pitch_cursor_state;
// The cursor's x, y, z when the pitch button was first pressed for this pitch.
struct AimPoint {
    int16_t x, y, z;
};
extern AimPoint pitch_aim_point;
// The farthest the target is nudged from the aim point on each axis.
constexpr int16_t PITCH_NUDGE_LIMIT = 7;
