// Match-state queries and line-up helpers shared by on-field play, the overlays and the league.
#pragma once
#include <cstdint>

int match_in_play();
int inning_slot();
int16_t lineup_slot_of_position(int team, int position, int side);
int16_t lineup_player_at_position(int team, int position, int side);

// 1 when side 0 (the first club of the options) bats now: in the top half when it
// bats first, else in the bottom half; in network games always in the bottom half.
uint32_t side0_batting();

// game_mode 4 (derby) or 5, 6, 7 (the practices).
bool is_derby_or_practice();

// A dugout's spot pair: `which` 1 gives (860, -700) in the bottom half and
// (-700, 860) in the top; `which` 0 the opposite.
void dugout_x_pair_by_half(uint8_t which, int16_t* a, int16_t* b);

// program_state of the half now starting: one human outside network games
// plays 4 while side 0 bats and 5 while it fields; otherwise 18.
void set_half_program_state();

// The skill options of the side now pitching and of the side now batting: in
// season, exhibition and network games by side, elsewhere player one's.
int8_t fielding_pitcher_skill();
int8_t batting_batter_skill();

// The player of a fielder actor's role: 1 and 36 the catcher, 2..9 the pitcher
// to left field of the fielding side, 11 the current batter; in the derby 2 is
// player 226 and 11 the derby hitter. -1 for any other role or an empty position.
int16_t player_for_role(int role);

// The ordinal of an inning: 1..9 as words ("first") or short ("1st"), then
// "10th".."19th", "20th", "21st", "22nd"...
void inning_ordinal(char* dest, int inning, bool words);
// "Top of the first" and "TOP 1st" / "BOT. 3rd" for the current half.
void inning_heading_long(char* dest);
void inning_heading_short(char* dest);

// A player's position code by group: 0 catcher, 1 pitchers, 11 infield,
// 10 outfield, 9, 12 and 19 themselves, anything else 19.
uint8_t position_group(uint8_t code);
// May the player play the wanted position code?
bool fits_position(uint16_t player, uint8_t wanted);

// A club's 25 roster slots and its line-up, copied aside around a simulated game.
struct SavedLineup {
    uint16_t roster[25];
    uint16_t id[10];
    uint8_t slot[10];
};
void save_team_lineup(int team, int side, SavedLineup* out);
void restore_team_lineup(int team, int side, const SavedLineup* saved);

// The next bench player from *cursor who fits the position and is not the
// starter; -1 once the cursor passes slot 24.
int16_t next_bench_candidate(int team, uint8_t position, int* cursor, int16_t starter, int side);
// The n-th such player counted from 1; n 0 gives -1.
int16_t nth_bench_candidate(int team, uint8_t position, int16_t starter, int side, int n);
// Puts the candidate in at the position's line-up slot; the starter, or -1.
int16_t substitute_at_position(int team, uint8_t position, int16_t candidate, int flag, int side);

// One substitution of a simulated game: position 19 and -1s when none.
struct BenchSubstitution {
    int16_t position, candidate, starter;
};
// Up to four random bench substitutions (never the pitcher) before a
// simulated game.
void sim_bench_substitutions(int team, BenchSubstitution out[4], int flag, int side);

// The current pitcher's pitches into pitch_repertoire: the practice toggles
// in the derby and the practices, else his profile's; at least pitch 1.
void build_pitch_repertoire();

// After a derby hitter's turn: the next hitter; derby_innings once the
// round's innings are played, else derby_outs for the next turn.
uint8_t derby_advance_count();

// Puts a reliever into the fielding club's line-up at the pitcher's position.
void change_fielder_position(uint16_t player);
