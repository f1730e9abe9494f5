// Match set-up: the sides of the match.
#pragma once
#include <cstdint>

extern uint8_t visiting_side;  // the side that bats first
