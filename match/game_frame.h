// The game frame's simulation step: how far the coming actor pass advances play.
#pragma once
#include <cstdint>

// This frame's step and the frame before's, each whole ticks and 1/256 fractions.
struct PhysicsStep {
    int16_t ticks;
    uint16_t fraction;
    int16_t prev_ticks;
    uint16_t prev_fraction;
};
extern PhysicsStep physics_step;

// Both steps := 1.0.
void reset_sim_steps();

// The whole ticks of this frame: the integer part of this step plus the
// previous step's fraction. Countdowns of play run on it.
int16_t frame_ticks();

// Draws match frames while a camera move runs, at least one; nothing moves
// but the camera.
void camera_move_render_loop();
