#include "frontend/preferences.h"

uint8_t roster_side;
