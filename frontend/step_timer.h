// The step timer of the start-up and the match set-up: each step's
// milliseconds formatted with its name into a text nothing shows.
#pragma once

// The step's start := the system tick count.
void start_step_timer();
// Formats "MS taken <ms>  @ <label>" and restarts the timer.
void report_step_time(const char* label);
// The text of the last report.
const char* last_step_report();
