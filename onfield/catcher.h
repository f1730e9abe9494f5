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

// The role entries of the catcher (role 1) and the infielders (roles 3-6).
void catcher_update(Actor* catcher);
void infielder_update(Actor* infielder);
void first_base_update(Actor* infielder);
void second_base_update(Actor* infielder);
void third_base_update(Actor* infielder);
void shortstop_update(Actor* infielder);

// The catcher holds the pitch (action 208) for 7 ticks, then receives it.
void catcher_holds_pitch();
// The catcher takes the pitch: the call, ball four or a hit batsman, the return.
void catcher_receives_pitch();
// 1 when a runner steals and the catcher throws instead of returning the ball.
int catcher_throw_on_steal();
// 1 when a runner steals home while the user fields: the camera follows him.
int frame_steal_of_home();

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
