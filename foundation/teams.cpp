/*
 * Splits the one team table into four name arrays indexed by team id, and stops the build if the
 * table's size, id order or prefix lengths break what those arrays rely on.
 */
#include "foundation/teams.h"

#include "data/teams/team_table.h"

static_assert(TEAM_TABLE_COUNT == TEAM_COUNT);

namespace {

constexpr int Length(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

constexpr bool TableSound() {
    for (int i = 0; i < TEAM_COUNT; ++i) {
        if (team_table[i].id != i) return false;
        if (Length(team_table[i].prefix) != (i < CLUB_COUNT ? 4 : 2)) return false;
    }
    return true;
}
static_assert(TableSound(), "teams.inc lists the teams by id; a club's prefix has four letters, an all-star team's two");

// The member pointer picks the column, so one loop fills each array. Only the pointers are copied;
// the strings stay the table's.
template <const char* const TeamEntry::*Field>
constexpr TeamNames Column() {
    TeamNames out{};
    for (int i = 0; i < TEAM_COUNT; ++i) out[i] = team_table[i].*Field;
    return out;
}

}  // namespace

const TeamNames team_city_names = Column<&TeamEntry::place>();
const TeamNames team_short_names = Column<&TeamEntry::short_name>();
const TeamNames team_asset_prefixes = Column<&TeamEntry::prefix>();
const TeamNames team_club_names = Column<&TeamEntry::club>();
