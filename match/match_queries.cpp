#include "match/match_queries.h"

#include "foundation/options.h"
#include "league/players.h"
#include "match/match_setup.h"
#include "match/match_state.h"

int match_in_play() {
    return program_state == PS_HUMAN_BATS || program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS;
}

int inning_slot() { return inning >= 1 && inning <= 10 ? inning - 1 : 9; }

int16_t lineup_slot_of_position(int team, int position, int side) {
    const TeamLineup* l = store_lineup(team, side);
    if (!l) return -1;
    for (int i = 0; i < 10; ++i)
        if (l->slot[i] == position) return static_cast<int16_t>(i);
    return -1;
}

int16_t lineup_player_at_position(int team, int position, int side) {
    const int16_t i = lineup_slot_of_position(team, position, side);
    if (i < 0) return -1;
    return static_cast<int16_t>(store_lineup(team, side)->id[i]);
}

uint32_t side0_batting() {
    if (game_mode != GM_NETWORK && visiting_side == 0) return half_inning == 0 ? 1 : 0;
    return half_inning == 1 ? 1 : 0;
}

bool is_derby_or_practice() {
    return game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE || game_mode == GM_PITCHING_PRACTICE ||
           game_mode == GM_FIELDING_PRACTICE;
}

void dugout_x_pair_by_half(uint8_t which, int16_t* a, int16_t* b) {
    const bool near_first = (which == 1) == (half_inning == 1);
    *a = near_first ? 860 : -700;
    *b = near_first ? -700 : 860;
}
