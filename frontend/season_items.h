// Save-slot, calendar-cell, leaders, derby and ballot items.
#pragma once

// Rebuilds the all-star ballot's category lists from the first team's league.
void fill_category_lists();
// Every ballot pick back to the first or second candidate.
void reset_ballot_marks();

extern int fill_category_lists_calls;
extern int reset_ballot_marks_calls;

struct ItemDraw;
// Draws a save-slot, calendar-cell, leaders, derby or ballot item.
void draw_data_item(const ItemDraw& d);
