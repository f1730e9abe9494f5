// The swing gauge of THE SHOW: how good a swing started now would be.
#pragma once
#include <cstdint>

// The value last drawn; 0xFFFF none.
extern uint16_t swing_gauge_last;
// Rows of the gauge left filled for a contact quality 20..100.
int32_t swing_gauge_filled(int32_t value);
