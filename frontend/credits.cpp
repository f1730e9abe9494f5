#include "frontend/credits.h"

#include "frontend/ballot.h"

uint8_t& ballot_page = ballot_state.ballot_page;
uint8_t ballot_team;
