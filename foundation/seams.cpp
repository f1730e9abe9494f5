// Least bodies of calls into modules not built yet.
#include "foundation/seams.h"

void options_set_changed() {}  // no options screen yet

