// The option blocks.
#include "foundation/options.h"

PrefsHead prefs_head;
GameOptions game_options;
