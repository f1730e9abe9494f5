// The catcher, the mitt and the infielders' role entries, and the culling of
// player sprites too near the camera.
#pragma once

struct Actor;

// 0 in fielding practice; 1 while the catcher waits for a pitch or one is in flight.
int catcher_has_pitch();
// Hides a player sprite too close to the camera, shows it otherwise.
void cull_actor_near_camera(Actor* actor);
