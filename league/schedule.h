// The built-in schedules: per season-length code and club, a row of entries in
// ascending day order.
#pragma once
#include <array>
#include <cstdint>

// Day of the season (0 = the first of April), then the opponent in bits 0-6 with
// bit 7 set when the game is played in the opponent's park.
struct ScheduleEntry {
    uint8_t day;
    uint8_t opponent;
};
static_assert(sizeof(ScheduleEntry) == 2);

constexpr uint8_t SCHED_AWAY = 0x80;
constexpr uint8_t SCHED_TEAM = 0x7F;

constexpr int SEASON_CODES = 4;
constexpr uint8_t season_lengths[SEASON_CODES + 1] = {0, 13, 52, 162, 162};

// Rows as stored: the 13-game rows padded to 16 entries, the 162-game rows to 164.
constexpr int ROW_13 = 16, ROW_52 = 52, ROW_162 = 164;

// Indexed by code + team * 4 (codes 1-4, clubs 0-27); codes 3 and 4 share rows.
extern const std::array<const ScheduleEntry*, SEASON_CODES * 28 + 1> season_schedules;

extern const ScheduleEntry schedule_162[28][ROW_162];

// A season-length code outside 1..4 (a damaged preferences file) reads as 1.
inline int valid_season_code(int code) { return code >= 1 && code <= SEASON_CODES ? code : 1; }
inline int season_length_of(int code) { return season_lengths[valid_season_code(code)]; }
// A row without games (every day 255, no opponent) for a team that is no club.
extern const std::array<ScheduleEntry, ROW_162> no_games_row;
inline const ScheduleEntry* schedule_row(int code, int team) {
    if (team < 0 || team >= 28) return no_games_row.data();
    return season_schedules[valid_season_code(code) + team * 4];
}
