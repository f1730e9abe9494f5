/*
 * Limits a park team to the clubs' range, and stores the result back so later readers find it
 * corrected.
 */
#include "league/park.h"

#include "foundation/options.h"
#include "foundation/teams.h"

namespace {
constexpr int DEFAULT_PARK = 12;
}

int park_index(int park_team) { return park_team >= 0 && park_team < CLUB_COUNT ? park_team : DEFAULT_PARK; }

int clamp_park_index() {
    game_options.park_team = static_cast<int8_t>(park_index(game_options.park_team));
    return game_options.park_team;
}
