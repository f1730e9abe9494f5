// The instant replay.
#pragma once

// One step of the replay; the last step of every actor pass.
void replay_step();
