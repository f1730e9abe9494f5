// The radar gun: the released pitch's speed counted up once the catcher has it.
#pragma once
#include <cstdint>

struct Actor;

// Hundreds, tens and units of a speed, a leading 0 kept: 9 shows 0, 0, 9.
void radar_digits(int speed, int digits[3]);
// The gun's picture (gico 11) with the speed's three digits (radr 0-9).
void draw_radar_speed(Actor* actor, int speed);
// The gun's top left on the screen: right of the plate for a right-handed
// batter unless a human pitches, else left.
void radar_spot(int16_t* x, int16_t* y);
