#include "frontend/roster_book.h"

#include "frontend/preferences.h"
#include "league/match_stats.h"
#include "league/players.h"

int find_lineup_slot(int team, uint16_t id, int32_t* entry, int side) {
    *entry = -1;
    const uint16_t want = id & PLAYER_ID_MASK;
    const TeamLineup* l = store_lineup(team, side);
    if (!l || want == EMPTY_SLOT_ID) return 0;
    for (int i = 0; i < 10; ++i)
        if ((l->id[i] & PLAYER_ID_MASK) == want) {
            *entry = i;
            return 1;
        }
    return 0;
}

void place_in_lineup(int team, int roster_slot, int entry, int keep) {
    constexpr uint16_t IN_LINEUP = 0x8000;
    if (roster_slot == -1) return;
    TeamLineup* lineup = store_lineup(team, roster_side);
    uint16_t* roster = store_roster(team, roster_side);
    if (!lineup || !roster || entry < 0 || entry >= 10 || roster_slot < 0 || roster_slot >= 25) return;
    const uint16_t leaving = lineup->id[entry];
    if (leaving != NO_PLAYER) {
        if (!keep) {
            const int slot = find_roster_slot(team, leaving, roster_side);
            if (slot >= 0) roster[slot] &= static_cast<uint16_t>(~IN_LINEUP);
        } else if (PitchingLine* line = roster_slot_record(leaving, roster_side)) {
            line->warm_up = 0;
        }
    }
    lineup->id[entry] = static_cast<uint16_t>(roster[roster_slot] & ~IN_LINEUP);
    roster[roster_slot] |= IN_LINEUP;
}
