// Projection of world points to the screen: the 3D view of the drawn camera.
#pragma once

// The view matrix from the drawn camera.
void camera_build_view_matrix();
// The drawn camera's field of view applied to the 3D view.
void camera_apply_projection();
