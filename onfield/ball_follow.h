// The ball-follow camera: the play camera that follows the ball or its holder.
#pragma once
#include <cstdint>

// Aims the play camera at the ball (or its holder) and moves it.
void follow_play_camera(uint32_t from_rest);

// The follow camera's director (SMOOTH camera), run by the ball every frame.
void follow_director();
