#include "match/replay.h"

void replay_step() {}  // the replay comes with the pause and replay
