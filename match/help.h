// The pitching help: the pages that talk a human pitcher through a pitch, in a
// box over the stadium.
#pragma once
#include <cstdint>

extern int16_t help_box_w, help_box_h;

// The help overlay's actions (role 30).
constexpr uint16_t HELP_WAITING = 82, HELP_SHOWN = 103, HELP_DRAW = 146, HELP_DONE = 193;

// Sizes the help box (help_box_w x help_box_h) for the widest and tallest page
// and returns its area.
uint32_t measure_help_pages();
