// The radar gun: the released pitch's speed counted up once the catcher has it.
#pragma once
#include <cstdint>

struct Actor;

// Hundreds, tens and units of a speed, a leading 0 kept: 9 shows 0, 0, 9.
void radar_digits(int speed, int digits[3]);
// The gun's picture (gico 11) with the speed's three digits (radr 0-9).
void draw_radar_speed(Actor* actor, int speed);
