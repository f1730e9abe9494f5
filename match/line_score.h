// The line score: runs by inning of both sides with their totals, rolled open
// over the stadium between half innings.
#pragma once
#include <cstdint>

struct Actor;

constexpr int LINE_SCORE_COLUMNS = 10;  // innings from the tenth on share the last

// The inning columns shown in a row: 1 the visiting side, 2 the home side, one
// fewer while the top half is played.
int line_score_columns(int row);
void draw_line_score(Actor* actor);
// At opening step 0..5 a part of the height, at 6 the whole box.
void place_line_score(Actor* actor, int step);
