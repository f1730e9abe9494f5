// Season leaders: the nine ranked columns of the season's statistics and the picks
// that go into the record book's season-leader slots once the regular season ends.
#pragma once
#include <cstdint>

// The columns: A earned-run key, B wins, C win ratio, D strikeouts, E batting
// average, F home runs, G stolen bases, H runs batted in, I walks.
enum LeaderColumn { COL_A, COL_B, COL_C, COL_D, COL_E, COL_F, COL_G, COL_H, COL_I, LEADER_COLUMNS };
constexpr uint32_t EXCLUDED_SCORE = 1073741823;
constexpr uint16_t RANK_NOT_FOUND = 867;

void update_season_leaders();
void sort_keys(int16_t keys[], int16_t ids[], int n);
// While a rebuild runs: a player's rank in a column (0 the largest key), his key
// (-1 when absent) and whether he misses the qualifying line.
int rank_in_column(int column, uint16_t player);
int32_t column_key(uint16_t player, int column);
int not_qualified(uint16_t player);
void best_fielder(uint16_t* out, int league, int position);
void best_pitcher(int kind, int league, uint16_t* out);
void best_player(int league, int flagged, int kind, uint16_t* out, int skip_qualification);
void triple_leader(uint16_t* out, int league);
// Fills and sorts the nine columns into the work table; for the tests.
bool leaders_begin();
void leaders_end();
