#include "frontend/roster_items.h"

#include "foundation/options.h"

int dh_rule_applies() {
    if (game_mode == GM_SEASON || game_mode == GM_SIMULATED || prefs_head.dh_rule == 0)
        return game_options.park_team < 14 ? 1 : 0;
    return prefs_head.dh_rule == 1 ? 1 : 0;
}
