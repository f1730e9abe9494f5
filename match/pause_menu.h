// The pause and substitution menus over a running match.
#pragma once
#include <cstdint>

// The player (1 or 2) whose pause menu opens at the next frame, 0 none, and
// its stage 0..2.
extern uint8_t pending_pause_player;
extern uint8_t pending_pause_stage;

void pause_menu(uint8_t player);
// The line-up screen over the match.
void substitution_menu(uint8_t player);
// The derby standings over the match, also between derby rounds.
void show_derby_standings();
// How often substitution_menu was opened.
extern uint32_t substitution_menu_visits;
