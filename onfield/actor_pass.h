// The actor pass: once a frame every actor's update routine, then the steps
// that the frame's events set off, the play flow, the players' scaling and the
// replay.
#pragma once
#include <cstdint>

struct Actor;

// Ticks after contact before each fielder (by role 1..9, index role - 1) reacts.
extern const int32_t fielder_reaction_delay[9];
// Ticks since the ball was put in play.
extern int16_t ticks_since_contact;

// A run that crossed the plate and waits to be counted (event 166).
struct PendingRun {
    uint16_t player;
    int16_t charged;   // the player charged with the run
    uint8_t unearned;
};
extern PendingRun pending_run;

void update_actors();
// An actor whose frame is not loaded stands facing the play.
void check_actor_frame(Actor* actor);
