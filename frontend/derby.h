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
// The outs left in the current hitter's turn, and the last home run's length in feet.
extern uint8_t derby_turn_outs;
extern uint16_t derby_last_home_run;

// The derby's set-up screen: kind 0 from the main menu, 1 the all-star derby.
void open_derby_menu(int kind);
