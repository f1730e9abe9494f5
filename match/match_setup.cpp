#include "match/match_setup.h"

uint8_t visiting_side;
