#include "frontend/preferences.h"

uint8_t menu_player = 1;
uint8_t roster_side;
