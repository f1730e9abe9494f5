// The fielders' shared state machine: one frame of a fielder by his action
// (chasing, catching, holding, throwing, tagging, recovering a bobble, running
// to his spot), and the outfielders' role entries.
#pragma once

struct Actor;

// One frame of the fielder; actions it does not know do nothing.
void fielder_update(Actor* fielder);

// The outfielders' role entries (roles 7-9): to the alignment spot on event 95,
// deciding with the ball in action 69, else the shared machine.
void outfielder_update(Actor* outfielder);
void center_field_update(Actor* outfielder);
void left_field_update(Actor* outfielder);
