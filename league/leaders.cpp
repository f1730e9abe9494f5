/*
 * Ranks all players in nine statistic columns and picks from them the season leaders for the
 * record book. update_season_leaders drives it: leaders_begin allocates the work table and lends
 * it out as decomp_buffer, fill_columns computes, sorts and ranks the keys, the pick functions
 * write into the slots, and leaders_end gives everything back. The fielder picks read the season
 * lines directly, while the others depend on the ranks and so must follow fill_columns. Most picks
 * leave their output untouched when nobody fits, but best_player then writes NO_PLAYER.
 */
#include "league/leaders.h"

#include <cstring>

#include "engine/platform/memory.h"
#include "foundation/decomp.h"
#include "foundation/pc_input.h"
#include "foundation/teams.h"
#include "frontend/leaders_screen.h"
#include "frontend/next_game.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/record_book.h"
#include "league/season.h"

namespace {

constexpr int N = PLAYER_COUNT;
// The work table: per column the keys, then the ids.
int16_t* table = nullptr;
// Each player's rank per column, derived from the sorted table.
int16_t ranks[LEADER_COLUMNS][N];

// A column takes 2 * N values, keys first: column 1 has its keys from 2 * N and its ids from 3 *
// N.
int16_t* keys_of(int column) { return table + column * 2 * N; }
int16_t* ids_of(int column) { return table + column * 2 * N + N; }

// A plain cast would wrap, turning 40000 into -25536 and sending a top value to the bottom of its
// column.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// Teams from CLUB_COUNT up give -1, which matches neither league, so the picks pass their players
// over.
int league_of(uint16_t id) {
    const uint8_t team = team_of_player(id);
    return team < 14 ? 0 : team < CLUB_COUNT ? 1 : -1;
}

const BattingLine& season_batting(uint16_t id) { return season_record.season_batting_lines[id & PLAYER_ID_MASK]; }

// Needs the column sorted ascending and walks it from the top. Equal keys share a rank and the
// next lower key gets one more: 9, 9, 7 rank 0, 0, 1.
void rank_column(int column) {
    const int16_t* k = keys_of(column);
    const int16_t* ids = ids_of(column);
    for (int16_t& r : ranks[column]) r = RANK_NOT_FOUND;
    int rank = 0;
    for (int i = N - 1; i >= 0; --i) {
        if (i < N - 1 && k[i] != k[i + 1]) ++rank;
        if (ids[i] >= 0 && ids[i] < N) ranks[column][ids[i]] = static_cast<int16_t>(rank);
    }
}

// Position code to the record book's fielder order 1B, 2B, 3B, SS, RF, CF, LF, P, C.
constexpr int fielder_order[9] = {8, 7, 0, 1, 3, 2, 4, 5, 6};

bool fields_position(uint8_t code, int position) {
    if (position == POS_P) return code == POS_P || (code >= POS_SP1 && code <= POS_CL2);
    return code == position;
}

// Lower is better, as rank 0 is the largest key. Even four not-found ranks add up to only 3468.
uint16_t rank_sum_pitching(uint16_t id) {
    return static_cast<uint16_t>(rank_in_column(COL_A, id) + rank_in_column(COL_B, id) + rank_in_column(COL_C, id) +
                                 rank_in_column(COL_D, id));
}

}  // namespace

// Selection sort, ascending, moving each id with its key. Equal keys can change order: keys 5, 5,
// 3 with ids 1, 2, 3 end as 3, 5, 5 with ids 3, 2, 1.
void sort_keys(int16_t keys[], int16_t ids[], int n) {
    poll_controllers();
    for (int i = 0; i + 1 < n; ++i) {
        int low = i;
        for (int j = i + 1; j < n; ++j)
            if (keys[j] < keys[low]) low = j;
        if (low == i) continue;
        const int16_t k = keys[i], d = ids[i];
        keys[i] = keys[low], ids[i] = ids[low];
        keys[low] = k, ids[low] = d;
    }
}

int rank_in_column(int column, uint16_t player) {
    // The ranks array outlives the table, so the table test keeps a finished rebuild's ranks from
    // being returned.
    if (!table || column < 0 || column >= LEADER_COLUMNS || !is_player_id(player)) return RANK_NOT_FOUND;
    return ranks[column][player & PLAYER_ID_MASK];
}

int32_t column_key(uint16_t player, int column) {
    if (!table || column < 0 || column >= LEADER_COLUMNS || !is_player_id(player)) return -1;
    const int16_t* ids = ids_of(column);
    // Sorting has moved the entries, so a player's id no longer gives his position and must be
    // searched for.
    for (int i = 0; i < N; ++i)
        if (ids[i] == static_cast<int16_t>(player & PLAYER_ID_MASK)) return keys_of(column)[i];
    return -1;
}

// Pitchers qualify with a COL_A key of 0 or more, others need a COL_E key above 0. Without a table
// column_key gives -1 and nobody qualifies.
int not_qualified(uint16_t player) {
    if (has_pitcher_profile(player)) return column_key(player, COL_A) >= 0 ? 0 : 1;
    return column_key(player, COL_E) > 0 ? 0 : 1;
}

// Works in two passes: the 15 players with the most chances are kept, then these are ordered by
// fielding percentage.
void best_fielder(uint16_t* out, int league, int position) {
    int16_t keys[15], ids[15];
    for (int i = 0; i < 15; ++i) keys[i] = 0, ids[i] = -1;
    for (uint16_t id = 0; id < N; ++id) {
        if (league_of(id) != league || !fields_position(player_position_code(player_of(id).bytes), position)) continue;
        const int16_t chances = clamp16(season_batting(id).chances);
        // keys[0] is the smallest of the 15 because they are sorted again after each entry. It
        // starts at 0, so a player without chances never enters.
        if (chances <= keys[0]) continue;
        keys[0] = chances, ids[0] = static_cast<int16_t>(id);
        sort_keys(keys, ids, 15);
    }
    for (int i = 0; i < 15; ++i) {
        if (ids[i] < 0) {
            keys[i] = 0;
            continue;
        }
        const BattingLine& b = season_batting(static_cast<uint16_t>(ids[i]));
        // A whole percentage: 200 chances with 3 errors give 19700 / 200 = 98.
        keys[i] = b.chances ? clamp16((static_cast<int32_t>(b.chances) - b.errors) * 100 / b.chances) : 0;
    }
    sort_keys(keys, ids, 15);
    for (int i = 14; i >= 0; --i)
        if (ids[i] >= 0) {
            *out = static_cast<uint16_t>(ids[i]);
            return;
        }
}

// The lowest score wins and a tie keeps the lower id. Kind 2 takes relievers and closers without
// the qualifying test; kind 1 takes only the two starter codes.
void best_pitcher(int kind, int league, uint16_t* out) {
    uint32_t best = EXCLUDED_SCORE;
    bool found = false;
    for (uint16_t id = 0; id < N; ++id) {
        if (league_of(id) != league || !has_pitcher_profile(id)) continue;
        if (kind != 2 && not_qualified(id)) continue;
        const uint8_t code = player_position_code(player_of(id).bytes);
        if (kind == 1 && code != POS_SP1 && code != POS_SP2) continue;
        if (kind == 2 && (code < POS_RP1 || code > POS_CL2)) continue;
        uint32_t score;
        if (kind == 2) {
            // Saves weigh 64 points each, against the earned-run average in hundredths: 30 saves,
            // 20 earned runs and 180 outs give 132 * 64 + 300 = 8748.
            const PitchingLine& p = *pitching_record_for_player(id);
            score = p.outs == 0 ? EXCLUDED_SCORE
                                : static_cast<uint32_t>((162 - p.saves) * 64) + p.earned_runs * 2700u / p.outs;
        } else {
            score = rank_sum_pitching(id);
        }
        // Without the found test, a sole candidate scored EXCLUDED_SCORE could not be picked.
        if (!found || score < best) {
            best = score;
            *out = id;
            found = true;
        }
    }
}

void best_player(int league, int flagged, int kind, uint16_t* out, int skip_qualification) {
    poll_controllers();
    uint32_t best = EXCLUDED_SCORE;
    uint16_t pick = NO_PLAYER;
    const int length = season_length();
    for (uint16_t id = 0; id < N; ++id) {
        if (league_of(id) != league) continue;
        if (!skip_qualification && not_qualified(id)) continue;
        if (flagged && !(player_of(id).bytes[PB_FLAGS] & PF_LEADER)) continue;
        const BattingLine& b = season_batting(id);
        const bool pitcher = has_pitcher_profile(id) && (kind == 1 || kind == 2);
        uint32_t score;
        if (pitcher) {
            if (skip_qualification) continue;
            // The factor also multiplies team_losses: a rank sum of 5 with 60 losses scores 260
            // here, but 65 for a batter.
            score = (rank_sum_pitching(id) + b.team_losses) * 4u;
        } else if (kind == 1) {
            score = EXCLUDED_SCORE;
        } else if (b.at_bats < length) {
            score = EXCLUDED_SCORE;
        } else {
            score = static_cast<uint32_t>(skip_qualification ? 0 : rank_in_column(COL_E, id)) +
                    rank_in_column(COL_F, id) + rank_in_column(COL_G, id) + rank_in_column(COL_H, id) + b.team_losses;
        }
        // An excluded score never beats the starting value, so pick stays NO_PLAYER when everyone
        // is excluded.
        if (score < best) best = score, pick = id;
    }
    *out = pick;
}

// Tied leaders share rank 0, so several players can fit; the lowest id is taken.
void triple_leader(uint16_t* out, int league) {
    for (uint16_t id = 0; id < N; ++id) {
        if (league_of(id) != league) continue;
        if (rank_in_column(COL_E, id) == 0 && rank_in_column(COL_F, id) == 0 && rank_in_column(COL_H, id) == 0) {
            *out = id;
            return;
        }
    }
}

namespace {
uint8_t* saved_decomp = nullptr;
size_t saved_decomp_size = 0;
}  // namespace

// Must be paired with leaders_end and not nested: a second call would overwrite the table pointer
// and the saved buffer.
bool leaders_begin() {
    constexpr size_t bytes = sizeof(int16_t) * 2 * N * LEADER_COLUMNS;
    table = static_cast<int16_t*>(MEM_Alloc(bytes, 0));
    if (!table) return false;
    saved_decomp = decomp_buffer;
    saved_decomp_size = decomp_buffer_size;
    decomp_buffer = reinterpret_cast<uint8_t*>(table);
    decomp_buffer_size = bytes;
    leaders_batting = 1;
    leaders_filter = 0;
    return true;
}

namespace {

void fill_columns() {
    for (uint16_t id = 0; id < N; ++id) {
        const int16_t sid = static_cast<int16_t>(id);
        leaders_batting = 0;
        const int32_t wins = stat_value(id, 6), losses = stat_value(id, 7);
        // Braced initialisers run left to right, so leaders_batting is 0 for the first four keys
        // and 1 from the fifth on. That is how stat_value(id, 0) feeds both COL_A and COL_E. The
        // win ratio of 12 wins and 5 losses is 240; no losses divide as one.
        const int32_t key[LEADER_COLUMNS] = {
            stat_value(id, 0), wins, losses ? wins * 100 / losses : wins * 100, stat_value(id, 10),
            (leaders_batting = 1, stat_value(id, 0)), season_batting(id).home_runs, season_batting(id).stolen_bases,
            season_batting(id).rbi, stat_value(id, 8),
        };
        for (int c = 0; c < LEADER_COLUMNS; ++c) {
            keys_of(c)[id] = clamp16(key[c]);
            ids_of(c)[id] = sid;
        }
    }
    leaders_batting = 1;
    for (int c = 0; c < LEADER_COLUMNS; ++c) {
        sort_keys(keys_of(c), ids_of(c), N);
        rank_column(c);
    }
}

}  // namespace

// Restores decomp_buffer, which would otherwise go on pointing at the freed table.
void leaders_end() {
    if (!table) return;
    MEM_Free(table);
    table = nullptr;
    decomp_buffer = saved_decomp;
    decomp_buffer_size = saved_decomp_size;
}

void update_season_leaders() {
    // Clearing comes before the allocation, so a failed allocation leaves the slots cleared.
    clear_season_leaders();
    if (!leaders_begin()) return;
    uint16_t* slots = record_book.leaders;
    for (int league = 0; league < 2; ++league)
        for (int position = 0; position < 9; ++position)
            best_fielder(&slots[leader_fielder_slot(league, fielder_order[position])], league, position);
    fill_columns();
    best_pitcher(1, 0, &slots[leader_award_slot(0, 1)]);
    best_pitcher(1, 1, &slots[leader_award_slot(1, 1)]);
    best_pitcher(2, 0, &slots[leader_award_slot(0, 2)]);
    best_pitcher(2, 1, &slots[leader_award_slot(1, 2)]);
    static const struct { int league, flagged, award; } picks[4] = {{0, 1, 0}, {1, 1, 0}, {0, 0, 3}, {1, 0, 3}};
    for (const auto& p : picks) {
        uint16_t& slot = slots[leader_award_slot(p.league, p.award)];
        // The first try drops the qualifying test and the batting average, and passes over
        // pitchers. Only if it finds nobody does the second try admit qualified players, pitchers
        // included.
        best_player(p.league, p.flagged, 2, &slot, 1);
        if (slot == NO_PLAYER) best_player(p.league, p.flagged, 2, &slot, 0);
    }
    triple_leader(&slots[leader_award_slot(1, 4)], 1);
    triple_leader(&slots[leader_award_slot(0, 4)], 0);
    leaders_end();
}
