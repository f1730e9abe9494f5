// The road from the front end into a match and back: the queued start, the
// all-star days, and the match's next actions that rebuild the screen left.
#pragma once
#include <cstdint>

extern uint32_t season_unsaved;  // the season changed since it was last saved

// The first club 0..27 whose season roster holds the player, 127 when none.
uint8_t team_of_player(uint16_t id);
// Day 99 of the 162-game season with the all-star game, played (mode 1) or simulated.
int is_all_star_game(int mode, int simulated);
// Music track 3 once the regular season is complete, else track 6.
void play_season_music();

// Queues play_next_game; the game mode waits in menu_choice.
void queue_next_game();
// The next action that runs the queued match (menu_choice: 1 season, 2
// exhibition, 4 derby, 5-7 practice, 10 simulated) and, after a season game,
// moves the season to the user's next game.
void play_next_game();
void start_batting_practice();
void start_pitching_practice();
void start_fielding_practice();

// Both sides' match rosters and line-ups from their clubs' season tables.
void load_match_rosters();
// Player one's and player two's new presses zeroed.
void clear_controller_presses();
// Asks run_menu to return.
void leave_menu();
// The main menu built at once, no next action (a match abandoned).
void open_main_menu();
// An unset park becomes park 12.
void default_practice_park();

// The all-star teams (28 and 29) from the ballot: picks into the candidate lists,
// a pick out of range or naming nobody taking the first player of its list not
// yet used.
void build_all_star_team(int team);
// The user's league's all-stars as team1; the first league's always at home.
void enter_all_star_game();
// The derby day and the day after simulated, the derby day marked passed.
void skip_all_star_derby();

// At most four pitch types on at once in pitching practice; any may go off.
void toggle_practice_pitch();

// The match's next actions back to the season hub and to the practice screens.
void return_to_season_menu();
void return_to_batting_practice();
void return_to_pitching_practice();
void return_to_fielding_practice();
