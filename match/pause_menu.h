// The pause and substitution menus over a running match.
#pragma once
#include <cstdint>

struct Actor;

// The player (1 or 2) whose pause menu opens at the next frame, 0 none, and
// its stage 0..2.
extern uint8_t pending_pause_player;
extern uint8_t pending_pause_stage;
void set_pending_pause(uint8_t player, uint8_t stage);

void pause_menu(uint8_t player);
// The line-up screen over the match.
void substitution_menu(uint8_t player);
// The derby standings over the match, also between derby rounds.
void show_derby_standings();
// How often substitution_menu was opened.
extern uint32_t substitution_menu_visits;

// The menu a pause opens, from the state of the match.
enum PauseMenuKind : uint8_t {
    PAUSE_FULL,             // every item may be chosen
    PAUSE_DURING_PLAY,      // MANAGERS BOOK, FIELDER POSITIONING and OPTIONS shown, not selectable
    PAUSE_DERBY_STANDINGS,  // STANDINGS selectable
    PAUSE_DERBY,            // STANDINGS drawn plainly
    PAUSE_PRACTICE,
};
PauseMenuKind pause_menu_kind();

// A choice in the quit confirmation at its stage (a closed menu counts as 0):
// sets quit_match, leave_match, match_abandoned and the pending pause.
void quit_chain_choice(uint8_t player, uint8_t stage, uint32_t choice);

// After a menu: the batter and the fielders whose frame is missing take their stance.
void refresh_fielder_stances();
// A pitching change: the side's pitcher starts over from his set position.
void restart_pitcher_set(Actor* pitcher, int side);
