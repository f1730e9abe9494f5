// Opening the game's data files: the one call every loader of the game goes through.
#pragma once
#include <cstdint>

#include "engine/platform/io.h"

// The open mode of every data file the game reads.
constexpr IoOpenMode GAME_FILE_READ = IOM_STANDARD | IOM_READ;

// IO_Open with the same arguments: a handle, or null.
IoHandle* open_game_file(const char* path, IoOpenMode mode);
