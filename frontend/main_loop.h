// The game's main function.
#pragma once
#include <cstdint>

// Never returns: every run ends in fatal_error.
[[noreturn]] void shell_main();


// The next front-end action: the main loop calls it while it is set, and each
// action clears it or sets the next. Null for none.
using NextAction = void (*)();
extern NextAction next_action;
