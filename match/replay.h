// The instant replay.
#pragma once

// One step of the replay; the last step of every actor pass.
void replay_step();

// The replay buffer: allocated (and reset) at a match's 3D set-up, freed at its end.
void alloc_user_demo();
void free_user_demo();
void reset_user_demo();
