// The match driver: one match from set-up to its end.
#pragma once
#include <cstdint>

// 1 when the match is decided (not while a home run is current).
uint32_t game_over_check_b();
