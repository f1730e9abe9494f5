// The play and half-inning flow: the state that strings pitches, plays and at-bats together.
#pragma once
#include <cstdint>

extern uint8_t at_bat_continues;  // the finished play left the same batter at the plate
extern int32_t outs_on_play;      // outs made on the current play
