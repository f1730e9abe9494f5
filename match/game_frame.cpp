#include "match/game_frame.h"

#include "foundation/intmath.h"

PhysicsStep physics_step = {1, 0, 1, 0};
uint32_t match_ticks;

void reset_sim_steps() { physics_step = {1, 0, 1, 0}; }

int16_t frame_ticks() {
    int16_t whole;
    uint16_t fraction;
    fix_add(physics_step.ticks, physics_step.fraction, 0, physics_step.prev_fraction, &whole, &fraction);
    return whole;
}
