/*
 * Answers who is batting, who stands where and what a player may play, by reading the match
 * globals (mode, half, batting side) and the clubs' stored line-ups. Most line-up work goes
 * through one chain: a position gives a line-up entry, the entry gives a player id, and a
 * substitution puts a bench player into that entry. The rest words the inning headings, fills the
 * pitcher's repertoire and steps the derby to its next hitter. Lookups report failure as -1, so
 * callers must test for a negative result before using it as an id or index.
 */
#include "match/match_queries.h"

#include <cstdio>
#include <cstring>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "league/players.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/random.h"

int match_in_play() {
    return program_state == PS_HUMAN_BATS || program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS;
}

// Innings 1 to 9 get slots 0 to 8; the tenth and all later innings share slot 9, so a per-inning
// table needs just ten entries. An inning below 1 also lands in slot 9.
int inning_slot() { return inning >= 1 && inning <= 10 ? inning - 1 : 9; }

// Scans the ten line-up entries in order and returns the first with this position code, so a
// duplicate further down is not seen. A missing line-up gives -1, as does a position nobody holds.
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
    // The store needs no null test here: a non-negative entry means lineup_slot_of_position has
    // just found this line-up.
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
    // Both tests agreeing puts 860 first, so the two dugouts swap ends each half and `which` 0 and
    // 1 get mirrored pairs in the same half.
    const bool near_first = (which == 1) == (half_inning == 1);
    *a = near_first ? 860 : -700;
    *b = near_first ? -700 : 860;
}

// Reads half_inning and visiting_side through side0_batting, so both must already hold the values
// of the new half when this runs.
void set_half_program_state() {
    if (game_options.human_players == 1 && game_mode != GM_NETWORK)
        program_state = side0_batting() ? PS_HUMAN_BATS : PS_HUMAN_FIELDS;
    else
        program_state = PS_TWO_HUMANS;
}

namespace {

bool sided_mode() { return game_mode == GM_SEASON || game_mode == GM_EXHIBITION || game_mode == GM_NETWORK; }

int side_team(int side) { return side == 0 ? game_options.team1 : game_options.team2; }

}  // namespace

int8_t fielding_pitcher_skill() {
    // The pitcher belongs to the side not batting, so side 0 at bat selects the second skill
    // option.
    if (sided_mode() && side0_batting()) return static_cast<int8_t>(game_options.pitcher_skill_2);
    return static_cast<int8_t>(game_options.pitcher_skill_1);
}

int8_t batting_batter_skill() {
    if (sided_mode() && batting_side == 1) return static_cast<int8_t>(game_options.batter_skill_2);
    return static_cast<int8_t>(game_options.batter_skill_1);
}

// Turns an actor role into a position code and looks that up in the line-up of the side not
// batting. The batter is taken from the batting order instead, through current_batter_id.
int16_t player_for_role(int role) {
    constexpr int16_t DERBY_PITCHER = 226;
    if (game_mode == GM_DERBY) {
        if (role == ROLE_PITCHER) return DERBY_PITCHER;
        if (role == ROLE_BATTER) {
            const uint16_t id = current_batter_id();
            return id == NO_PLAYER ? -1 : static_cast<int16_t>(id);
        }
    }
    // Fielder roles 1..9 and the mitt, as line-up position codes.
    static constexpr int8_t position_of_role[10] = {-1, POS_C, POS_P, POS_1B, POS_2B, POS_SS, POS_3B,
                                                    POS_RF, POS_CF, POS_LF};
    // Stays -1 for a role that is neither a fielder, the mitt nor the batter, which the test below
    // turns into a -1 result.
    int position = -1;
    if (role >= ROLE_CATCHER && role <= ROLE_LEFT_FIELD) position = position_of_role[role];
    else if (role == ROLE_CATCHER_MITT) position = POS_C;
    else if (role == ROLE_BATTER) {
        const uint16_t id = current_batter_id();
        return id == NO_PLAYER ? -1 : static_cast<int16_t>(id);
    }
    if (position < 0) return -1;
    // The exclusive or flips 0 and 1 to get the fielding side; the mask keeps the index to one bit
    // whatever else batting_side holds.
    const int side = (batting_side ^ 1) & 1;
    // A half_inning of 255 takes club 0 rather than a club from the options.
    const int team = half_inning == 255 ? 0 : side_team(side);
    return lineup_player_at_position(team, position, side);
}

// Writes without a length check, so dest must hold the longest text; the headings below pass 16
// bytes, and "seventh" needs 8 with its terminator.
void inning_ordinal(char* dest, int inning_number, bool words) {
    static constexpr const char* word_ordinals[9] = {"first", "second", "third",  "fourth", "fifth",
                                                     "sixth", "seventh", "eighth", "ninth"};
    static constexpr const char* short_ordinals[9] = {"1st", "2nd", "3rd", "4th", "5th",
                                                      "6th", "7th", "8th", "9th"};
    // Indexed by the last digit, so 21 gives "21st" and 30 gives "30th". The teens are handled
    // before this because 11, 12 and 13 would otherwise become "11st", "12nd" and "13rd". Adding
    // 10 before the second remainder keeps the index from going negative.
    static constexpr const char* suffixes[10] = {"th", "st", "nd", "rd", "th", "th", "th", "th", "th", "th"};
    if (inning_number >= 1 && inning_number <= 9)
        std::strcpy(dest, (words ? word_ordinals : short_ordinals)[inning_number - 1]);
    else if (inning_number >= 10 && inning_number <= 19)
        std::sprintf(dest, "%dth", inning_number);
    else
        std::sprintf(dest, "%d%s", inning_number, suffixes[(inning_number % 10 + 10) % 10]);
}

void inning_heading_long(char* dest) {
    char ordinal[16];
    inning_ordinal(ordinal, inning, true);
    std::sprintf(dest, "%s of the %s", half_inning == 0 ? "Top" : "Bottom", ordinal);
}

void inning_heading_short(char* dest) {
    char ordinal[16];
    inning_ordinal(ordinal, inning, false);
    std::sprintf(dest, "%s %s", half_inning == 0 ? "TOP" : "BOT.", ordinal);
}

// Folds exact codes into groups so that fits_position can compare a player's own position with a
// wanted one without listing every pair.
uint8_t position_group(uint8_t code) {
    switch (code) {
    case POS_C: return 0;
    case POS_1B: case POS_2B: case POS_SS: case POS_3B: case POS_IF: return POS_IF;
    case POS_RF: case POS_CF: case POS_LF: case POS_OF: return POS_OF;
    case POS_DH: case POS_UT: case 19: return code;
    default: return is_pitcher_code(code) ? POS_P : 19;
    }
}

// Compares groups, except for the wanted codes 20, 21 and 22, which narrow the pitchers to the SP,
// RP and CL codes. A POS_UT player fits any infield or outfield position but neither catcher nor
// pitcher.
bool fits_position(uint16_t player, uint8_t wanted) {
    if (!is_player_id(player)) return false;
    const uint8_t own = player_position_code(player_of(player).bytes);
    const uint8_t group = position_group(own);
    switch (position_group(wanted)) {
    case 0: return group == 0;
    case POS_P:
        if (wanted == 20) return own == POS_SP1 || own == POS_SP2;
        if (wanted == 21) return own == POS_RP1 || own == POS_RP2;
        if (wanted == 22) return own == POS_CL1 || own == POS_CL2;
        return group == POS_P;
    case POS_DH: return group == POS_IF || group == POS_OF || group == POS_UT;
    case POS_OF: case POS_IF: case POS_UT: return group == position_group(wanted) || group == POS_UT;
    default: return false;
    }
}

// Copies the raw roster words, marks included, because next_bench_candidate reads LINEUP_MARK from
// them; roster and line-up must be saved and restored together to stay in step. If either store is
// missing, out is left untouched.
void save_team_lineup(int team, int side, SavedLineup* out) {
    const uint16_t* roster = store_roster(team, side);
    const TeamLineup* lineup = store_lineup(team, side);
    if (!roster || !lineup) return;
    std::memcpy(out->roster, roster, sizeof out->roster);
    std::memcpy(out->id, lineup->id, sizeof out->id);
    std::memcpy(out->slot, lineup->slot, sizeof out->slot);
}

void restore_team_lineup(int team, int side, const SavedLineup* saved) {
    uint16_t* roster = store_roster(team, side);
    TeamLineup* lineup = store_lineup(team, side);
    if (!roster || !lineup) return;
    std::memcpy(roster, saved->roster, sizeof saved->roster);
    std::memcpy(lineup->id, saved->id, sizeof saved->id);
    std::memcpy(lineup->slot, saved->slot, sizeof saved->slot);
}

// The cursor moves past each slot as it is read, so calling again with the same cursor continues
// after the last player returned. Start it at 0 for a full search.
int16_t next_bench_candidate(int team, uint8_t position, int* cursor, int16_t starter, int side) {
    const uint16_t* roster = store_roster(team, side);
    if (!roster) return -1;
    while (*cursor < 25) {
        const uint16_t entry = roster[(*cursor)++];
        // A marked roster word is passed over; for the rest the flag bits are masked off before
        // the id is used.
        if (entry & LINEUP_MARK) continue;
        const uint16_t id = entry & PLAYER_ID_MASK;
        if (!is_player_id(id) || !fits_position(id, position)) continue;
        if (starter >= 0 && id == (static_cast<uint16_t>(starter) & PLAYER_ID_MASK)) continue;
        return static_cast<int16_t>(id);
    }
    return -1;
}

// Restarts from slot 0 and discards the first n - 1 matches, so n 2 returns the second fitting
// player; running out early gives -1.
int16_t nth_bench_candidate(int team, uint8_t position, int16_t starter, int side, int n) {
    int cursor = 0;
    int16_t id = -1;
    for (int i = 0; i < n; ++i) {
        id = next_bench_candidate(team, position, &cursor, starter, side);
        if (id < 0) return -1;
    }
    return id;
}

// Finds the entry, the starter and the candidate's roster slot before changing anything, so a
// failed lookup leaves the line-up as it was. The starter is read first because the placement
// overwrites that entry.
int16_t substitute_at_position(int team, uint8_t position, int16_t candidate, int flag, int side) {
    if (candidate < 0 || position == 19) return -1;
    const int16_t entry = lineup_slot_of_position(team, position, side);
    if (entry < 0) return -1;
    const int16_t starter = lineup_player_at_position(team, position, side);
    if (starter < 0) return -1;
    const int slot = find_roster_slot(team, static_cast<uint16_t>(candidate), side);
    if (slot < 0) return -1;
    // place_in_lineup takes no side argument, so roster_side is switched for the call and then put
    // back to the side shown before.
    const uint8_t shown_side = roster_side;
    roster_side = static_cast<uint8_t>(side);
    place_in_lineup(team, slot, entry, flag);
    roster_side = shown_side;
    return starter;
}

// Each of four rounds has a 95 in 100 chance of going on, and the first miss ends them all. A
// round that finds no usable player leaves its own entry at 19 and -1, so filled entries may have
// gaps between them.
void sim_bench_substitutions(int team, BenchSubstitution out[4], int flag, int side) {
    uint8_t available[8] = {POS_C, POS_1B, POS_2B, POS_SS, POS_3B, POS_RF, POS_CF, POS_LF};
    int count = 8;
    for (int i = 0; i < 4; ++i) out[i] = {19, -1, -1};
    for (int i = 0; i < 4; ++i) {
        if (rand16() % 100 >= 95) break;
        const int pick = rand16() % count;
        const uint8_t position = available[pick];
        // Closes the gap so a position is drawn at most once: picking index 3 of 8 removes POS_SS
        // and leaves 7 to draw from.
        for (int k = pick; k + 1 < count; ++k) available[k] = available[k + 1];
        --count;
        const int16_t starter = lineup_player_at_position(team, position, side);
        if (starter < 0) continue;
        int cursor = 0, candidates = 0;
        while (next_bench_candidate(team, position, &cursor, starter, side) >= 0) ++candidates;
        if (candidates == 0) continue;
        const int r = rand16() % candidates;
        const int16_t candidate = nth_bench_candidate(team, position, starter, side, r);
        if (candidate < 0) continue;
        bool chosen = false;
        // Unused entries hold -1 and the candidate is not negative here, so only real earlier
        // substitutions can match.
        for (int k = 0; k < i; ++k) chosen |= out[k].candidate == candidate;
        if (chosen) continue;
        if (substitute_at_position(team, position, candidate, flag, side) >= 0) out[i] = {position, candidate, starter};
    }
}

void change_fielder_position(uint16_t player) {
    const int side = (batting_side ^ 1) & 1;
    const int team = side_team(side);
    const int16_t entry = lineup_slot_of_position(team, POS_P, side);
    const int slot = find_roster_slot(team, player, side);
    if (entry < 0 || slot < 0) return;
    const uint8_t shown_side = roster_side;
    roster_side = static_cast<uint8_t>(side);
    place_in_lineup(team, slot, entry, 0);
    roster_side = shown_side;
}

// Builds the four entries in a local array and copies them at the end. Outside the derby and the
// practices it reads the player id on the pitcher's actor, so that id must be set first.
void build_pitch_repertoire() {
    static constexpr uint8_t practice_codes[8] = {1, 2, 9, 5, 6, 8, 3, 7};
    static constexpr uint8_t profile_codes[16] = {NO_PITCH, 1,        2,        9,        5,        6,
                                                  3,        8,        7,        NO_PITCH, NO_PITCH, NO_PITCH,
                                                  NO_PITCH, NO_PITCH, NO_PITCH, NO_PITCH};
    uint8_t out[4] = {NO_PITCH, NO_PITCH, NO_PITCH, NO_PITCH};
    int added = 0;
    if (is_derby_or_practice()) {
        // Takes the first four toggles that are on, in table order: toggles 0, 2 and 5 give 1, 9,
        // 8 and NO_PITCH.
        for (int i = 0; i < 8 && added < 4; ++i)
            if (game_options.practice_pitch_set[i]) out[added++] = practice_codes[i];
    } else if (pitcher_actor && has_pitcher_profile(pitcher_actor->motion->player_id)) {
        const PitcherProfile& profile = *player_of(pitcher_actor->motion->player_id).profile;
        for (int i = 0; i < 4; ++i) out[i] = profile_codes[profile_pitch(profile, i)];
        added = 4;
    }
    // An empty first entry discards the whole set, later pitches included. This also covers a
    // missing pitcher actor or a pitcher without a profile.
    if (added == 0 || out[0] == NO_PITCH) {
        out[0] = 1;
        out[1] = out[2] = out[3] = NO_PITCH;
    }
    std::memcpy(pitch_repertoire, out, sizeof out);
}

// With a round count of 4, the hitter index runs 0 to 3 and then wraps to 0 as the inning goes up.
// When the innings run out it returns before refilling the outs and clearing the distance.
uint8_t derby_advance_count() {
    ++derby_hitter;
    if (derby_hitter >= round_counts[derby_round & 3]) {
        derby_hitter = 0;
        ++derby_inning;
        if (derby_inning >= derby_innings) return derby_innings;
    }
    derby_outs_left = derby_outs;
    derby_distance = 0;
    return derby_outs;
}
