// The player-moves screen: the human club's active and reserve roster beside a
// partner club or the free agents, releases, signings, trades and the computer's offers.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

constexpr int LEFT_MARKS = 33;   // the human club's slots: 0-24 active, 25-32 reserve
constexpr int RIGHT_MARKS = 36;  // the partner's 33 slots or the 36 free agents
constexpr int FIRST_RESERVE = 25;
constexpr uint8_t FREE_AGENTS = 0x80;  // trade_partner bit: the right list is the pool

extern uint8_t left_marks[LEFT_MARKS];
extern uint8_t right_marks[RIGHT_MARKS];
extern uint8_t moves_release_dialog;  // 1 the release dialog, 0 the offer dialog
extern const char* trade_message;      // the answer the last confirmed offer showed

extern const MenuItemDecl* const menu_player_moves[];
extern const MenuItemDecl* const menu_trade_confirm[];

// Marks counted: the left active (0-24) and reserve (25-32) slots, the right
// active (0-24), reserve (25-32) and all.
int left_active_marked();
int left_reserve_marked();
int right_active_marked();
int right_reserve_marked();
int right_marked();
// 1 while the computer's offer is on show.
int offer_on_show();
// The human club's filled reserve slots (25-32).
int filled_reserve_slots();
// The roster (33 slots) on the right, or the pool when the free agents are shown.
uint16_t* right_roster();

// The book's moves button: may make a computer offer, then shows the screen.
void open_moves_from_book();
void open_player_moves(int load_picture);

// The screen's actions.
void previous_partner();
void next_partner();
void other_league_partner();
void toggle_free_agents();
void promote_demote();
void confirm_release_dialog();
void offer_or_sign();
void view_offer();
void confirm_trade_dialog();
void back_from_dialog();
void decline_offer();
