// The season: its one record, a new season's start, the schedule and play-off lookups
// and the calendar cells of the human team's game slots.
#pragma once
#include <cstdint>

#include "league/schedule.h"
#include "league/season_record.h"

extern SeasonRecord season_record;

// Home pattern of a play-off series by game within it.
constexpr uint8_t series_home_pattern[8] = {1, 1, 0, 0, 0, 1, 1, 0};
// First day of each month from April; the play-offs start on day 183.
constexpr uint8_t month_start_days[8] = {0, 30, 61, 91, 122, 153, 183, 214};
constexpr uint8_t month_first_cells[7] = {2, 4, 0, 2, 5, 1, 3};
constexpr int PLAYOFF_FIRST_DAY = 183;
constexpr int playoff_round_offsets[3] = {0, 6, 14};

void Init_Stats_For_Season();
uint8_t position_to_slot(uint8_t code);
void init_pitching_line(PitchingLine* line);
void init_pitching_line(GameSummary* summary);

// The season length L of the options' code, and the human team (GameOptions byte 0).
int season_length();
int human_team();

const ScheduleEntry* schedule_day_entry(int team);
// The first of the team's L entries on the day, 0 when none (as for a game at index 0).
int find_schedule_game(int team, int day);
// The same, -1 when the team has no game that day.
int schedule_index_of_day(int team, int day);
int team_games_to_date(uint16_t player);
int team_season_done(int team);
int regular_season_complete();
int regular_season_complete_check();

void playoff_round_of_day(uint8_t* round, uint8_t* day_in_round);
uint8_t playoff_opponent(int team, int round);
void current_playoff_opponents(uint8_t* r0, uint8_t* r1, uint8_t* r2);
uint8_t seed_wins(int team);
int is_wild_card(int team);
int series_home_flag(int round, int game, int team_a, int team_b);
int count_results(int first, int end, int team);
void get_schedule_entry(uint32_t* opponent, uint8_t* is_home, int slot, uint8_t* no_game);
// The human team's next match into GameOptions: the second team, the park and the side
// that bats first; then both line-ups fitted. Nothing while no next game is known.
void set_next_opponent();
void season_slot_cell(int slot, uint16_t* x, uint16_t* y);

// Posts a finished game of the mode (1, 2, 9, 10) into the season, the
// records and the result table.
void post_game_results(uint8_t mode);
// Plays a whole game by the statistical simulation, then polls the controllers.
void sim_game_and_poll();
