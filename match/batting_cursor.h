// The batting cursor (role 24): where a human batter aims his swing, moved
// by the batting side's pad inside bounds set by the skill and the batter's
// side; with shift held the batter steps about in the box.
#pragma once
#include <cstdint>

struct Actor;

constexpr int8_t SKILL_T_BALL = 1, SKILL_FARM = 2, SKILL_THE_SHOW = 3;

// The cursor's sideways bounds for a batter standing at batter_x.
void batting_cursor_bounds(int8_t skill, bool left_handed, int16_t batter_x, int16_t* low, int16_t* high);
