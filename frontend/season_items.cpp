#include "frontend/season_items.h"

int fill_category_lists_calls;
int reset_ballot_marks_calls;

void fill_category_lists() { ++fill_category_lists_calls; }

void reset_ballot_marks() { ++reset_ballot_marks_calls; }
