// Built-ins that read the batting state (the ball's phase, the batter's
// bonuses) and the pitcher's repertoire; until those are built they answer no
// and change nothing.
#include "builtins_table.h"
#include "onfield/script_builtins.h"

int32_t bi_contact_bonus(const int32_t*) { return 1; }
int32_t bi_power_bonus(const int32_t*) { return 1; }
int32_t bi_no_ball_in_play(const int32_t*) { return BI_NO; }
int32_t bi_ball_thrown(const int32_t*) { return BI_NO; }
int32_t bi_throw_to_next_base(const int32_t*) { return BI_NO; }
int32_t bi_pitch_slot(const int32_t*) { return BI_NO; }
