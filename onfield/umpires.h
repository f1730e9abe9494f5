// The umpires and the outfielders' role entries.
#pragma once

struct Actor;

// The update routine of the four umpires (roles 32..35).
void umpire_update(Actor* umpire);
