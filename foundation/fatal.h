// The fatal-error exit: the one way every run of the game ends.
#pragma once
#include <cstdint>

#include "sysapi/win_types.h"

// The game's copy of the host window, recorded by the display set-up; null until then.
extern HWND main_window;
// Set once INP_SetUp succeeded: only then does the shut-down close the game's input.
extern uint32_t input_ready;

// Frees the player names, shuts every module down, shows `text` in a stop box
// when `code` is not 0, destroys the window and ends the process with `code`.
// A call made while one is already running (from a message pumped during the
// shut-down, or a failure inside it) ends the process at once with its code.
[[noreturn]] void fatal_error(const char* text, int32_t code);

// Shuts the modules down in their fixed order; each accepts a module that was
// never set up. Called only by fatal_error.
void game_shutdown();
