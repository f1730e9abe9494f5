// Actor sprite animation: the world sizes of the roles and the sprite frame
// shown for an actor's animation state.
#pragma once
#include <cstdint>

struct Actor;

struct WorldSize {
    float w, h;  // inches
};

// By role code 1..44; entry 0 belongs to no role.
extern const WorldSize role_world_size[45];

// The render's world width and height := the role's world size.
void set_actor_world_size(Actor* actor);
