#include "frontend/calendar.h"

#include "foundation/options.h"
#include "frontend/main_menu.h"
#include "league/schedule.h"
#include "league/season.h"
#include "league/season_days.h"

uint8_t calendar_month;

uint8_t season_last_slot() { return static_cast<uint8_t>(season_length_of(game_options.season_length) + 19); }

void calendar_cell_xy(int16_t cell, uint16_t* x, uint16_t* y) {
    *x = static_cast<uint16_t>(cell % 7 * 81 + 38);
    *y = static_cast<uint16_t>(cell / 7 * 48 + 87);
}

void sync_calendar_month() {
    uint16_t day, month;
    season_day_to_date(season_record.current_day, &day, &month);
    calendar_month = static_cast<uint8_t>(month > 6 ? 6 : month);
}

int8_t month_choice_state;
int8_t season_choice_state;

namespace {

constexpr int PLAYOFF_STARTS[4] = {0, 5, 12, 19};

bool open_flag(uint8_t f) { return !(f & 2); }

int playoff_round() {
    uint8_t round, day;
    playoff_round_of_day(&round, &day);
    return round > 2 ? 2 : round;
}

}  // namespace

int season_slot_bound() {
    const int n = season_length();
    return regular_season_complete() ? n + PLAYOFF_STARTS[playoff_round() + 1] : n;
}

int month_first_slot(int month) {
    if (month >= 7) return season_slot_bound();
    const int n = season_length();
    const int team = game_options.team1 < CLUB_COUNT ? game_options.team1 : 0;
    const ScheduleEntry* row = schedule_row(game_options.season_length, team);
    for (int g = 0; g < n; ++g)
        if (row[g].day >= month_start_days[month < 0 ? 0 : month]) return g;
    return n;
}

void month_slot_range(int month, int* from, int* to) {
    if (!regular_season_complete()) {
        *from = month_first_slot(month);
        *to = month_first_slot(month + 1);
        return;
    }
    uint8_t round, day;
    playoff_round_of_day(&round, &day);
    if (round > 2) round = 2;
    const int n = season_length();
    *from = n + PLAYOFF_STARTS[round] + day;
    *to = n + PLAYOFF_STARTS[round + 1];
    if (*from > *to) *from = *to;
}

int majority_state(int from, int to) {
    int plays = 0, simulates = 0;
    for (int g = from < 0 ? 0 : from; g < to && g < GAME_SLOTS; ++g) {
        const uint8_t f = season_record.game_choice_flags[g];
        plays += f == 0;
        simulates += f == 1;
    }
    if (plays + simulates == 0) return -1;
    return plays <= simulates ? 1 : 0;
}

void set_choices(int from, int to, int state, int whole_season) {
    if (state < 0) return;
    const uint8_t value = state == 0 ? 1 : 0;
    if ((calendar_month == 3 || whole_season) && game_options.season_length == 4) {
        for (uint8_t* b : {&game_options.all_star_game_choice, &game_options.all_star_derby_choice})
            if (open_flag(*b)) *b = value;
    }
    for (int g = from < 0 ? 0 : from; g < to && g < GAME_SLOTS; ++g)
        if (open_flag(season_record.game_choice_flags[g])) season_record.game_choice_flags[g] = value;
}
