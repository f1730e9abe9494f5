#include "match/match_driver.h"

uint32_t game_over_check_b() { return 0; }  // the innings loop decides the match
