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

// The user's club's game slots: the first of the month (month 7: season_slot_bound),
// one past the last choosable slot of the season, and the month's range (from today to
// the end of the round in the play-offs).
int month_first_slot(int month);
int season_slot_bound();
void month_slot_range(int month, int* from, int* to);
// Over the slots [from, to): -1 with no open game, 1 when no more are to be played
// than simulated, else 0.
int majority_state(int from, int to);
// The open slots of [from, to) (and in July or for the whole season of 162 games the
// all-star bytes) become simulate for state 0 and play for state 1.
void set_choices(int from, int to, int state, int whole_season);
