// The released pitch: what the release of a pitch leaves for the catcher, the
// batter, the zone tests and the commentary until the next release.
#pragma once
#include <cstdint>

struct ReleasedPitch {
    uint16_t type;  // 1 FASTBALL .. 9 KNUCKLE
    int16_t target_x, target_y, target_z;  // where it crosses the plate, after the location error
    uint8_t mph;     // the speed in miles per hour
    uint32_t speed;  // inches per tick
};
extern ReleasedPitch released_pitch;

struct Actor;

// The pitcher's drawing pass for the current view.
void pitcher_render_kind(Actor* pitcher);
