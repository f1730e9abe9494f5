/*
 * Builds the default league from one random stream, then turns it into roster file images and the
 * announcer's clip lists. generate_league settles the fielding positions first and makes the
 * players in id order: name, position and classes, batting figures, and a profile for pitchers. A
 * draw moves the stream on, so adding, removing or reordering one changes what is generated after
 * it. The encoders and clip functions draw nothing and rely on a player's place in the vector
 * being his id.
 */
#include "tools/rostergen/rostergen.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

#include "frontend/derby.h"

namespace {

// One list of name parts is read three times. Each pass lets one macro yield its string and a
// comma and empties the other two, so an entry lands in the table of its own kind.
const char* const given_names[] = {
#define GIVEN(n) n,
#define FIRST(n)
#define ENDING(n)
#include "data/rosters/name_parts.inc"
#undef GIVEN
#undef FIRST
#undef ENDING
};
const char* const first_parts[] = {
#define GIVEN(n)
#define FIRST(n) n,
#define ENDING(n)
#include "data/rosters/name_parts.inc"
#undef GIVEN
#undef FIRST
#undef ENDING
};
const char* const endings[] = {
#define GIVEN(n)
#define FIRST(n)
#define ENDING(n) n,
#include "data/rosters/name_parts.inc"
#undef GIVEN
#undef FIRST
#undef ENDING
};

// Takes the array by reference, so a pointer passed by mistake doesn't compile.
template <typename T, size_t N>
constexpr int count_of(const T (&)[N]) { return static_cast<int>(N); }

// A 64-bit xorshift generator. A state of zero would yield zeros without end; the added constant
// keeps seed 0 from starting there.
struct Rng {
    uint64_t s;
    explicit Rng(uint32_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
    // Both ends count, so range(0, 7) has eight outcomes. hi must not be below lo: one less would
    // make the divisor zero.
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }
    // Roughly normal, mean 0 and spread 1.
    double normal() {
        // Six draws from 0 up to 1 sum to 3 on average with a spread of about 0.707, the root of
        // 6/12. The result stays within about 4.25 of zero.
        double t = 0;
        for (int i = 0; i < 6; ++i) t += (next() % 10000) / 10000.0;
        return (t - 3.0) / 0.707;
    }
    bool chance(int percent) { return range(0, 99) < percent; }
};

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Offsets within a club: 0-7 the fielders, 8 the designated hitter, 9-13 starters,
// 14-18 relievers, 19-23 the bench, 24 the closer, 25-30 reserves (29 and 30 pitchers).
constexpr uint8_t bench_codes[5] = {POS_C, POS_IF, POS_OF, POS_UT, POS_IF};
constexpr uint8_t reserve_codes[6] = {POS_OF, POS_IF, POS_UT, POS_C, POS_SP1, POS_RP1};
// fielder_positions works with indexes 0-7 into this table and turns them into codes at its end.
constexpr uint8_t fielder_codes[8] = {POS_C, POS_1B, POS_2B, POS_SS, POS_3B, POS_RF, POS_CF, POS_LF};

// Positions of offsets 0-7 per club, so that the first eight of each all-star list
// (its starters) cover the eight positions.
void fielder_positions(Rng& rng, uint8_t out[CLUB_COUNT][8]) {
    // Player ids, which divide into club and offset: with 31 players a club, 372 is club 12,
    // offset 0, and 127 is club 4, offset 3.
    static const uint16_t stars[2][8] = {{372, 218, 249, 127, 126, 4, 94, 1}, {806, 591, 498, 561, 436, 467, 560, 620}};
    int cell_club[16], cell_offset[16];
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < 8; ++i) cell_club[l * 8 + i] = stars[l][i] / CLUB_PLAYERS, cell_offset[l * 8 + i] = stars[l][i] % CLUB_PLAYERS;
    int assigned[16];
    // Backtracking over the sixteen cells: distinct within a list and within a club.
    auto fits = [&](int cell, int pos) {
        // Looks at earlier cells alone, since later ones may be unset or left over from an
        // abandoned try.
        for (int c = 0; c < cell; ++c) {
            if (assigned[c] != pos) continue;
            if (c / 8 == cell / 8 || cell_club[c] == cell_club[cell]) return false;
        }
        return true;
    };
    int start = rng.range(0, 7);
    auto solve = [&](auto& self, int cell) -> bool {
        if (cell == 16) return true;
        for (int k = 0; k < 8; ++k) {
            // The cell number shifts the order of tries, so neighbouring cells begin with
            // different positions: with start 3, cell 0 tries 3 first and cell 1 tries 4.
            const int pos = (start + k + cell) % 8;
            if (!fits(cell, pos)) continue;
            assigned[cell] = pos;
            if (self(self, cell + 1)) return true;
        }
        // Nothing fits here, so the cell before this one moves on to its next choice.
        return false;
    };
    solve(solve, 0);
    for (int t = 0; t < CLUB_COUNT; ++t) {
        int pos_at[8];
        bool used[8] = {};
        // -1 marks an offset that no all-star cell has claimed.
        std::fill(pos_at, pos_at + 8, -1);
        for (int c = 0; c < 16; ++c)
            if (cell_club[c] == t) pos_at[cell_offset[c]] = assigned[c], used[assigned[c]] = true;
        std::vector<int> rest;
        for (int p = 0; p < 8; ++p)
            if (!used[p]) rest.push_back(p);
        // Shuffles the positions left over. As many remain as there are open offsets, because two
        // cells of one club never share a position.
        for (size_t i = rest.size(); i > 1; --i) std::swap(rest[i - 1], rest[rng.range(0, static_cast<int>(i) - 1)]);
        size_t r = 0;
        for (int o = 0; o < 8; ++o) out[t][o] = fielder_codes[pos_at[o] >= 0 ? pos_at[o] : rest[r++]];
    }
}

// Offsets 9-18 and 24 take a draw, the others none. Offsets 17 and 18 get a closer's code like 24.
uint8_t code_at(const uint8_t fielders[8], int offset, Rng& rng) {
    if (offset < 8) return fielders[offset];
    if (offset == 8) return POS_DH;
    if (offset <= 13) return static_cast<uint8_t>(rng.chance(50) ? POS_SP1 : POS_SP2);
    if (offset <= 16) return static_cast<uint8_t>(rng.chance(50) ? POS_RP1 : POS_RP2);
    if (offset <= 18 || offset == 24) return static_cast<uint8_t>(rng.chance(50) ? POS_CL1 : POS_CL2);
    if (offset <= 23) return bench_codes[offset - 19];
    return reserve_codes[offset - 25];
}

// Depends on the pitching codes lying unbroken from POS_SP1 to POS_CL2, with no fielder's code
// among them.
bool is_pitching_code(uint8_t code) { return code >= POS_SP1 && code <= POS_CL2; }

// Batting figures: a regular plays about 550 at-bats for about .270, a home run in
// 30 at-bats and a walk in 10 plate appearances. Tuned so that a simulated season
// scores about 4.7 runs and a home run a team game at about .265.
void make_batting(GenPlayer& p, int offset, Rng& rng) {
    // body_class, code, bats and speed_class are read here, so they have to be set before the
    // call.
    const bool pitcher = p.body_class != 0;
    const int at_bats = pitcher ? rng.range(12, 60)
                        : offset <= 8 ? rng.range(460, 620)
                        : offset <= 23 ? rng.range(140, 330)
                                       : rng.range(40, 160);
    const double talent = rng.normal();
    const double average = pitcher ? 0.120 + 0.030 * talent : 0.266 + 0.026 * talent + (offset <= 8 ? 0.006 : -0.008);
    const double power = std::max(0.15, 1.0 + 0.5 * rng.normal() + (p.code == POS_1B || p.code == POS_DH ? 0.4 : 0.0) -
                                            (p.code == POS_SS || p.code == POS_2B ? 0.3 : 0.0));
    const double eye = std::max(0.3, 1.0 + 0.3 * rng.normal());
    p.at_bats = static_cast<uint16_t>(at_bats);
    // A regular of talent 0 (.272) with 550 at-bats gets 149.6 + 0.5, cut to 150 hits. The upper
    // limits here and below also keep the counts within a byte.
    const int hits = clamp(static_cast<int>(at_bats * std::clamp(average, 0.050, 0.370) + 0.5), 1, 250);
    // Power 1.0 over 550 at-bats gives 19 home runs. The limit of two fifths of the hits leaves
    // room for the other kinds.
    const int hr = clamp(static_cast<int>(at_bats * (pitcher ? 0.004 : 0.034 * power) + 0.5), 0, hits * 2 / 5);
    const int triples = clamp(static_cast<int>(hits * (0.045 - 0.010 * p.speed_class) + 0.5), 0, 20);
    // Limited to the hits left after home runs and triples, so the singles can't come out
    // negative.
    const int doubles = clamp(static_cast<int>(hits * (0.19 + 0.02 * rng.normal()) + 0.5), 0, hits - hr - triples);
    const int walks = clamp(static_cast<int>(at_bats * (pitcher ? 0.05 : 0.115 * eye) + 0.5), 1, 200);
    const int rbi = clamp(static_cast<int>(hr * 1.6 + (hits - hr) * 0.27 + rng.range(0, 6)), 0, 200);
    static const int steal_top[4] = {60, 24, 10, 3};
    // Multiplies before dividing, as at_bats / 550 alone would be 0 for anyone below 550 at-bats.
    const int stolen = pitcher ? 0 : rng.range(0, steal_top[p.speed_class]) * at_bats / 550;
    p.hits = static_cast<uint8_t>(hits);
    p.home_runs = static_cast<uint8_t>(hr);
    p.triples = static_cast<uint8_t>(triples);
    p.doubles = static_cast<uint8_t>(doubles);
    p.walks = static_cast<uint8_t>(walks);
    p.rbi = static_cast<uint8_t>(rbi);
    p.stolen = static_cast<uint8_t>(stolen);
    p.ground = static_cast<uint8_t>(clamp(44 - static_cast<int>(power * 6) + rng.range(-5, 5), 25, 60));
    p.fly = static_cast<uint8_t>(clamp(26 + static_cast<int>(power * 7) + rng.range(-5, 5), 15, 50));
    p.line = static_cast<uint8_t>(100 - p.ground - p.fly);
    const int pull = rng.range(34, 46), opposite = rng.range(22, 30);
    // A left-handed batter pulls to the right. A switch hitter gets one side by an even draw.
    const bool lefty = p.bats == 1 || (p.bats == 2 && rng.chance(50));
    p.left = static_cast<uint8_t>(lefty ? opposite : pull);
    p.right = static_cast<uint8_t>(lefty ? pull : opposite);
    p.centre = static_cast<uint8_t>(100 - p.left - p.right);
    p.swing = static_cast<uint8_t>(clamp(50 + static_cast<int>(talent * 12), 10, 90));
    p.percent = static_cast<uint8_t>(clamp(50 + static_cast<int>(eye * 20 - 20) + rng.range(-15, 15), 5, 95));
}

// Pitching figures from a season's innings: about a hit an inning, four walks and
// eight or nine strikeouts a nine innings, an earned-run average that follows them.
void make_pitching(GenPlayer& p, Rng& rng) {
    PitcherProfile& f = p.profile;
    const bool starter = p.code == POS_SP1 || p.code == POS_SP2;
    const bool closer = p.code == POS_CL1 || p.code == POS_CL2;
    const double skill = rng.normal();
    const int innings = starter ? rng.range(140, 228) : closer ? rng.range(55, 85) : rng.range(45, 95);
    const int hits = clamp(static_cast<int>(innings * (0.97 - 0.07 * skill + 0.05 * rng.normal())), 10, 250);
    const int walks = clamp(static_cast<int>(innings * (0.47 - 0.04 * skill + 0.03 * rng.normal())), 4, 120);
    const int strikeouts = clamp(static_cast<int>(innings * (0.95 + 0.12 * skill + 0.08 * rng.normal())), 10, 320);
    // Hits and walks an inning drive the earned-run average, kept in hundredths. Before the random
    // part, 1.33 gives about 4.05 and each 0.1 more adds 0.55.
    const double whip = static_cast<double>(hits + walks) / innings;
    const int era = clamp(static_cast<int>((4.05 + (whip - 1.33) * 5.5 + 0.3 * rng.normal()) * 100), 150, 720);
    f = {};
    f.velocity = static_cast<uint8_t>(clamp(95 + static_cast<int>(skill * 4) + rng.range(-3, 3), 82, 110));
    f.move_class = static_cast<uint8_t>(rng.range(0, 3));
    // Four pitches, the first always thrown; nibbles 1-8.
    uint8_t pitches[4] = {1, 0, 0, 0};
    const int extra = starter ? rng.range(2, 3) : rng.range(1, 2);
    for (int k = 1; k <= extra; ++k) {
        uint8_t c;
        // Draws again while the pitch is among the k already chosen. Seven values serve at most
        // three picks, so a free one remains.
        do c = static_cast<uint8_t>(rng.range(2, 8));
        while (std::find(pitches, pitches + k, c) != pitches + k);
        pitches[k] = c;
    }
    // Two pitches a byte, the earlier in the high nibble: 1, 5, 3, 0 become 0x15 and 0x30.
    f.pitches[0] = static_cast<uint8_t>(pitches[0] << 4 | pitches[1]);
    f.pitches[1] = static_cast<uint8_t>(pitches[2] << 4 | pitches[3]);
    put_be16(f.era, static_cast<uint16_t>(era));
    f.innings = static_cast<uint8_t>(innings);
    f.hits = static_cast<uint8_t>(hits);
    put_be16(f.strikeouts, static_cast<uint16_t>(strikeouts));
    f.walks = static_cast<uint8_t>(walks);
    const int decisions = starter ? innings / 7 : rng.range(2, 9);
    // An average of 4.20 wins half the decisions, and a run less adds 0.08 to the share: at 3.20,
    // 30 decisions give 17.4, so 17 wins and 13 losses.
    const int wins = clamp(static_cast<int>(decisions * (0.5 + (4.2 - era / 100.0) * 0.08)), 0, decisions);
    f.wins = static_cast<uint8_t>(wins);
    f.losses = static_cast<uint8_t>(decisions - wins);
    f.saves = static_cast<uint8_t>(closer ? rng.range(18, 44) : starter ? 0 : rng.range(0, 6));
    // Whole-number steps: an average of 3.20 adds 80 / 8 = 10, and 200 strikeouts in 200 innings
    // add (9 - 6) * 2 = 6, for a rating of 76.
    p.rating = static_cast<uint8_t>(clamp(60 + (400 - era) / 8 + (strikeouts * 9 / innings - 6) * 2, 20, 99));
    p.liked_pitch = static_cast<uint8_t>(rng.range(1, 7));
    p.pitch_type = static_cast<uint8_t>(rng.range(1, 7));
}

// Full names are unique, surnames may repeat. The set refuses a name it holds and the loop draws
// afresh, so the lists must offer at least as many combinations as there are players.
std::string unique_name(Rng& rng, std::set<std::string>& taken) {
    for (;;) {
        std::string surname = std::string(first_parts[rng.range(0, count_of(first_parts) - 1)]) +
                              endings[rng.range(0, count_of(endings) - 1)];
        std::string name = std::string(given_names[rng.range(0, count_of(given_names) - 1)]) + " " + surname;
        if (taken.insert(name).second) return name;
    }
}

}  // namespace

GenLeague generate_league(uint32_t seed) {
    Rng rng(seed);
    GenLeague league;
    uint8_t fielders[CLUB_COUNT][8];
    fielder_positions(rng, fielders);
    std::set<std::string> names;
    for (int id = 0; id < PLAYER_COUNT; ++id) {
        const int club = id / CLUB_PLAYERS, offset = id % CLUB_PLAYERS;
        GenPlayer p{};
        p.name = unique_name(rng, names);
        p.code = code_at(fielders[club], offset, rng);
        const bool pitcher = is_pitching_code(p.code);
        p.body_class = pitcher ? static_cast<uint8_t>(rng.range(1, 3)) : 0;
        // Positions that fail the first test throw right and take no draw.
        p.throws_left = (p.code == POS_1B || p.code >= POS_RF) && rng.chance(pitcher ? 28 : 18);
        // Twelve in a hundred are switch hitters. Of the rest, a left-handed thrower bats left,
        // and a right-handed one does so 22 times in a hundred.
        p.bats = static_cast<uint8_t>(rng.chance(12) ? 2 : (p.throws_left || rng.chance(22)) ? 1 : 0);
        p.speed_class = static_cast<uint8_t>(p.code == POS_CF || p.code == POS_SS ? rng.range(0, 2)
                                             : p.code == POS_C || pitcher           ? rng.range(2, 3)
                                                                                    : rng.range(0, 3));
        p.arm_class = static_cast<uint8_t>(p.code == POS_C || p.code == POS_RF || p.code == POS_SS ? rng.range(0, 1) : rng.range(0, 3));
        p.height_class = static_cast<uint8_t>(rng.range(1, 3));
        p.skin = static_cast<uint8_t>(rng.range(0, 2));
        p.trade_flag = rng.chance(20);
        p.leader_flag = offset >= 19 ? rng.chance(35) : rng.chance(5);
        make_batting(p, offset, rng);
        if (pitcher) {
            make_pitching(p, rng);
        } else {
            const double average = static_cast<double>(p.hits) / p.at_bats;
            // Hits already count one base each, so doubles, triples and home runs add 1, 2 and 3
            // more.
            const double slugging = static_cast<double>(p.hits + p.doubles + 2 * p.triples + 3 * p.home_runs) / p.at_bats;
            // For .310 and .510 in 500 at-bats with speed class 1: 27.5 + 25.2 + 12 + 4 = 68.7,
            // cut to 68.
            p.rating = static_cast<uint8_t>(clamp(static_cast<int>((average - 0.200) * 250 + (slugging - 0.300) * 120 +
                                                                   p.at_bats / 40 + (3 - p.speed_class) * 2),
                                                  10, 99));
            p.liked_pitch = static_cast<uint8_t>(rng.range(1, 7));
            p.pitch_type = static_cast<uint8_t>(rng.range(1, 7));
        }
        league.players.push_back(p);
    }
    // The derby's fixed ids must name hitters: a pitcher there trades places with a
    // bench hitter of his club, so each club's active block keeps its make-up.
    for (uint16_t id : derby_fill_ids) {
        if (!is_pitching_code(league.players[id].code)) continue;
        // The division drops the offset: id 70 gives 62, the first id of club 2.
        const int first = id / CLUB_PLAYERS * CLUB_PLAYERS;
        for (int offset = 19; offset <= 23; ++offset) {
            const int other = first + offset;
            // A bench slot is passed over if its own id is on the list, or if an earlier swap has
            // put a pitcher there.
            const bool fixed = std::find(std::begin(derby_fill_ids), std::end(derby_fill_ids), other) != std::end(derby_fill_ids);
            if (fixed || is_pitching_code(league.players[size_t(other)].code)) continue;
            // Whole records change places, name and profile included. The all-star positions stay
            // as set, since pitchers sit at offset 9 or above and their partners at 19 to 23.
            std::swap(league.players[id], league.players[size_t(other)]);
            break;
        }
    }
    return league;
}

std::vector<uint8_t> encode_players(const GenLeague& league) {
    // Fixed-size records, zero where nothing is written. The league must not hold more players
    // than this size has room for.
    std::vector<uint8_t> out(PLAYERS_FILE_SIZE, 0);
    for (size_t i = 0; i < league.players.size(); ++i) {
        const GenPlayer& p = league.players[i];
        uint8_t* b = out.data() + i * PLAYER_FILE_BYTES;
        b[PB_RATING] = p.rating;
        b[PB_FLAGS] = static_cast<uint8_t>(p.speed_class | (p.trade_flag ? PF_TRADE : 0) | (p.leader_flag ? PF_LEADER : 0));
        // The code has the low five bits, bats the next two and the throwing hand the top one, so
        // a code must stay below 32.
        b[PB_POSITION] = static_cast<uint8_t>(p.code | p.bats << 5 | (p.throws_left ? 0x80 : 0));
        // Body 2, height 3 and skin 1 pack to 2 + 24 + 64 = 0x5A.
        b[PB_BODY] = static_cast<uint8_t>(p.body_class | p.height_class << 3 | p.skin << 6);
        // Arm 1, pitch type 5 and liked pitch 3 pack to 1 + 20 + 96 = 0x75.
        b[PB_ARM] = static_cast<uint8_t>(p.arm_class | p.pitch_type << 2 | p.liked_pitch << 5);
        b[PB_PERCENT] = p.percent;
        const uint32_t at_bats = p.at_bats;
        // Thousandths, rounded by adding half the divisor: 150 hits in 550 at-bats give 273.
        put_be16(b + PB_AVERAGE, static_cast<uint16_t>(at_bats ? (p.hits * 1000 + at_bats / 2) / at_bats : 0));
        b[PB_SWING] = p.swing;
        b[PB_GROUND] = p.ground;
        b[PB_LINE] = p.line;
        b[PB_FLY] = p.fly;
        b[PB_LEFT] = p.left;
        b[PB_CENTRE] = p.centre;
        b[PB_RIGHT] = p.right;
        put_be16(b + PB_AT_BATS, p.at_bats);
        b[PB_HITS] = p.hits;
        b[PB_HOME_RUNS] = p.home_runs;
        b[PB_RBI] = p.rbi;
        b[PB_DOUBLES] = p.doubles;
        b[PB_TRIPLES] = p.triples;
        b[PB_STOLEN] = p.stolen;
        b[PB_WALKS] = p.walks;
        // A whole percentage, rounded down and stored as at least 1. At-bats and walks must not
        // both be 0; generated players have at least 12 at-bats.
        const uint32_t on_base = (p.hits + p.walks) * 100u / (at_bats + p.walks);
        b[PB_ON_BASE] = static_cast<uint8_t>(on_base ? on_base : 1);
    }
    return out;
}

// Pitchers' records follow one another in id order without an id, so a reader has to count the
// players with a body class to match them.
std::vector<uint8_t> encode_pitchers(const GenLeague& league) {
    std::vector<uint8_t> out;
    for (const GenPlayer& p : league.players) {
        if (!p.body_class) continue;
        // The struct's bytes are the file's record, so a change to its layout changes the file
        // format.
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&p.profile);
        out.insert(out.end(), b, b + sizeof(PitcherProfile));
    }
    return out;
}

// Nothing but the closing zeros separates the names, so their order alone ties them to ids.
std::vector<uint8_t> encode_names(const GenLeague& league) {
    std::vector<uint8_t> out;
    for (const GenPlayer& p : league.players) {
        out.insert(out.end(), p.name.begin(), p.name.end());
        out.push_back(0);
    }
    return out;
}

// The three images are built before a file is opened. The first failure ends the loop, and files
// written before it stay.
bool write_roster_files(const GenLeague& league, const std::string& folder, std::string& error) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {{"ROST_010.gst", encode_players(league)},
                 {"ROST_010.pst", encode_pitchers(league)},
                 {"ROST_010.nam", encode_names(league)}};
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.name;
        FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = out && std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
        // Buffered bytes may fail to reach the disk until the close, so its result counts too.
        if (out && std::fclose(out) != 0) ok = false;
        if (!ok) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

// With 28 clubs, offsets 0-3 give 112 ids and offset 4 of clubs 0-12 the other 13. The clip rows
// and the name list both call this, which keeps them in step.
std::vector<uint16_t> name_clip_ids() {
    constexpr int wanted = 125;
    std::vector<uint16_t> ids;
    for (int offset = 0; offset < 9 && static_cast<int>(ids.size()) < wanted; ++offset)
        for (int club = 0; club < PLAYER_COUNT / CLUB_PLAYERS && static_cast<int>(ids.size()) < wanted; ++club)
            ids.push_back(static_cast<uint16_t>(club * CLUB_PLAYERS + offset));
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string name_clip_rows(const GenLeague& league) {
    std::string out = "# The announcer's player names, made by rostergen\n";
    for (uint16_t id : name_clip_ids()) {
        const std::string& name = league.players[id].name;
        // The surname starts after the last blank; a name without one serves whole.
        const size_t space = name.rfind(' ');
        const std::string last = space == std::string::npos ? name : name.substr(space + 1);
        out += std::to_string(1551 + id) + " say " + name + "\n";
        // Ids end at 867, so these numbers end at 1550, just below the full names' first, 1551.
        out += std::to_string(683 + id) + " say " + last + "\n";
    }
    return out;
}

std::string name_list_source() {
    std::string out = "// Made by rostergen: the players with name clips.\n#include \"match/commentary.h\"\n\n"
                      "const int16_t name_clip_players[NAME_CLIP_PLAYERS + 1] = {";
    for (uint16_t id : name_clip_ids()) out += std::to_string(id) + ", ";
    // The -1 ends the list and takes the extra element. More ids than NAME_CLIP_PLAYERS would not
    // compile.
    out += "-1};\n";
    return out;
}
