// The catcher, the mitt and the infielders' role entries: the catcher's
// receiving, calls, returns and steal throws, the mitt drawn over him in the
// pitching view, and the culling of player sprites too near the camera.
#pragma once
#include <cstdint>

struct Actor;

// Set when the catcher has held the pitch for its ticks; the pitch flow reads it.
extern uint8_t pitch_received;

// 0 in fielding practice; 1 while the catcher waits for a pitch or one is in flight.
int catcher_has_pitch();
// Hides a player sprite too close to the camera, shows it otherwise.
void cull_actor_near_camera(Actor* actor);

// The update routine of the mitt (role 36).
void catcher_mitt_update(Actor* mitt);
// The mitt frame 0..8 for where the ball is seen, by height and side.
int mitt_frame_offset();
void catcher_crouch_pose();
void catcher_start_return(Actor* catcher);
// The release of the return throw to the pitcher.
void catcher_return_throw(Actor* catcher);
// The camera after ball four or a hit batsman.
void frame_after_walk();
