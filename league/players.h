// The player database: the 868 players of the roster files, their names and the
// pitchers' profiles; the default league; and the questions every part asks about clubs.
#pragma once
#include <cstdint>

#include "league/roster_file.h"
#include "league/season_record.h"

struct PlayerRecord {
    uint8_t bytes[PLAYER_FILE_BYTES];  // as the roster file holds them (PlayerByte names them)
    const char* name;                  // into player_names_buffer
    PitcherProfile* profile;           // null for a player who is no pitcher
    uint16_t pitching_index;           // his season pitching line and profile, 0xFFFF none
};

extern PlayerRecord player_table[PLAYER_COUNT];
extern PitcherProfile pitcher_profiles[PITCHER_LIMIT];

// The names text of the roster files, one heap block kept for the whole run; null until loaded.
extern char* player_names_buffer;

// The two built-in all-star lists (teams 28 and 29).
extern const uint16_t all_star_rosters[2][25];

// Loads the three roster files; any damage ends the game naming the file.
void get_player_profiles();
void load_player_names();
// Frees the names text when it is loaded and forgets it; safe to call twice.
void free_player_names();

void init_default_rosters();
void init_all_star_rosters();
void set_team_roster(int team, const uint16_t ids[25]);
void check_team_lineup(int team, int side);
void move_lineup_entry(int from, int to, int team, int side);

// The store a roster or line-up query reads: the team's season tables in the front end
// (program_state 10), else the side's match record. Null for a team outside 0..29.
TeamLineup* store_lineup(int team, int side);
uint16_t* store_roster(int team, int side);

// A player id whose low 10 bits index the table.
inline bool is_player_id(uint16_t id) { return (id & PLAYER_ID_MASK) < PLAYER_COUNT; }
inline PlayerRecord& player_of(uint16_t id) { return player_table[id & PLAYER_ID_MASK]; }

int player_on_season_roster(uint16_t id, int team);
int player_on_team_roster(uint16_t id, int team, int side);
int find_roster_slot(int team, uint16_t id, int side);
int player_on_human_team(uint16_t id);
int has_pitcher_profile(uint16_t id);
int is_starting_pitcher(uint16_t id);
uint16_t current_batter_id();
uint16_t batter_times_up_today();
// The current batter's at-bats and hits today and his average x 1000: in season games over
// the season and today, in the derby and the practices the batter actor's file average
// with no counts, in every other mode his file average.
void batter_average(uint16_t* at_bats_today, uint16_t* hits_today, uint16_t* average);

// Rounds H x 1000 / AB to the nearest integer, halves up; 0 without at-bats.
uint16_t batting_average_of(uint32_t hits, uint32_t at_bats);
