// Roster, line-up and trade items, and the line-up rules they follow.
#pragma once
#include <cstdint>

struct MenuNode;

// 1 when a designated hitter bats for the pitcher in the coming game.
int dh_rule_applies();

// An id that names a player of the table (low 10 bits below 868); the rest show
// "INVALID PLAYER", start no drag and count as no pitcher.
bool usable_player_id(uint16_t id);
// The fielding-slot names "C" .. "DH"; "" past 9.
const char* fielding_slot_name(int slot);

// 0 while, in a match, the slot's player is at the plate with the count started.
int lineup_slot_open(int team, int slot);
// Whether the user may change this batting-order slot on the current page.
int lineup_slot_editable(int team, int slot);
// Whether a listed pitcher may be put into the line-up.
int pitcher_selectable(int team, uint16_t player);
int before_trade_deadline();
// The club of roster_side and its league (0 for clubs below 14).
void book_team(uint8_t* team, uint8_t* league);
void roster_tab_place(int16_t* x, int16_t* y, int* frame, int* frame2, int index);
void clear_box_on_view_pages(MenuNode* node);

struct ItemDraw;
// Draws a roster, line-up or trade item (types 73-208, 296-299, 302).
void draw_roster_item(const ItemDraw& d);
