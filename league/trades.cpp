/*
 * Picks players from rosters by class and rating, and works out what a trade does to a club before
 * carrying it out. nth_of_class is the search underneath; best_player_for_position adds fallback
 * classes to it. rebuild_after_trade swaps the players and repairs the line-up,
 * finish_roster_after_trade puts the result in roster order, and trade_keeps_team_valid runs both
 * on local arrays as a test. execute_trade applies that test to both clubs and writes to
 * season_record only after every check has passed.
 */
#include "league/trades.h"

#include <cstring>
#include <vector>

#include "league/players.h"
#include "league/season.h"

namespace {

// Both tables are indexed by class and hold the class to try when that one has no player, with -1
// for none. Class 8, for instance, goes on to 17 and then to 18.
constexpr int8_t fallback_first[20] = {-1, -1, -1, -1, -1, -1, 18, 17, 17, 17, 17, 16, 16, 16, 17, -1, -1, -1, -1, -1};
constexpr int8_t fallback_second[20] = {-1, -1, -1, -1, -1, -1, -1, 18, 18, 18, 18, 18, 18, 18, 16, -1, -1, -1, -1, -1};

bool valid_entry(uint16_t id) { return id != NO_PLAYER && is_player_id(id); }

uint8_t rating_of(uint16_t id) { return player_of(id).bytes[PB_RATING]; }
uint8_t code_of(uint16_t id) { return player_position_code(player_of(id).bytes); }

bool in_class(uint16_t id, int cls) {
    const uint8_t code = code_of(id);
    switch (cls) {
        case CLASS_STARTER: return code == 13 || code == 14;
        case CLASS_RELIEF: return code == 15 || code == 16;
        case CLASS_CLOSER: return code == 17 || code == 18;
        case CLASS_NON_PITCHER: return code < 13 || code > 18;
        // This tests the id itself, not the roster slot: it has to be among the first 25 of its
        // block of CLUB_PLAYERS ids.
        case CLASS_ACTIVE_BLOCK: return (id & PLAYER_ID_MASK) % CLUB_PLAYERS <= 24;
        default:
            if (cls >= CLASS_C && cls <= CLASS_UT) return position_class_of(code) == cls;
            return true;
    }
}

// Walks a list to its end mark, at most 50 entries; calls f(index, id) for each entry.
template <typename F>
void walk(const uint16_t* list, F f) {
    // Gaps are skipped but still counted in the index, so it can serve as a roster slot. The list
    // is read as the walk goes on, and f may blank the entry it was given.
    for (int i = 0; i < TRADE_LIST_WALK && list[i] != TRADE_LIST_END; ++i)
        if (list[i] != NO_PLAYER) f(i, list[i]);
}

int count_in(const uint16_t* list) {
    int n = 0;
    walk(list, [&](int, uint16_t id) { n += valid_entry(id); });
    return n;
}

int index_of(const uint16_t* list, uint16_t id) {
    int at = -1;
    walk(list, [&](int i, uint16_t v) {
        if (at < 0 && (v & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK)) at = i;
    });
    return at;
}

bool is_pitcher(uint16_t id) { const uint8_t c = code_of(id); return c == 1 || (c >= 13 && c <= 18); }

}  // namespace

int position_class_of(int code) {
    static const int8_t classes[19] = {6, -1, 7, 8, 10, 9, 13, 12, 11, 14, 16, 17, 18, 3, 3, 4, 4, 5, 5};
    return code >= 0 && code < 19 ? classes[code] : -1;
}

int slot_class_of(int fielding_slot) {
    static const int8_t classes[10] = {6, 3, 7, 8, 10, 9, 13, 12, 11, 14};
    return fielding_slot >= 0 && fielding_slot < 10 ? classes[fielding_slot] : -1;
}

// n counts from 0, upward from the lowest rating if order is 0 and downward from the highest
// otherwise: ratings 40, 55 and 70 with n = 0 give 40 or 70. The id comes back without the line-up
// mark; -1 means there is no such player.
int nth_of_class(const uint16_t* list, int cls, int flags, int order, int n) {
    std::vector<uint16_t> picked;
    walk(list, [&](int i, uint16_t id) {
        if (!valid_entry(id)) return;
        if ((flags & TF_NOT_IN_LINEUP) && (id & LINEUP_MARK)) return;
        if ((flags & TF_IN_LINEUP) && !(id & LINEUP_MARK)) return;
        if ((flags & TF_TRADE_FLAG) && !(player_of(id).bytes[PB_FLAGS] & PF_TRADE)) return;
        // For CLASS_LATE_ENTRY n is a list index, not a rank: an entry has to lie beyond both
        // index 9 and index n, and the highest rated is returned whatever order says.
        if (cls == CLASS_LATE_ENTRY ? (i <= 9 || i <= n) : !in_class(id, cls)) return;
        picked.push_back(id & PLAYER_ID_MASK);
    });
    // Ascending by rating; the strictly smallest later one is swapped in, so equal
    // ratings keep their list order.
    for (size_t i = 0; i + 1 < picked.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < picked.size(); ++j)
            if (rating_of(picked[j]) < rating_of(picked[best])) best = j;
        std::swap(picked[i], picked[best]);
    }
    if (cls == CLASS_LATE_ENTRY) return picked.empty() ? -1 : picked.back();
    if (n < 0 || static_cast<size_t>(n) >= picked.size()) return -1;
    return order == 0 ? picked[n] : picked[picked.size() - 1 - n];
}

int best_player_for_position(const uint16_t* list, int cls, int flags, int n) {
    // The first search keeps only the trade-flag bit of flags, while the fallbacks use them all.
    // The rank n also belongs to the first search alone; a fallback takes the best player it
    // finds.
    int id = nth_of_class(list, cls, flags & TF_TRADE_FLAG, 1, n);
    if (id < 0 && cls >= 0 && cls < 20 && fallback_first[cls] >= 0) id = nth_of_class(list, fallback_first[cls], flags, 1, 0);
    if (id < 0 && cls >= 0 && cls < 20 && fallback_second[cls] >= 0) id = nth_of_class(list, fallback_second[cls], flags, 1, 0);
    if (id < 0 && cls == CLASS_DH) id = nth_of_class(list, CLASS_UT, flags, 1, 0);
    return id;
}

void get_team_roster(int team, uint16_t out[34]) {
    // A team out of range gives 33 empty entries, so the caller still gets a properly ended list.
    for (int s = 0; s < 33; ++s) out[s] = team >= 0 && team < TEAM_COUNT ? season_record.season_rosters[team][s] : NO_PLAYER;
    out[33] = TRADE_LIST_END;
}

int find_in_trade_list(uint16_t id, const uint16_t* list) { return index_of(list, id); }

// Returns a position code, that of the player n places above the club's lowest rated, or -1 if
// there is none.
int team_position_rating(int team, int n) {
    if (team < 0 || team >= CLUB_COUNT) return -1;
    uint16_t roster[34];
    get_team_roster(team, roster);
    const int id = nth_of_class(roster, CLASS_ANY, 1, 0, n);
    return id < 0 ? -1 : code_of(static_cast<uint16_t>(id));
}

int rebuild_after_trade(int team, const uint16_t* outgoing, const uint16_t* incoming, uint16_t roster[ROSTER_WORK],
                        uint16_t lineup[10]) {
    if (team < 0 || team >= CLUB_COUNT) return 0;
    for (int e = 0; e < 10; ++e) lineup[e] = season_record.season_lineups[team].id[e];
    for (int i = 0; i < ROSTER_WORK; ++i) roster[i] = NO_PLAYER;
    std::memcpy(roster, season_record.season_rosters[team], 33 * sizeof(uint16_t));
    // Incoming players are added from index 33 on before anyone leaves, so that they can take over
    // a line-up place. More than five fail the trade.
    int end = 33, added = 0;
    bool too_many = false;
    walk(incoming, [&](int, uint16_t id) {
        if (++added > 5 || end + 1 >= ROSTER_WORK) too_many = true;
        else roster[end++] = id & PLAYER_ID_MASK;
    });
    roster[end] = TRADE_LIST_END;
    if (too_many) return 0;
    const uint8_t* slots = season_record.season_lineups[team].slot;
    bool ok = true;
    walk(outgoing, [&](int, uint16_t out) {
        if (!ok) return;
        const int at = index_of(roster, out);
        if (at < 0) {
            ok = false;
            return;
        }
        roster[at] = NO_PLAYER;
        for (int e = 0; e < 10; ++e) {
            if (lineup[e] == NO_PLAYER || (lineup[e] & PLAYER_ID_MASK) != (out & PLAYER_ID_MASK)) continue;
            const int sub = best_player_for_position(roster, slot_class_of(slots[e]), TF_NOT_IN_LINEUP, 0);
            if (sub < 0) {
                ok = false;
                return;
            }
            // The substitute moves into the leaving player's entry and his own is blanked, so he
            // is listed once. If he is to leave later in the same list, his turn finds him there
            // and replaces him again.
            roster[index_of(roster, static_cast<uint16_t>(sub))] = NO_PLAYER;
            roster[at] = static_cast<uint16_t>(sub | LINEUP_MARK);
            lineup[e] = static_cast<uint16_t>(sub);
            break;
        }
    });
    return ok ? 1 : 0;
}

int finish_roster_after_trade(int team, const uint16_t* outgoing, const uint16_t* incoming,
                              uint16_t roster[ROSTER_WORK], uint16_t lineup[10], uint16_t released[ROSTER_WORK]) {
    uint16_t pool[ROSTER_WORK];
    if (!rebuild_after_trade(team, outgoing, incoming, pool, lineup)) return 0;
    auto holds_entry = [&](uint16_t id) {
        for (int e = 0; e < 10; ++e)
            if (lineup[e] != NO_PLAYER && (lineup[e] & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK)) return true;
        return false;
    };
    int placed = 0, pitchers = 0;
    auto place = [&](int at_pool, uint16_t mark) {
        const uint16_t id = pool[at_pool] & PLAYER_ID_MASK;
        roster[placed] = static_cast<uint16_t>(id | mark);
        pitchers += is_pitcher(id);
        pool[at_pool] = NO_PLAYER;
        ++placed;
    };
    walk(pool, [&](int i, uint16_t id) {
        if (valid_entry(id) && holds_entry(id)) place(i, LINEUP_MARK);
    });
    bool ok = true;
    bool fallback = false;
    // The line-up is already placed. Next come the best of CLASS_ACTIVE_BLOCK, or non-pitchers
    // once 12 pitchers are in. When that finds nobody, non-pitchers fill up to 25 and anyone the
    // rest. Running out of players fails only with fewer than 25 placed.
    while (placed < 33) {
        int pick = -1;
        if (!fallback) {
            pick = best_player_for_position(pool, pitchers < 12 ? CLASS_ACTIVE_BLOCK : CLASS_NON_PITCHER, 0, 0);
            if (pick < 0) fallback = true;
        }
        if (fallback) {
            pick = best_player_for_position(pool, placed <= 24 ? CLASS_NON_PITCHER : CLASS_ANY, 0, 0);
            if (pick < 0) {
                ok = placed > 24;
                break;
            }
        }
        place(index_of(pool, static_cast<uint16_t>(pick)), placed < 10 ? LINEUP_MARK : 0);
    }
    if (!ok) return 0;
    for (int i = placed; i < ROSTER_WORK; ++i) roster[i] = NO_PLAYER;
    int r = 0;
    // Whoever is left over is released, best first. A full club of 33 that gets three players for
    // one has 35 and releases 2.
    for (int pick; (pick = nth_of_class(pool, CLASS_ANY, 0, 1, 0)) >= 0;) {
        released[r++] = static_cast<uint16_t>(pick);
        pool[index_of(pool, static_cast<uint16_t>(pick))] = NO_PLAYER;
    }
    released[r] = TRADE_LIST_END;
    return 1;
}

int trade_keeps_team_valid(int team, const uint16_t* outgoing, const uint16_t* incoming) {
    uint16_t roster[ROSTER_WORK], lineup[10];
    if (!rebuild_after_trade(team, outgoing, incoming, roster, lineup)) return 0;
    // A player in entries 25 to 32 of a club's roster before the trade counts towards the 25
    // players, but not towards the pitchers or positions.
    auto in_reserve = [](uint16_t id) {
        for (int t = 0; t < CLUB_COUNT; ++t)
            for (int s = 25; s < 33; ++s) {
                const uint16_t r = season_record.season_rosters[t][s];
                if (r != NO_PLAYER && (r & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK)) return true;
            }
        return false;
    };
    int by_code[19] = {};
    int players = 0, pitchers = 0;
    walk(roster, [&](int, uint16_t id) {
        if (!valid_entry(id)) return;
        ++players;
        if (in_reserve(id)) return;
        const uint8_t code = code_of(id);
        if (code < 19) ++by_code[code];
        pitchers += is_pitcher(id);
    });
    const int starters = by_code[POS_SP1] + by_code[POS_SP2];
    if (players < 25 || pitchers < 10 || pitchers > 12 || starters < 4) return 0;
    // Each spare covers one gap and is then used up. With no 2B or SS, one IF and one UT, the IF
    // covers 2B and the UT covers SS; if OF and DH are missing too, nobody is left for DH and the
    // trade fails.
    int ut = by_code[POS_UT], inf = by_code[POS_IF], of = by_code[POS_OF];
    if (by_code[POS_C] == 0) {
        if (ut == 0) return 0;
        --ut;
    }
    for (int code : {POS_1B, POS_2B, POS_3B, POS_SS}) {
        if (by_code[code]) continue;
        if (inf) --inf;
        else if (ut) --ut;
        else return 0;
    }
    for (int code : {POS_RF, POS_CF, POS_LF}) {
        if (by_code[code]) continue;
        if (of) --of;
        else if (ut) --ut;
        else return 0;
    }
    if (by_code[POS_DH] == 0 && inf + of + ut == 0) return 0;
    uint16_t released[ROSTER_WORK];
    // The last test is a trial run in local arrays, so season_record stays as it is.
    return finish_roster_after_trade(team, outgoing, incoming, roster, lineup, released);
}

int execute_trade(int team_a, int team_b, const uint16_t* list_a, const uint16_t* list_b) {
    // Both clubs must stay complete: a script may carry out a trade it never validated.
    if (!trade_keeps_team_valid(team_a, list_a, list_b) || !trade_keeps_team_valid(team_b, list_b, list_a)) return 0;
    uint16_t roster[2][ROSTER_WORK], lineup[2][10], released[2][ROSTER_WORK];
    if (!finish_roster_after_trade(team_a, list_a, list_b, roster[0], lineup[0], released[0]) ||
        !finish_roster_after_trade(team_b, list_b, list_a, roster[1], lineup[1], released[1]))
        return 0;
    // The released players of both clubs need room among the free agents. Nothing has been written
    // to season_record up to here, so a return of 0 leaves the season unchanged.
    int free_entries = 0;
    for (uint16_t id : season_record.free_agent_list) free_entries += id == NO_PLAYER;
    if (count_in(released[0]) + count_in(released[1]) > free_entries) return 0;
    for (int k = 0; k < 2; ++k) {
        walk(released[k], [&](int, uint16_t id) {
            for (uint16_t& slot : season_record.free_agent_list)
                if (slot == NO_PLAYER) {
                    slot = id & PLAYER_ID_MASK;
                    break;
                }
        });
        const int team = k ? team_b : team_a;
        TeamLineup& l = season_record.season_lineups[team];
        for (int e = 0; e < 10; ++e) l.id[e] = lineup[k][e];
        for (int s = 0; s < 33; ++s) {
            uint16_t id = roster[k][s];
            if (id != NO_PLAYER) {
                // The mark is taken off and set again from the line-up just stored, so that roster
                // and line-up agree.
                id &= static_cast<uint16_t>(~LINEUP_MARK);
                for (int e = 0; e < 10; ++e)
                    if (l.id[e] != NO_PLAYER && (l.id[e] & PLAYER_ID_MASK) == id) id |= LINEUP_MARK;
            }
            season_record.season_rosters[team][s] = id;
        }
    }
    return 1;
}
