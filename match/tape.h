// Demonstration tapes.
#pragma once
#include <cstdint>

// Opens the tape of the name for playback (mode 1).
void open_tape(const char* name, uint8_t mode);
// The per-frame step while a tape plays or was interrupted.
void tape_frame();
