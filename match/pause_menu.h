// The pause and substitution menus over a running match.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

struct Actor;

// The player (1 or 2) whose pause menu opens at the next frame, 0 none, and
// its stage 0..2.
extern uint8_t pending_pause_player;
extern uint8_t pending_pause_stage;
void set_pending_pause(uint8_t player, uint8_t stage);

// The program state from before the pause menu opened.
extern uint8_t pause_saved_state;

// The whole pause menu of the player over the frozen match.
void pause_menu(uint8_t player);
// Frames of the menu on show until a choice: 1 when the pause button closed
// it (or bit 31 asked for the quit confirmation), 0 when an item was chosen
// or, with back_ends, when the screen was quit or queued an action.
uint32_t run_pause_menu_frames(uint32_t back_ends);
// One frame of a menu over the frozen match.
void pause_menu_frame();

// The line-up screen over the match.
void substitution_menu(uint8_t player);
// How often substitution_menu was opened.
extern uint32_t substitution_menu_visits;
// The options screens over the match.
void open_options_from_pause();
// The derby standings over the match, also between derby rounds.
void show_derby_standings();
// The loop of a 2D screen inside a match, and the way back to the 3D view.
void run_shell_screen();
void rebuild_3d_view();

// The menus of a pause, by kind; the quit confirmation's by stage.
MenuList pause_menu_list(uint8_t kind, uint8_t player);
MenuList quit_menu_list(uint8_t stage);
// Rows of the pause panel for the menu, and the panel's image size: the
// layout's width or more, to hold the menu's longest text.
int pause_panel_rows(uint8_t kind, bool pending, uint8_t stage);
void pause_panel_size(int rows, MenuList list, int16_t* w, int16_t* h);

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
