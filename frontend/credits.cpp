#include "frontend/credits.h"

uint8_t ballot_page;
uint8_t ballot_team;
