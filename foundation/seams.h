// Calls into modules of the game that are not built yet, with the least body
// that lets their callers run; each module replaces its own.
#pragma once
#include <cstdint>

// The options screen marks its options changed (front end).
void options_set_changed();

// Screen transitions (front end): the labels' zoom state, 9 normal, and the
// frames of the zoom done; a run ends any transition at once.
extern uint8_t zoom_mode;
extern uint8_t zoom_step;
int32_t run_transition(int32_t fade_on, int32_t fade_mode, int32_t zoom_on, int32_t zoom, int32_t a, int32_t b);
// The title plaque's backdrop (front end).
void init_plaque_backdrop();
void free_plaque_backdrop();
