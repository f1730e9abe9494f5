// The running match's shared state: who bats, the inning and its half.
#pragma once
#include <cstdint>

extern uint8_t batting_side;  // 0 or 1
extern uint8_t inning;        // from 1
extern uint8_t half_inning;   // 0 top, 1 bottom; 255 outside innings
