// The match's wind: chosen by the park when the wind panel first shows, the
// arrow's sector relative to the camera, and the per-tick vector the ball's
// flight reads.
#pragma once
#include <cstdint>

struct FixedPair {  // 8.8
    int16_t whole;
    uint16_t fraction;
};

extern int16_t wind_speed;      // 0 without wind
extern int16_t wind_direction;  // whole degrees, 0..359
extern FixedPair wind_vector[2];  // x and z per tick

// Parks whose roof keeps the wind out.
bool park_is_domed(int park);
// A new wind for the park from four draws of rand16; false (and no wind) with
// the WIND option off or under a roof, with nothing drawn.
bool choose_wind(int park);
// The arrow of a wind at this angle to the camera's heading (0..359): 16
// sectors of 22 degrees, sector 0 straight away from the camera.
int wind_sector(int relative_angle);
// wind_vector := the speed along the direction, divided by 5.
void set_wind_vector();

// The gico frame and flips (BLIT_MIRROR_*) of a sector's arrow.
struct WindArrow {
    uint8_t frame;
    uint8_t flips;
};
WindArrow wind_arrow(int sector);
