#include "league/schedule.h"

#include <array>

namespace {

template <int N>
using Rows = std::array<std::array<ScheduleEntry, N>, 28>;

// Pairs of first-league round r: club 0 meets k; clubs 1..12 pair by (i + j) mod 13 = k
// mod 13, the club with 2i = k mod 13 meeting club 13 instead.
constexpr int first_league_opponent(int r, int i) {
    const int k = (r + 1) % 13 + 1;
    if (i == 0) return k;
    if (i == k) return 0;
    if (i == 13) {
        for (int a = 1; a <= 12; ++a)
            if (k != 13 && (2 * a) % 13 == k % 13) return a;
        return -1;
    }
    if (k != 13 && (2 * i) % 13 == k % 13) return 13;
    return ((k - i) % 13 + 13) % 13;
}

// Second-league round s: u and v meet when (u + v) mod 14 = s mod 14; a club with
// 2u = s mod 14 sits out. Ids are 0-based within the league.
constexpr int second_league_opponent(int s, int u) {
    if ((2 * u) % 14 == s % 14) return -1;
    return ((s - u) % 14 + 14) % 14;
}

template <int N>
constexpr Rows<N> round_rows(int first_rounds, int first_step, int second_rounds, int second_step,
                             int second_first_day) {
    Rows<N> rows{};
    std::array<int, 28> used{};
    for (int r = 0; r < first_rounds; ++r)
        for (int i = 0; i < 14; ++i) {
            const int j = first_league_opponent(r, i);
            const bool lower_away = r % 2 == 0;
            const bool away = (i < j) == lower_away;
            rows[i][used[i]++] = {static_cast<uint8_t>(first_step * r),
                                  static_cast<uint8_t>(j | (away ? SCHED_AWAY : 0))};
        }
    for (int s = 0; s < second_rounds; ++s)
        for (int u = 0; u < 14; ++u) {
            const int v = second_league_opponent(s, u);
            if (v < 0) continue;
            const bool lower_home = s % 2 == 0;
            const bool away = (u < v) != lower_home;
            rows[14 + u][used[14 + u]++] = {static_cast<uint8_t>(second_first_day + second_step * s),
                                            static_cast<uint8_t>((14 + v) | (away ? SCHED_AWAY : 0))};
        }
    return rows;
}

constexpr Rows<ROW_13> schedule_13 = round_rows<ROW_13>(13, 12, 14, 11, 0);
constexpr Rows<ROW_52> schedule_52 = round_rows<ROW_52>(52, 3, 56, 3, 3);

constexpr std::array<const ScheduleEntry*, SEASON_CODES * 28 + 1> build_table() {
    std::array<const ScheduleEntry*, SEASON_CODES * 28 + 1> t{};
    for (int team = 0; team < 28; ++team) {
        t[1 + team * 4] = schedule_13[team].data();
        t[2 + team * 4] = schedule_52[team].data();
        t[3 + team * 4] = schedule_162[team];
        t[4 + team * 4] = schedule_162[team];
    }
    return t;
}

}  // namespace

constexpr std::array<ScheduleEntry, ROW_162> empty_row() {
    std::array<ScheduleEntry, ROW_162> r{};
    for (ScheduleEntry& e : r) e = {255, 127};
    return r;
}

constinit const std::array<ScheduleEntry, ROW_162> no_games_row = empty_row();

constinit const std::array<const ScheduleEntry*, SEASON_CODES * 28 + 1> season_schedules = build_table();
