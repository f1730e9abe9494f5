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
