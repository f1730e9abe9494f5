#include "onfield/batting.h"

uint8_t batter_offered;
