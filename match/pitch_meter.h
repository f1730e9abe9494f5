// The pitch meter: the human pitcher's power and accuracy readings and the
// location error they give a pitch.
#pragma once
#include <cstdint>

struct Actor;

// The meter's actions (role 16).
constexpr uint16_t METER_RESET = 82, METER_IDLE = 93, METER_POWER = 94, METER_ACCURACY = 95, METER_HOLD = 96;

// Power limit 75 and full scale 100; the accuracy window of the fielding
// human's pitcher skill.
void pitch_meter_window(uint16_t* limit, uint16_t* full, uint16_t* low, uint16_t* high);
// The size of the location error at that skill.
void pitch_error_scale(uint16_t* scale);

// The needle's move this frame, in meter units: rising for the power
// reading, else falling for the accuracy reading.
int16_t pitch_meter_rate(bool accuracy);
// Where the falling needle stands after this frame's move from `value`: it
// stops in the window's middle rather than jump over the window, and at 0;
// `held` (button 0 pressed) keeps it where it is otherwise.
uint16_t accuracy_needle_step(uint16_t value, bool held);

// Role 16: idle, power while the pitch button is held, accuracy on the way
// back until the second press, then a short hold.
void pitch_meter_update(Actor* actor);
// The power reading above 75, else 0.
int16_t pitch_power_overshoot();
// Moves a human pitcher's target on the plate plane (x = -z) by the location
// error of his readings and tiredness; an accurate press moves it not at all.
void apply_pitch_location_error(int16_t* x, int16_t* y, int16_t* z);

// Shows the dial at the meter's place, with the needle at the actor's value
// and the skill's window mark when asked.
void draw_pitch_meter(Actor* actor, bool needle, bool marker);
// The pitcher's call for the meter's box while he waits for the first press:
// draw_pitch_meter with the needle flag a and the marker flag b.
void draw_overlay_box(int16_t a, int16_t b, Actor* overlay, int16_t e, int16_t f);
