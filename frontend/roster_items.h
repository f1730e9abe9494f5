// Roster, line-up and trade items, and the designated-hitter rule they follow.
#pragma once

// 1 when a designated hitter bats for the pitcher in the coming game.
int dh_rule_applies();

struct ItemDraw;
// Draws a roster, line-up or trade item (types 73-208, 296-299, 302).
void draw_roster_item(const ItemDraw& d);
