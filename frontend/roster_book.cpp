#include "frontend/roster_book.h"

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
