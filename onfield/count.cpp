#include "onfield/count.h"

uint8_t outs;
uint8_t hit_by_pitch;
StrikeZone strike_zone;
