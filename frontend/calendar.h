// The season calendar.
#pragma once
#include <cstdint>

// One past the last play-off slot of the season: its length + 19.
uint8_t season_last_slot();
// The screen position of calendar cell n.
void calendar_cell_xy(int16_t cell, uint16_t* x, uint16_t* y);
extern uint8_t calendar_month;  // the month shown, 0 April .. 6 October
// The calendar shows the month of the current day.
void sync_calendar_month();

// Whether at least as many open games of the month (of the rest of the season) are
// set to be simulated as to be played: 1, 0 when fewer, -1 when no game is open.
extern int8_t month_choice_state;
extern int8_t season_choice_state;

// The season calendar screen.
void open_calendar();
