// Match set-up: the sides of the match, the current pitcher's stamina word and
// pitches, and the catcher's sign.
#pragma once
#include <cstdint>

extern uint8_t visiting_side;  // the side that bats first

// The current pitcher's stamina (10000 fresh): the fielding side's word in a
// match, a spare word in the derby and the practices.
extern uint16_t* stamina_pointer;
// Points the stamina at the spare word and fills it with 10000.
void reset_stamina_pointer();

// The current pitcher's pitch types, 15 for none.
constexpr uint8_t NO_PITCH = 15;
extern uint8_t pitch_repertoire[4];
// The repertoire slot 0..3 that the catcher's sign shows.
extern uint8_t catcher_sign;
