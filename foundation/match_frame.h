// The match frame: the end of a frame with the saved stadium background
// restored or the stadium drawn again, the actors' sprites and the present;
// the 3D scene of a match brought up and closed.
#pragma once
#include <cstdint>

// Closes one frame of a match; with_actors draws the actors' sprites.
void end_frame(bool with_actors);
// Draws the stadium again when the frame asks for it, and saves it when the
// camera setting says.
void redraw_background();

// A match's 3D scene at a camera view (inches, degrees and 1/256 fractions).
void init_3d(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw, int16_t yaw_frac,
             int16_t roll, int16_t roll_frac, int16_t fov);
void close_3d_scene();

// The screen row 0..400 of the drawn camera's horizon.
int32_t horizon_row();
