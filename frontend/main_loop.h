// The game's main function.
#pragma once
#include <cstdint>

// Never returns: every run ends in fatal_error.
[[noreturn]] void shell_main();

