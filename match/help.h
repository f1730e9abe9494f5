// The pitching-help overlay's pages.
#pragma once
#include <cstdint>

extern int16_t help_box_w, help_box_h;

// Sizes the help box (help_box_w x help_box_h) and returns its area.
uint32_t measure_help_pages();
