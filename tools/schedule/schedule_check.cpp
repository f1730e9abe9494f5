/*
 * Checks a season schedule and returns its faults as lines of text, none meaning that it passed.
 * validate_schedule first tests what holds for any length, then compares the 13- and 52-game
 * schedules with rows rebuilt from the round rules, or tests the 162-game one for its counts,
 * breaks and series. The checks share one Findings and carry on after a fault, so later ones can't
 * assume that earlier ones passed.
 */
#include "tools/schedule/schedule_check.h"

#include <cstdio>
#include <cstdlib>

#include "league/divisions.h"

namespace {

constexpr int CLUBS = 28;

// Keeps the first 50 messages and drops the rest. The formats take up to four ints; unused ones
// are passed as 0 and ignored.
struct Findings {
    std::vector<std::string> lines;
    void add(const char* fmt, int a = 0, int b = 0, int c = 0, int d = 0) {
        if (lines.size() >= 50) return;  // enough to say what is wrong
        char buf[160];
        std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
        lines.push_back(buf);
    }
};

// One byte holds the opponent's number and the park bit, so comparing whole bytes compares both.
int opponent(const ScheduleEntry& e) { return e.opponent & SCHED_TEAM; }
bool away(const ScheduleEntry& e) { return (e.opponent & SCHED_AWAY) != 0; }

// Every length: ascending days of the regular season, real opponents, and one partner
// entry on the same day with the opposite park bit.
void check_structure(int length, const ScheduleEntry* const rows[CLUBS], Findings& f) {
    for (int t = 0; t < CLUBS; ++t)
        for (int i = 0; i < length; ++i) {
            const ScheduleEntry& e = rows[t][i];
            const int o = opponent(e);
            if (e.day > 182) f.add("club %d game %d: day %d is past the regular season", t, i, e.day);
            if (i > 0 && e.day <= rows[t][i - 1].day) f.add("club %d game %d: day %d does not follow day %d", t, i, e.day, rows[t][i - 1].day);
            if (o == t) f.add("club %d game %d: plays itself", t, i);
            // The masked number may still be past the last club, and going on would index rows
            // beyond its end.
            if (o >= CLUBS) { f.add("club %d game %d: opponent %d is no club", t, i, o); continue; }
            int partners = 0;
            for (int j = 0; j < length; ++j) {
                const ScheduleEntry& p = rows[o][j];
                // Scans the whole row without stopping at a match, so that a second entry on the
                // day is counted too.
                if (p.day != e.day) continue;
                ++partners;
                if (opponent(p) != t) f.add("club %d day %d: club %d plays %d that day", t, e.day, o, opponent(p));
                else if (away(p) == away(e)) f.add("club %d day %d: both entries with club %d have one park bit", t, e.day, o);
            }
            if (partners != 1) f.add("club %d day %d: club %d has %d entries that day", t, e.day, o, partners);
        }
}

// The round rules, pair by pair: does the pair meet in the round, and is a at home.
bool first_league_meet(int r, int a, int b) {
    const int k = (r + 1) % 13 + 1;
    if (a == 0) return b == k;
    if (b == 13) return k != 13 && (2 * a) % 13 == k % 13;
    return (a + b) % 13 == k % 13 && (2 * a) % 13 != k % 13;
}

// Rebuilds the rows in day order. The first league plays in every round. In the second, two clubs
// rest in each even round, such as 0 and 7 in round 0, so a club plays 13 of 14 rounds, and 56
// rounds give the 52 games.
void expected_round_rows(int length, std::vector<std::vector<ScheduleEntry>>& rows) {
    const int first_rounds = length == 13 ? 13 : 52, first_step = length == 13 ? 12 : 3;
    const int second_rounds = length == 13 ? 14 : 56, second_step = length == 13 ? 11 : 3;
    const int second_first = length == 13 ? 0 : 3;
    rows.assign(CLUBS, {});
    // Enters the game for both clubs with opposite park bits, as check_structure demands.
    auto add = [&](int a, int b, int day, bool a_home) {
        rows[a].push_back({static_cast<uint8_t>(day), static_cast<uint8_t>(b | (a_home ? 0 : SCHED_AWAY))});
        rows[b].push_back({static_cast<uint8_t>(day), static_cast<uint8_t>(a | (a_home ? SCHED_AWAY : 0))});
    };
    for (int r = 0; r < first_rounds; ++r)
        for (int a = 0; a < 14; ++a)
            for (int b = a + 1; b < 14; ++b)
                if (first_league_meet(r, a, b)) add(a, b, first_step * r, r % 2 == 1);
    for (int s = 0; s < second_rounds; ++s)
        for (int u = 0; u < 14; ++u)
            for (int v = u + 1; v < 14; ++v)
                if ((u + v) % 14 == s % 14) add(14 + u, 14 + v, second_first + second_step * s, s % 2 == 0);
}

void check_round_rules(int length, const ScheduleEntry* const rows[CLUBS], Findings& f) {
    std::vector<std::vector<ScheduleEntry>> want;
    expected_round_rows(length, want);
    for (int t = 0; t < CLUBS; ++t) {
        if (static_cast<int>(want[t].size()) != length) f.add("club %d: the rules give %d games", t, static_cast<int>(want[t].size()));
        int home = 0;
        // Stops at the shorter of the two, so a wrong count from the rules can't read past the
        // end.
        for (int i = 0; i < length && i < static_cast<int>(want[t].size()); ++i) {
            if (rows[t][i].day != want[t][i].day || rows[t][i].opponent != want[t][i].opponent)
                f.add("club %d game %d: not the rules' game (day %d, opponent byte %d)", t, i, rows[t][i].day, rows[t][i].opponent);
            home += !away(rows[t][i]);
        }
        // The 13-game season allows 5 to 8 home games. With 52, the first league has exactly 26
        // and the second 24, 26 or 28.
        const bool ok = length == 13 ? home >= 5 && home <= 8 : t < 14 ? home == 26 : home == 24 || home == 26 || home == 28;
        if (!ok) f.add("club %d: %d home games", t, home);
    }
    if (length == 13)
        for (int r = 0; r < 13; ++r) {
            // Tests club 0 by a direct formula, apart from the rebuilt rows: opponents 2, 3 and so
            // on to 13, then 1, away in even rounds.
            const ScheduleEntry& e = rows[0][r];
            if (e.day != 12 * r || opponent(e) != (r + 1) % 13 + 1 || away(e) != (r % 2 == 0))
                f.add("club 0 game %d: not as printed", r);
        }
}

// The counts make 162 for a division of five (4 * 12 + 9 * 11 + 5 * 3) and for a western one of
// four (3 * 12 + 10 * 11 + 4 * 4).
int games_wanted(int a, int b) {
    if (a == b) return 0;
    const int da = division_of_club(a), db = division_of_club(b);
    if (league_of_club(a) == league_of_club(b)) return da == db ? 12 : 11;
    if (da != db) return 0;
    return da == DIV_WEST ? 4 : 3;
}

void check_162(const ScheduleEntry* const rows[CLUBS], Findings& f) {
    static const ScheduleEntry club0[] = {{0, 7}, {1, 7}, {3, 9}, {4, 9}, {5, 9}, {6, 12}, {7, 12}, {8, 12},
                                          {10, 9 | SCHED_AWAY}, {11, 9 | SCHED_AWAY}, {12, 9 | SCHED_AWAY}};
    for (int i = 0; i < 11; ++i)
        if (rows[0][i].day != club0[i].day || rows[0][i].opponent != club0[i].opponent)
            f.add("club 0 game %d: not as printed", i);
    for (int t = 0; t < CLUBS; ++t) {
        int home = 0, against[CLUBS] = {};
        for (int i = 0; i < 162; ++i) {
            const ScheduleEntry& e = rows[t][i];
            home += !away(e);
            // The guard keeps a bad opponent number, which check_structure has reported, from
            // indexing past the array.
            if (opponent(e) < CLUBS) ++against[opponent(e)];
            if (e.day > 180) f.add("club %d game %d: day %d is past day 180", t, i, e.day);
            if (e.day >= 97 && e.day <= 99) f.add("club %d game %d: day %d is in the all-star break", t, i, e.day);
        }
        if (home != 81) f.add("club %d: %d home games", t, home);
        for (int o = 0; o < CLUBS; ++o)
            if (against[o] != games_wanted(t, o)) f.add("club %d: %d games against club %d, not %d", t, against[o], o, games_wanted(t, o));
        // Series: runs of one opponent in one park.
        int i = 0;
        while (i < 162) {
            int j = i + 1;
            // The byte includes the park bit, so home games followed by away games against one
            // club are two series.
            while (j < 162 && rows[t][j].opponent == rows[t][i].opponent) {
                // A gap of 2 means one free day, the most allowed within a series.
                if (rows[t][j].day - rows[t][j - 1].day > 2) f.add("club %d day %d: %d days after the series' last game", t, rows[t][j].day, rows[t][j].day - rows[t][j - 1].day);
                ++j;
            }
            if (j - i < 2 || j - i > 4) f.add("club %d day %d: a series of %d games", t, rows[t][i].day, j - i);
            // Free days between series exclude both game days: from day 8 to day 10 is 10 - 8 - 1
            // = 1.
            if (j < 162 && rows[t][j].day - rows[t][j - 1].day - 1 > 4)
                f.add("club %d day %d: %d days without a game", t, rows[t][j].day, rows[t][j].day - rows[t][j - 1].day - 1);
            i = j;
        }
    }
}

}  // namespace

// Each row must hold as many entries as the code's season length, since the checks read that many.
// Structure comes first, so its findings take the first of the 50 places.
std::vector<std::string> validate_schedule(int code, const ScheduleEntry* const rows[28]) {
    Findings f;
    const int length = season_length_of(code);
    check_structure(length, rows, f);
    if (length == 162) check_162(rows, f);
    else check_round_rules(length, rows, f);
    return f.lines;
}

std::vector<std::string> validate_built_in_schedule(int code) {
    const ScheduleEntry* rows[CLUBS];
    for (int t = 0; t < CLUBS; ++t) rows[t] = schedule_row(code, t);
    return validate_schedule(code, rows);
}
