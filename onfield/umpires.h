// The umpires: their posts, their turns to the play and their call signals.
#pragma once

struct Actor;

// Umpire actions: taking the post, standing, signalling.
constexpr unsigned UMPIRE_TAKE_POST = 82, UMPIRE_STANDING = 176, UMPIRE_SIGNALLING = 177;

// The update routine of the four umpires (roles 32..35).
void umpire_update(Actor* umpire);
// Starts the call signal that this frame's events ask of the umpire, if any.
void umpire_pick_call(Actor* umpire);
