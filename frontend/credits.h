// The all-star ballot, the credits and the start-up's schedule check.
#pragma once
#include <cstddef>
#include <cstdint>

// Checks the built-in schedules; its findings go into a text nothing shows.
void check_schedule();
struct ScheduleEntry;
// One schedule set's check: rows[t] the club's `length` entries. The findings (at most
// 20, one line each) go into text; returns how many there were.
int check_schedule_rows(const ScheduleEntry* const rows[28], int length, char* text, size_t size);

// The all-star ballot's page and the team it shows.
extern uint8_t& ballot_page;  // ballot_state's page
extern uint8_t ballot_team;

// The credits screen.
void open_credits();

// The credits: ten pages that wrap both ways.
extern uint8_t credits_page;
void show_credits_page();
void next_credits_page();
void previous_credits_page();
void credits_done();
