/*
 * Loads the names, player records and pitcher profiles from the roster files into static tables,
 * builds the season rosters and lineups, and answers questions about rosters, the current batter
 * and averages. get_player_profiles must run before the roster builders, since lineup slots come
 * from the position codes it loads. Roster and lineup access mostly goes through store_lineup and
 * store_roster, which pick the season record in the front end and the running match's side record
 * elsewhere, so one lineup check serves both. Players are compared by masked id, as roster slots
 * also carry a lineup mark.
 */
#include "league/players.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/memory.h"
#include "foundation/buffered.h"
#include "foundation/fatal.h"
#include "foundation/gamefile.h"
#include "foundation/options.h"
#include "frontend/derby.h"
#include "frontend/roster_book.h"
#include "frontend/roster_items.h"
#include "league/match_stats.h"
#include "league/season.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "onfield/actors.h"

// Each name points into player_names_buffer and each non-null profile into pitcher_profiles, so
// neither is owned by the record.
PlayerRecord player_table[PLAYER_COUNT];
PitcherProfile pitcher_profiles[PITCHER_LIMIT];
char* player_names_buffer = nullptr;

const uint16_t all_star_rosters[2][25] = {
    {372, 218, 249, 127, 126, 4, 94, 1, 2, 381, 406, 186, 65, 252, 3, 248, 379, 40, 110, 55, 148, 226, 164, 117, 396},
    {806, 591, 498, 561, 436, 467, 560, 620, 528, 574, 744, 465, 623, 839, 466, 558, 683, 846, 573, 799, 722, 567, 443,
     660, 458},
};

namespace {

// Does not return, so the loaders have no error result; they close files and free blocks before
// calling it.
[[noreturn]] void roster_file_fault(const char* file, const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %s", file, what);
    fatal_error(text, -1);
}

bool front_end() { return program_state == PS_FRONT_END; }

// Other bits are masked off before the comparison, so a mark on the slot does not hide that it is
// empty.
bool slot_empty(uint16_t id) { return (id & PLAYER_ID_MASK) == EMPTY_SLOT_ID; }

uint8_t position_code_of(uint16_t id) { return is_player_id(id) ? player_position_code(player_of(id).bytes) : 0xFF; }

}  // namespace

void load_player_names() {
    IoHandle* f = open_game_file(ROSTER_NAMES_FILE, GAME_FILE_READ);
    if (!f) roster_file_fault(ROSTER_NAMES_FILE, "could not be opened.");
    const int32_t size = IO_Seek(f, 0, IO_SEEK_END);
    IO_Seek(f, 0, IO_SEEK_SET);
    char* text = size > 0 ? static_cast<char*>(MEM_Alloc(static_cast<size_t>(size), 0)) : nullptr;
    if (!text) {
        IO_Close(f);
        roster_file_fault(ROSTER_NAMES_FILE, "could not be read into memory.");
    }
    const int32_t got = IO_Read(f, text, size);
    IO_Close(f);
    if (got != size) {
        MEM_Free(text);
        roster_file_fault(ROSTER_NAMES_FILE, "could not be read.");
    }
    // The old block goes only once the new one is read in full; the loop below then points every
    // name into the new block.
    free_player_names();
    player_names_buffer = text;
    // Name i starts where name i - 1's first zero after its first character ended it;
    // every one of the 868 must end inside the block.
    int32_t pos = 0;
    for (int i = 0; i < PLAYER_COUNT; ++i) {
        if (pos >= size) roster_file_fault(ROSTER_NAMES_FILE, "holds fewer than 868 names.");
        player_table[i].name = text + pos;
        const void* end = std::memchr(text + pos + 1, 0, static_cast<size_t>(size - pos - 1));
        if (pos + 1 >= size || !end) roster_file_fault(ROSTER_NAMES_FILE, "holds fewer than 868 names.");
        pos = static_cast<int32_t>(static_cast<const char*>(end) - text) + 1;
    }
}

// The name pointers in player_table are left as they are, so they must not be read until
// load_player_names has run again.
void free_player_names() {
    if (!player_names_buffer) return;
    MEM_Free(player_names_buffer);
    player_names_buffer = nullptr;
}

void get_player_profiles() {
    load_player_names();
    auto* block = static_cast<uint8_t*>(MEM_Alloc(PLAYERS_FILE_SIZE, 0));
    if (!block) roster_file_fault(ROSTER_PLAYERS_FILE, "could not be read into memory.");
    IoHandle* f = open_game_file(ROSTER_PLAYERS_FILE, GAME_FILE_READ);
    if (!f) {
        MEM_Free(block);
        fatal_error("Couldn't read roster info in get_player_profiles.", -1);
    }
    const int32_t got = IO_Read(f, block, static_cast<int32_t>(PLAYERS_FILE_SIZE));
    IO_Close(f);
    if (got != static_cast<int32_t>(PLAYERS_FILE_SIZE)) {
        MEM_Free(block);
        roster_file_fault(ROSTER_PLAYERS_FILE, "is shorter than 25172 bytes.");
    }
    // The bytes are copied into the table, so this block can be freed at once, unlike the one that
    // holds the names.
    for (int i = 0; i < PLAYER_COUNT; ++i) std::memcpy(player_table[i].bytes, block + i * PLAYER_FILE_BYTES, PLAYER_FILE_BYTES);
    MEM_Free(block);

    // The pitchers file has no ids: its profiles follow in player order, one for each player with
    // a non-zero pitcher class. Skipping or adding a read would shift every later profile to the
    // wrong player.
    open_buffered(ROSTER_PITCHERS_FILE);
    uint16_t n = 0;
    for (int i = 0; i < PLAYER_COUNT; ++i) {
        PlayerRecord& p = player_table[i];
        if (player_pitcher_class(p.bytes) == 0) {
            p.profile = nullptr;
            p.pitching_index = NO_PLAYER;
            continue;
        }
        // Checked before the read, which would otherwise write past the end of pitcher_profiles.
        if (n >= PITCHER_LIMIT) {
            close_buffered();
            roster_file_fault(ROSTER_PLAYERS_FILE, "names more than 404 pitchers.");
        }
        if (read_buffered(&pitcher_profiles[n], sizeof(PitcherProfile)) != sizeof(PitcherProfile)) {
            close_buffered();
            roster_file_fault(ROSTER_PITCHERS_FILE, "is too short for its pitchers.");
        }
        p.profile = &pitcher_profiles[n];
        p.pitching_index = n++;
    }
    close_buffered();
}

// In the front end side is ignored and an out-of-range team gives null; elsewhere team is ignored
// and the low bit of side picks the match record.
TeamLineup* store_lineup(int team, int side) {
    if (front_end()) return team >= 0 && team < TEAM_COUNT ? &season_record.season_lineups[team] : nullptr;
    return &team_game_records[side & 1].lineup;
}

uint16_t* store_roster(int team, int side) {
    if (front_end()) return team >= 0 && team < TEAM_COUNT ? season_record.season_rosters[team] : nullptr;
    return team_game_records[side & 1].roster;
}

// The first ten ids double as the lineup, entry 9 being the one used only with a DH. Team is not
// range-checked here, so the caller must pass one below TEAM_COUNT. Slots 25 to 32 are emptied.
void set_team_roster(int team, const uint16_t ids[25]) {
    uint16_t* roster = season_record.season_rosters[team];
    for (int s = 0; s < 33; ++s) roster[s] = s < 25 ? ids[s] : NO_PLAYER;
    TeamLineup& l = season_record.season_lineups[team];
    for (int e = 0; e < 10; ++e) {
        l.id[e] = ids[e];
        // For teams from 14 up, entry 8 is the DH whatever position that player has.
        l.slot[e] = (e == 8 && team >= 14) ? SLOT_DH : position_to_slot(position_code_of(ids[e]));
    }
}

void init_all_star_rosters() {
    set_team_roster(ALL_STAR_TEAM_1, all_star_rosters[0]);
    set_team_roster(ALL_STAR_TEAM_2, all_star_rosters[1]);
}

// Club players have consecutive ids: slot 3 of club 2 is player 2 * CLUB_PLAYERS + 3.
void init_default_rosters() {
    for (int t = 0; t < CLUB_COUNT; ++t) {
        uint16_t* roster = season_record.season_rosters[t];
        for (int s = 0; s < 33; ++s) roster[s] = s < CLUB_PLAYERS ? static_cast<uint16_t>(t * CLUB_PLAYERS + s) : NO_PLAYER;
        TeamLineup& l = season_record.season_lineups[t];
        for (int e = 0; e < 10; ++e) {
            l.id[e] = static_cast<uint16_t>(t * CLUB_PLAYERS + e);
            l.slot[e] = (e == 8 && t >= 14) ? SLOT_DH : position_to_slot(position_code_of(l.id[e]));
        }
    }
    init_all_star_rosters();
    for (uint16_t& id : season_record.free_agent_list) id = NO_PLAYER;
    // Runs last because the check searches the finished rosters for a DH. It reaches these season
    // records only while program_state is PS_FRONT_END.
    for (int t = 0; t < TEAM_COUNT; ++t) check_team_lineup(t, 0);
}

// The vacated entry loses its id but keeps its old slot code, so callers must test the id to see
// that it is empty.
void move_lineup_entry(int from, int to, int team, int side) {
    TeamLineup* l = store_lineup(team, side);
    if (!l) return;
    l->id[to] = l->id[from];
    l->slot[to] = l->slot[from];
    l->id[from] = NO_PLAYER;
}

// Converts the lineup between its nine-entry form and its ten-entry form with a DH when the rule
// in force differs from the one it was built for, then renews the lineup marks on the roster.
// Entry 9 tells the forms apart: it is filled only when a DH bats for the pitcher.
void check_team_lineup(int team, int side) {
    if (team < 0 || team >= TEAM_COUNT) return;
    TeamLineup* l = store_lineup(team, side);
    uint16_t* roster = store_roster(team, side);
    if (!l || !roster) return;
    const bool dh = dh_rule_applies() != 0;
    if (!dh && !slot_empty(l->id[9])) {
        // Each move empties the next entry, so one gap pulls up all that follow. With the DH at
        // entry 3, entry 4 moves to 3, 5 to 4 and so on, until the pitcher lands in entry 8 and
        // entry 9 is empty.
        for (int i = 0; i < 9; ++i)
            if (l->slot[i] == SLOT_DH || slot_empty(l->id[i])) move_lineup_entry(i + 1, i, team, side);
    } else if (dh && slot_empty(l->id[9])) {
        for (int i = 0; i < 9; ++i)
            if (l->slot[i] == SLOT_P) {
                move_lineup_entry(i, 9, team, side);
                break;
            }
        // These two loops carry the pitcher's gap to entry 3. If he left entry 8, entries 7 down
        // to 3 each move one later; if he left entry 1, entries 2 and 3 each move one earlier.
        for (int i = 8; i >= 4; --i)
            if (slot_empty(l->id[i])) move_lineup_entry(i - 1, i, team, side);
        for (int i = 0; i <= 2; ++i)
            if (slot_empty(l->id[i])) move_lineup_entry(i + 1, i, team, side);
        l->slot[3] = SLOT_DH;
        // The first unused player listed as DH is taken at once. Otherwise the first unused
        // non-pitcher stands until a later one with more than 50 at-bats has a higher average: 300
        // in 40 at-bats does not displace 250, but 280 in 200 does.
        uint16_t choice = NO_PLAYER;
        for (int s = 0; s < 25; ++s) {
            const uint16_t id = roster[s];
            int32_t entry;
            if (slot_empty(id) || !is_player_id(id) || find_lineup_slot(team, id, &entry, side)) continue;
            const uint8_t* b = player_of(id).bytes;
            if (player_position_code(b) == POS_DH) {
                choice = id;
                break;
            }
            if (has_pitcher_profile(id)) continue;
            if (choice == NO_PLAYER) choice = id;
            else if (player_file_at_bats(b) > 50 && player_file_average(b) > player_file_average(player_of(choice).bytes))
                choice = id;
        }
        // Lineup entries hold the bare id, without the roster's mark.
        l->id[3] = choice == NO_PLAYER ? NO_PLAYER : static_cast<uint16_t>(choice & PLAYER_ID_MASK);
    }
    for (int s = 0; s < 25; ++s) {
        uint16_t& id = roster[s];
        if (slot_empty(id)) continue;
        int32_t entry;
        // Without the DH rule entry 9 does not bat, so a player found there is not marked.
        const bool holds = find_lineup_slot(team, id, &entry, side) && (dh || entry != 9);
        id = holds ? (id | LINEUP_MARK) : (id & ~LINEUP_MARK);
    }
}

int player_on_season_roster(uint16_t id, int team) {
    if (team < 0 || team >= TEAM_COUNT || slot_empty(id)) return 0;
    for (uint16_t s : season_record.season_rosters[team])
        if (!slot_empty(s) && (s & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK)) return 1;
    return 0;
}

int player_on_team_roster(uint16_t id, int team, int side) {
    if (front_end()) return player_on_season_roster(id, team);
    if (slot_empty(id)) return 0;
    for (uint16_t s : team_game_records[side & 1].roster)
        if (!slot_empty(s) && (s & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK)) return 1;
    return 0;
}

// Looks only at the first 25 slots, so a season player in slots 25 to 32 gives -1 although
// player_on_season_roster finds him. Should an id occur twice, the higher slot is returned.
int find_roster_slot(int team, uint16_t id, int side) {
    const uint16_t* roster = store_roster(team, side);
    if (!roster || slot_empty(id)) return -1;
    for (int s = 24; s >= 0; --s)
        if (!slot_empty(roster[s]) && (roster[s] & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK)) return s;
    return -1;
}

// In an exhibition with any human count other than 1 the answer is 1 without looking at the id;
// otherwise only team1, as side 0, counts.
int player_on_human_team(uint16_t id) {
    if (game_mode != GM_SEASON && game_mode != GM_EXHIBITION && game_mode != GM_NETWORK) return 0;
    if (game_mode == GM_EXHIBITION && game_options.human_players != 1) return 1;
    return player_on_team_roster(id, game_options.team1, 0);
}

int has_pitcher_profile(uint16_t id) { return is_player_id(id) && player_of(id).profile ? 1 : 0; }

int is_starting_pitcher(uint16_t id) {
    if (!has_pitcher_profile(id)) return 0;
    const uint8_t code = player_position_code(player_of(id).bytes);
    return code == POS_SP1 || code == POS_SP2 ? 1 : 0;
}

// The derby takes its hitter from its own bracket. A simulated game reads the season lineup
// directly, whatever the program state, while other modes go through store_lineup. Indexes out of
// range give NO_PLAYER.
uint16_t current_batter_id() {
    if (game_mode == GM_DERBY)
        return derby_round < 4 && derby_hitter < 8 ? derby_hitters[derby_round][derby_hitter] : NO_PLAYER;
    const int side = batting_side & 1;
    const int team = side ? game_options.team2 : game_options.team1;
    const uint16_t order = team_game_records[side].batting_order;
    if (order > 9) return NO_PLAYER;
    if (game_mode == GM_SIMULATED)
        return team < TEAM_COUNT ? season_record.season_lineups[team].id[order] : NO_PLAYER;
    const TeamLineup* l = store_lineup(team, side);
    return l ? l->id[order] : NO_PLAYER;
}

uint16_t batter_times_up_today() {
    const BattingLine* b = batting_line_for_player(current_batter_id(), batting_side & 1);
    if (!b) return 0;
    // At-bats leave out walks, hit batsmen and sacrifices, so these are added back: 3 at-bats and
    // a walk make 4 times up.
    return static_cast<uint16_t>(b->at_bats + b->walks + b->hit_by_pitch + b->sacrifices);
}

// In derby or practice the batter comes from the actor on the field and today's counts stay 0.
// Only season mode works today's hits into the average; other modes show the player file's figure
// unchanged.
void batter_average(uint16_t* at_bats_today, uint16_t* hits_today, uint16_t* average) {
    *at_bats_today = *hits_today = *average = 0;
    if (is_derby_or_practice()) {
        const uint16_t id = batter_actor && batter_actor->motion ? batter_actor->motion->player_id : NO_PLAYER;
        if (is_player_id(id)) *average = player_file_average(player_of(id).bytes);
        return;
    }
    const uint16_t id = current_batter_id();
    if (const BattingLine* b = batting_line_for_player(id, batting_side & 1)) {
        *at_bats_today = b->at_bats;
        *hits_today = b->hits;
    }
    if (!is_player_id(id)) return;
    if (game_mode == GM_SEASON) {
        // The season line is read without being changed; today's figures are added just for this
        // result.
        const BattingLine& s = season_record.season_batting_lines[id & PLAYER_ID_MASK];
        *average = batting_average_of(s.hits + *hits_today, s.at_bats + *at_bats_today);
    } else {
        *average = player_file_average(player_of(id).bytes);
    }
}

uint16_t batting_average_of(uint32_t hits, uint32_t at_bats) {
    if (at_bats == 0) return 0;
    const uint32_t x = hits * 1000;
    // Adding the remainder before dividing rounds to the nearest thousandth, halves upward: 2 for
    // 3 gives 2002 / 3 = 667, 1 for 3 gives 1001 / 3 = 333, and 1 for 16 gives 1008 / 16 = 63.
    return static_cast<uint16_t>((x + x % at_bats) / at_bats);
}
