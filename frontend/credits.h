// The all-star ballot, the credits and the start-up's schedule check.
#pragma once
#include <cstdint>

// Checks the built-in schedules; its findings go into a text nothing shows.
void check_schedule();

// The all-star ballot's page and the team it shows.
extern uint8_t& ballot_page;  // ballot_state's page
extern uint8_t ballot_team;

// The credits screen.
void open_credits();
