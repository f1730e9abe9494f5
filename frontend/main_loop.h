// The game's main function and the step timer of its start-up.
#pragma once
#include <cstdint>

// Never returns: every run ends in fatal_error.
[[noreturn]] void shell_main();

// The step's start := the system tick count.
void start_step_timer();
// Formats the milliseconds since the step's start with the label (a text
// nothing shows) and restarts the timer.
void report_step_time(const char* label);
// The text of the last report.
const char* last_step_report();
