#include "frontend/derby.h"

uint16_t derby_hitters[4][8];
uint8_t derby_hitter;
uint8_t derby_round;
