/*
 * Defines the match globals; the inning starts at 1, the others at 0.
 */
#include "match/match_state.h"

uint8_t batting_side;
uint8_t inning = 1;
uint8_t half_inning;
