#include "frontend/calendar.h"

#include "foundation/options.h"
#include "league/schedule.h"

int sync_calendar_month_calls;

uint8_t season_last_slot() { return static_cast<uint8_t>(season_length_of(game_options.season_length) + 19); }

void calendar_cell_xy(int16_t cell, uint16_t* x, uint16_t* y) {
    *x = static_cast<uint16_t>(cell % 7 * 81 + 38);
    *y = static_cast<uint16_t>(cell / 7 * 48 + 87);
}

void sync_calendar_month() { ++sync_calendar_month_calls; }

uint8_t calendar_month;
int8_t month_choice_state;
int8_t season_choice_state;
