// Projection of world points to the screen: the 3D view of the drawn camera,
// single points for ground marks, and the sprite projector through which
// every actor sprite gets its screen rectangle and depth.
#pragma once
#include <cstdint>

#include "engine/math/vecmath.h"

struct K3dView;
struct ActorRender;

// The drawn camera (the second with the SMOOTH setting, else the main) in
// inches and degrees with their fractions.
struct CameraPose {
    float x, y, z;
    float pitch, yaw, roll, fov;
};
CameraPose active_camera_pose();

// A snapshot of the view taken after each stadium draw.
struct Projector {
    K3dView* view;
    Matrix4 camera;
    int32_t half_width, half_height;
    float centre_x, centre_y;
};
extern Projector sprite_projector;
extern Matrix4 view_matrix;

// The view matrix from the drawn camera, set on the game view; the background
// is drawn again.
void camera_build_view_matrix();
// The drawn camera's field of view applied to the game view.
void camera_apply_projection();
void set_view_perspective(float near_plane, float far_plane, float fov_degrees);

// A world point on the screen, truncated toward zero and held to the i16
// range. The outputs are written unless the point lies in the camera plane;
// true only when the point is in front of the camera.
bool project_to_screen(int16_t x, int16_t y, int16_t z, int16_t* sx, int16_t* sy);

void projector_update(K3dView* view);
// The sprite's screen rectangle and depth from the projector; 1 when it is in
// view (depth 0 up to 1), also stored in the record.
int project_sprite(ActorRender* render);

// A screen coordinate as an integer: truncated toward zero, held to the i16 range.
int32_t screen_coordinate(float v);
