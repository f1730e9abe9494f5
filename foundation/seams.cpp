// Least bodies of calls into modules not built yet.
#include "foundation/seams.h"

void replay_note_sfx(int32_t) {}  // no replay yet
void options_set_changed() {}  // no options screen yet

