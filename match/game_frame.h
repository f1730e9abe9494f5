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

// Whole simulation ticks since the match started; the frame step adds its ticks.
extern uint32_t match_ticks;

// Both steps := 1.0.
void reset_sim_steps();

// The whole ticks of this frame: the integer part of this step plus the
// previous step's fraction. Countdowns of play run on it.
int16_t frame_ticks();

// The machine's part in a network game: 1 created it, 2 joined; 0 outside one.
extern uint8_t net_role;

// The step of the next frame from this frame's milliseconds: 1.0 up to 34 ms,
// else elapsed / 34 in 8.8 truncated, 7.0 from a whole 7 on. The previous
// step is kept; while a tape plays the tape gives the step.
void set_sim_step(int32_t elapsed_ms);

// One frame of a running match: inputs, the actor pass, drawing, the leave
// and pause buttons, the frame wait and the next step. Non-zero ends the
// running match loop: 1 the network peer quit, else quit_match.
uint8_t game_frame();

// Draws the stadium when it must be, the sprites and the overlays, and
// presents. Always 0.
int render_frame_with_overlays();

// Draws match frames while a camera move runs, at least one; nothing moves
// but the camera.
void camera_move_render_loop();
