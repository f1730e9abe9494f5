#include "frontend/ballot.h"

#include "league/roster_file.h"

BallotState ballot_state;
uint8_t ballot_write_in_pick;
uint8_t ballot_pitcher_page;

int ballot_state_valid(const BallotState& b) {
    for (const auto& list : b.ballot_candidates)
        for (uint16_t id : list)
            if (id != NO_PLAYER && (id & PLAYER_ID_MASK) >= PLAYER_COUNT) return 0;
    for (uint8_t pick : b.ballot_picks)
        if (pick >= BALLOT_CANDIDATES) return 0;
    return b.ballot_second <= 1 && b.ballot_page < BALLOT_PAGES;
}
