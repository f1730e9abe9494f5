// Roster, line-up and trade items, and the designated-hitter rule they follow.
#pragma once

// 1 when a designated hitter bats for the pitcher in the coming game.
int dh_rule_applies();
