// Fielder actions: starting an actor's animation, who stands on a base, and the
// batter's walk to the dugout.
#pragma once
#include <cstdint>

struct Actor;

// Starts the animation in the actor's sequence (a running one is left alone
// without restart), applies its opcode for the actor's facing and takes the
// position snapshot.
void start_actor_sequence(uint8_t animation, Actor* actor, uint8_t restart);
// 1 and the first runner slot's actor on the field whose base code / 2 is the
// base (into *out when given); 0 when none.
int runner_at_base(int base, Actor** out);
// The batter walking to the dugout after he is out.
void batter_walk_off_step(Actor* batter);
