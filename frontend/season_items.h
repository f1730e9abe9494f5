// Save-slot, calendar-cell, leaders, derby and ballot items, and the helpers
// the derby and ballot screens share with them.
#pragma once
#include <cstdint>

// Rebuilds the all-star ballot's category lists from the first team's league.
void fill_category_lists();
// Every ballot pick back to the first or second candidate.
void reset_ballot_marks();
// Entry index of the ballot page: its column, row, category list and pick.
void ballot_cell(int index, int* column, int* row, int* list, int* mark);
// 1 when the id stands in any category list.
int player_on_ballot(uint16_t id);

// 1 when the id is among the derby's first derby_players hitters (never 0xFFFF).
int is_derby_hitter(uint16_t id);
// How many of those slots hold a player.
int count_derby_hitters();

struct ItemDraw;
// Draws a save-slot, calendar-cell, leaders, derby or ballot item.
void draw_data_item(const ItemDraw& d);
