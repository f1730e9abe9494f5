// The ball-follow camera: the play camera that follows the ball or its holder.
#pragma once
#include <cstdint>

#include "onfield/camera.h"

// Aims the play camera at the ball (or its holder) and moves it.
void follow_play_camera(uint32_t from_rest);

// The follow camera's director (SMOOTH camera), run by the ball every frame.
void follow_director();
void follow_start();
void follow_continue();
// The two follow views: start 1 moves the camera, 0 places it.
void home_plate_view(uint32_t start);
void fielder_view(uint32_t start);
// 1 when the ground point is in view of a camera at the pitch, yaw and field of view.
bool ground_point_in_view(const CameraView& camera, int16_t x, int16_t z, int16_t pitch, int16_t yaw, int16_t fov);
// The catch marker is off the screen this frame, and its bearing from the look point.
extern int32_t marker_offscreen;
extern int16_t marker_bearing;
