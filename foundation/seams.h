// Calls into modules of the game that are not built yet, with the least body
// that lets their callers run; each module replaces its own.
#pragma once
#include <cstdint>

// The instant replay notes an effect to repeat it (match).
void replay_note_sfx(int32_t id);
// The options screen marks its options changed (front end).
void options_set_changed();

