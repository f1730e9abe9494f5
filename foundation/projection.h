// Projection of world points to the screen: the 3D view of the drawn camera.
#pragma once
#include <cstdint>

// The view matrix from the drawn camera.
void camera_build_view_matrix();
// The drawn camera's field of view applied to the 3D view.
void camera_apply_projection();
// The screen point of a world point; the outputs stay as they are when the point
// cannot be projected.
void project_to_screen(int16_t x, int16_t y, int16_t z, int16_t* sx, int16_t* sy);
