#include "frontend/credits.h"

#include <cstdio>
#include <cstring>

#include "foundation/teams.h"
#include "frontend/ballot.h"
#include "league/schedule.h"

uint8_t& ballot_page = ballot_state.ballot_page;
uint8_t ballot_team;

int check_schedule_rows(const ScheduleEntry* const rows[28], int length, char* text, size_t size) {
    int findings = 0, against_first = 0;
    size_t used = 0;
    if (size) text[0] = 0;
    auto finding = [&](const char* what, int team, int other, int day) {
        ++findings;
        if (used >= size) return;
        const int n = std::snprintf(text + used, size - used, "%s: %s and %s on day %d of the %d-game schedule\n",
                                    what, team_short_names[team], other < 28 ? team_short_names[other] : "?", day,
                                    length);
        if (n > 0) used += static_cast<size_t>(n);
    };
    for (int t = 0; t < 28 && findings < 20; ++t)
        for (int g = 0; g < length && findings < 20; ++g) {
            const ScheduleEntry& e = rows[t][g];
            const int o = e.opponent & SCHED_TEAM;
            if (o == 0) ++against_first;
            if (o == t) {
                finding("plays itself", t, o, e.day);
                continue;
            }
            if (o >= 28) {
                finding("no such opponent", t, o, e.day);
                continue;
            }
            const ScheduleEntry* match = nullptr;
            for (int h = 0; h < length; ++h)
                if (rows[o][h].day == e.day) {
                    match = &rows[o][h];
                    break;
                }
            if (!match) finding("opponent has no game", t, o, e.day);
            else if ((match->opponent & SCHED_TEAM) != t) finding("opponent plays another club", t, o, e.day);
            else if ((match->opponent & SCHED_AWAY) == (e.opponent & SCHED_AWAY)) finding("same park bit", t, o, e.day);
        }
    (void)against_first;
    return findings;
}

void check_schedule() {
    static char work_text[4096];
    for (int code = 1; code <= 3; ++code) {
        const ScheduleEntry* rows[28];
        for (int t = 0; t < 28; ++t) rows[t] = schedule_row(code, t);
        check_schedule_rows(rows, season_length_of(code), work_text, sizeof work_text);
    }
}
