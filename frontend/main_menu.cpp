#include "frontend/main_menu.h"

#include "foundation/options.h"
#include "league/schedule.h"

namespace {
constexpr uint16_t month_starts[] = {30, 61, 91, 122, 153, 183, 214};
}

void season_day_to_date(uint16_t day, uint16_t* day_of_month, uint16_t* month) {
    uint16_t m = 0, start = 0;
    for (uint16_t s : month_starts)
        if (s <= day) ++m, start = s;
    *month = m;
    *day_of_month = static_cast<uint16_t>(day - start);
}

void team_game_date(uint16_t game, uint16_t* month, uint16_t* day_of_month) {
    const int length = season_length_of(game_options.season_length);
    const int team = game_options.team1 < 28 ? game_options.team1 : 0;
    const ScheduleEntry* row = schedule_row(game_options.season_length, team);
    season_day_to_date(row[game < length ? game : length - 1].day, day_of_month, month);
}

uint8_t* team_picker_target;
