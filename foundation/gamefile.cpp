/*
 * Passes path and mode straight to IO_Open, keeping no state.
 */
#include "foundation/gamefile.h"

IoHandle* open_game_file(const char* path, IoOpenMode mode) { return IO_Open(path, mode); }
