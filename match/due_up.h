// The DUE UP panel (role 42): the next three batters of a side, shown
// between half innings.
#pragma once
#include <cstdint>

// The three players of the side's line-up from its batting-order index on,
// the ninth followed by the first.
void due_up_players(int side, uint16_t ids[3]);
