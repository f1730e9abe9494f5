// Demonstration tapes.
#pragma once
#include <cstdint>

// Opens the tape of the name for playback (mode 1). Without memory for the
// buffer nothing opens and tape_state becomes 4 (ended).
void open_tape(const char* name, uint8_t mode);
// The per-frame step while a tape plays or was interrupted.
void tape_frame();
// Ends the tape: state 1 becomes 4, the file closes and the buffer is freed.
void close_tape();
