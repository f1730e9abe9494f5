// The home-run derby's front-end side: its hitters and where the derby stands.
#pragma once
#include <cstdint>

extern uint16_t derby_hitters[4][8];  // player ids per round row, 0xFFFF empty
extern uint8_t derby_hitter;          // the hitter now batting within the round's row
extern uint8_t derby_round;           // rounds completed so far

// The set-up screen's choices: hitters 2..8 (and the count the players choice
// last stored), rounds 1..3, innings 1..9 a round, outs 1, 3, 5 or 10 a turn.
extern uint8_t derby_players;
extern uint8_t derby_players_remembered;
extern uint8_t derby_rounds;
extern uint8_t derby_innings;
extern uint8_t derby_outs;
extern uint8_t derby_inning;          // innings completed in the current round
extern uint8_t human_hitter[8];       // per slot of the current row: 1 when the user bats
// Per round row and slot: home runs, and the longest in feet.
extern uint8_t derby_home_runs[3][8];
extern uint16_t derby_longest[3][8];
// The outs left in the hitter's turn, and the distance in feet of the ball now
// flying (the last home run's once it lands).
extern uint8_t derby_outs_left;
extern uint16_t derby_distance;

// The derby's results screen, the match's next action after the derby.
void show_derby_results();
// Closes a derby round: non-zero when the derby is over.
int run_derby_round();

struct Actor;
// Draws the derby status panel (its inning, outs and home runs) into the actor.
void draw_derby_status(Actor* panel);
// Hitters in round r (index 0 the first round; the entry after the last round is 1).
extern uint8_t round_counts[4];

// The derby's set-up screen: kind 0 from the main menu, 1 the all-star derby.
void open_derby_menu(int kind);

extern uint8_t derby_team;             // the club whose hitters the selection offers (0..29)
extern uint8_t derby_kind;             // 0 the TATER derby, 1 the all-star derby
extern uint16_t derby_candidates[25];  // the selection's list for derby_team, 0xFFFF empty
// Running totals over all rounds, in the order of the first round's hitters.
struct DerbyTotal {
    uint16_t player;  // 0xFFFF none
    uint16_t home_runs;
    uint16_t outs;
    uint16_t longest;
};
extern DerbyTotal derby_totals[8];
extern int32_t derby_champion;  // the champion's id, -1 while there is none
extern uint8_t derby_tie;       // the last round sent no hitter on

struct MenuItemDecl;
extern const MenuItemDecl* const menu_derby_standings[];
extern const MenuItemDecl* const menu_derby_results[];

// The bracket: the hitters of each round so far with their figures, over the
// background already shown, then the menu built. Sets derby_champion.
void draw_derby_table(const MenuItemDecl* const* menu);
// The bracket between rounds and from the derby's pause menu, with RESUME.
void show_tourney_results();
// Hitters in round r (0-based; r == rounds the champion's 1) of the bracket, 0 for a
// combination it does not allow.
int derby_bracket_count(int rounds, int players, int r);
// A fresh derby of the kind: totals, rows and the champion cleared, the first club's
// candidates; the all-star derby also takes its eight hitters by home runs.
void derby_setup(int kind);
// The selection's list for the team: a club's non-pitchers, an all-star team's first 15.
void load_derby_candidates(int team);
// The selection's actions on derby_hitters[0] (the item's param picks the entry).
void add_derby_hitter();
void remove_derby_hitter();
void toggle_human_hitter();
void clear_derby_hitters();
void fill_derby_hitters();
// The club's city over the selection, and the selection redrawn on its clean background.
void draw_derby_team_name();
void redraw_derby_items();
// The 33 ids FILL draws from: hitters of the default league.
inline constexpr uint16_t derby_fill_ids[33] = {561, 716, 654, 592, 469, 470, 467, 468, 622, 437, 436,
                                                498, 499, 250, 281, 282, 32,  33,  563, 754, 839, 126,
                                                375, 379, 313, 655, 65,  219, 2,   4,   97,  96,  343};

// The set-up, the hitter selection and the begin screen with their actions.
extern const MenuItemDecl* const menu_derby[];
extern const MenuItemDecl* const menu_derby_hitters[];
extern const MenuItemDecl* const menu_derby_begin[];
void derby_players_choice();
void show_derby_league_picture();
void derby_start();
void derby_hitters_back();
void derby_team_step();
void show_derby_begin();
// BEGIN: the derby match (the all-star derby starts it at once).
void derby_begin();

// DONE of the results: the champion's picture, then the main menu or the calendar.
void derby_done();
