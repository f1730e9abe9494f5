// The roster screens and the manager's book.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// The book's page: 0-3 the line-up pages (0 and 2 with the staff, 1 and 3 with the
// position players; 2 and 3 the other side, shown only), 4-11 the statistics tabs.
extern uint8_t roster_page;
extern MenuList book_list;  // the book that is open

extern const MenuItemDecl* const menu_roster[];
extern const MenuItemDecl* const menu_pre_match_book[];
extern const MenuItemDecl* const menu_pre_match_book_2[];

// 1 with the line-up entry 0..9 holding the player (low 10 bits compared), else 0 and -1.
int find_lineup_slot(int team, uint16_t id, int32_t* entry, int side);

// Puts the player of a roster slot (-1: nothing happens) into a line-up entry
// of roster_side's line-up. The player he replaces loses his line-up mark, or
// with `keep` (the pause menu's changes) only his warm-up mark. The entry keeps
// its fielding slot.
void place_in_lineup(int team, int roster_slot, int entry, int keep);

// The roster slot 0..24 of the n-th (from 1) pitcher or position player of the
// book's roster, -1 when there are fewer.
int nth_roster_player(int n, int pitchers);

// One row of the book; with a box asked for, colour 15 clears it (the row cannot be
// picked) and any other colour gives the name's box.
void draw_roster_pitcher(int roster_slot, int16_t* box, int16_t colour);
void draw_roster_fielder(int roster_slot, int16_t* box, int16_t colour);

// A club's logo (teams below 128) with its hot spot at (x, y).
void draw_team_logo(int32_t x, int32_t y, int team);
// A club's short name centred on x at y on a shell surface (SHELL_BACK or
// SHELL_SAVED), with the number 12 pixels lower unless it is -1; nothing for
// team 127 (no club).
void draw_team_abbrev(int team, int number, int32_t x, int32_t y, int surface);
void book_tab_origin(int16_t* x, int16_t* y);
void clear_box_outputs(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom);
// The second button on a player's name does nothing.
void show_player_card(uint16_t id, int action);

// The roster screens of the season hub and of the pause menu, and the book redrawn.
void open_roster();
void show_book();

// The drop rules: the staff's (line-up entries on page 0, pitchers), the fielders'
// (line-up entries on other pages, position players) and the positions'.
enum class DropRule : uint8_t { Staff, Fielders, Position };
// The change a drop makes to the book's line-up and roster (target null: none).
void apply_drop(DropRule rule, MenuNode* dragged, MenuNode* target);
// The drop actions: the change, then the book redrawn.
void staff_drop();
void fielders_drop();
void position_drop();
// Starts a drag on the activated roster node (the action of every draggable item).
void start_roster_drag();

// The manager's book before an exhibition; its DONE queues the match.
void open_pre_match_book();
