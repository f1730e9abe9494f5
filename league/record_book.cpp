/*
 * Keeps the best single-game marks, a ranked list of ten and the season's leader picks in one flat
 * record, and draws them as the pages of the records screen. Offers come in through the record_set
 * functions, which return 1 when the record changed hands and 0 when it stood. A holder that names
 * no player or club means an unset record, and the drawing code leaves its place blank. Resetting
 * works on byte ranges of the record, so it depends on the field order that the header asserts.
 */
#include "league/record_book.h"

#include <cstdio>
#include <cstring>

#include "foundation/teams.h"
#include "frontend/item_helpers.h"
#include "frontend/names.h"
#include "frontend/record_screen.h"
#include "frontend/text.h"
#include "league/players.h"
#include "league/roster_file.h"

RecordBook record_book;

namespace {

// A player offer keeps the holder as a player index; an empty id never holds a record.
int offer_player(uint16_t& holder, uint8_t& value, uint16_t player, uint8_t v) {
    // Mark bits are dropped first, so 0x8005 is compared and stored as player 5, and 0xFFFF
    // becomes the empty id.
    const uint16_t id = player & PLAYER_ID_MASK;
    // A tie leaves the earlier holder in place, and an offer of 0 can't set a record because the
    // stored value starts at 0.
    if (id == EMPTY_SLOT_ID || v <= value) return 0;
    holder = id;
    value = v;
    return 1;
}

// The same strict rule for a club. The club number is stored unchecked; team_name sorts out the
// ones without a name when the record is shown.
int offer_team(uint8_t& holder, uint8_t& value, uint8_t team, uint8_t v) {
    if (v <= value) return 0;
    holder = team;
    value = v;
    return 1;
}

// Records of a game between two clubs: holders must point to two bytes, and both change together
// with the value.
int offer_pair(uint8_t* holders, uint8_t& value, uint8_t a, uint8_t b, uint8_t v) {
    if (v <= value) return 0;
    holders[0] = a;
    holders[1] = b;
    value = v;
    return 1;
}

// Zeroes bytes 86 to 99, which hold the record values and nothing else. The holders lie before
// that range and the ranked list after it, so a value field placed elsewhere would be missed.
void clear_values() {
    uint8_t* b = reinterpret_cast<uint8_t*>(&record_book);
    std::memset(b + offsetof(RecordBook, longest_hr_feet), 0, 100 - offsetof(RecordBook, longest_hr_feet));
}

}  // namespace

// Filling the first 86 bytes with 0xFF turns the 16-bit holders and leader slots into NO_PLAYER
// and the club bytes into 255, all of which read as unset.
void reset_record_book() {
    uint8_t* b = reinterpret_cast<uint8_t*>(&record_book);
    std::memset(b, 0xFF, offsetof(RecordBook, longest_hr_feet));
    clear_values();
    // Key 0 lets an entry with a key of 1 or more take the place.
    for (RankedRecord& r : record_book.ranked) r = {NO_PLAYER, 0, 0xFF, 0};
}

// Empties the leader slots and zeroes the values. The holders of the single-game records and the
// ranked list are not touched.
void clear_season_leaders() {
    for (uint16_t& id : record_book.leaders) id = NO_PLAYER;
    clear_values();
}

int record_set_most_pitches(uint16_t player, uint8_t pitches) {
    return offer_player(record_book.most_pitches_holder, record_book.most_pitches, player, pitches);
}

int record_set_most_runs(uint16_t player, uint8_t runs) {
    return offer_player(record_book.most_runs_holder, record_book.most_runs, player, runs);
}

// The distance needs 16 bits, for example 450 feet, so it can't pass through offer_player; the
// rules are the same.
int record_set_longest_home_run(uint16_t player, uint16_t feet) {
    const uint16_t id = player & PLAYER_ID_MASK;
    if (id == EMPTY_SLOT_ID || feet <= record_book.longest_hr_feet) return 0;
    record_book.longest_hr_holder = id;
    record_book.longest_hr_feet = feet;
    return 1;
}

int record_set_team_home_runs(uint8_t team, uint8_t home_runs) {
    return offer_team(record_book.team_hr_team, record_book.team_hr, team, home_runs);
}

int record_set_team_steals(uint8_t team, uint8_t steals) {
    return offer_team(record_book.team_steals_team, record_book.team_steals, team, steals);
}

int record_set_high_score_game(uint8_t team_a, uint8_t team_b, uint8_t runs_a, uint8_t runs_b) {
    // Games are ranked by the runs of both clubs together, so 7-6 with 13 beats 12-0 with 12. The
    // sums are made as int and don't wrap at 255.
    const int stored = record_book.high_score_runs[0] + record_book.high_score_runs[1];
    if (runs_a + runs_b <= stored) return 0;
    record_book.high_score_teams[0] = team_a;
    record_book.high_score_teams[1] = team_b;
    record_book.high_score_runs[0] = runs_a;
    record_book.high_score_runs[1] = runs_b;
    return 1;
}

int record_set_hit_batsmen(uint16_t player, uint8_t batters_hit) {
    return offer_player(record_book.hit_batsmen_holder, record_book.hit_batsmen, player, batters_hit);
}

int record_set_most_strikeouts(uint16_t player, uint8_t strikeouts) {
    return offer_player(record_book.strikeouts_holder, record_book.strikeouts, player, strikeouts);
}

int record_set_most_rbi(uint16_t player, uint8_t rbi) {
    return offer_player(record_book.most_rbi_holder, record_book.most_rbi, player, rbi);
}

int record_set_lead_changes(uint8_t team_a, uint8_t team_b, uint8_t changes) {
    return offer_pair(record_book.lead_changes_teams, record_book.lead_changes, team_a, team_b, changes);
}

int record_set_longest_game(uint8_t team_a, uint8_t team_b, uint8_t innings) {
    return offer_pair(record_book.longest_game_teams, record_book.longest_game, team_a, team_b, innings);
}

int record_set_team_hits(uint8_t team, uint8_t hits) {
    return offer_team(record_book.team_hits_team, record_book.team_hits, team, hits);
}

// Keeps the list sorted by falling key. The entry goes before the first one with a lower key, so
// equal keys stay in order of arrival: 80 put into 90, 80, 70 lands third. Returns 0 when none of
// the ten is lower.
int insert_ranked_record(const RankedRecord& entry) {
    for (int i = 0; i < 10; ++i) {
        if (record_book.ranked[i].key < entry.key) {
            // Shifting runs from the bottom up so that no entry is overwritten before it is
            // copied. The tenth drops out.
            for (int j = 9; j > i; --j) record_book.ranked[j] = record_book.ranked[j - 1];
            record_book.ranked[i] = entry;
            return 1;
        }
    }
    return 0;
}

namespace {

constexpr int STYLE = 4;

// Null means no holder: NO_PLAYER masks to 1023, past the 868 players. A player whose name isn't
// loaded gives an empty text instead, so his record still counts as set. out needs room for
// NAME_BUFFER characters.
const char* holder_name(uint16_t holder, char* out) {
    if ((holder & PLAYER_ID_MASK) >= PLAYER_COUNT) return nullptr;
    const char* name = player_table[holder & PLAYER_ID_MASK].name;
    abbreviate_first_name(name ? name : "", out);
    return out;
}

// A club byte of 255 from the reset gives null.
const char* team_name(uint8_t team) { return team < CLUB_COUNT ? team_short_names[team] : nullptr; }

void two_lines(int32_t x, int32_t y, int up, int down, const char* first, const char* second) {
    draw_text_at(STYLE, x, y - up, COLOUR_OWN, first);
    draw_text_at(STYLE, x, y + down, COLOUR_OWN, second);
}

}  // namespace

// Works in two passes: the first finds the holder and the value, the second chooses the layout.
// buf is filled only when 1 is returned; the records with two lines draw themselves.
int record_text(char* buf, int record, int32_t x, int32_t y) {
    const RecordBook& b = record_book;
    char name[NAME_BUFFER], line[2][96];
    const char* who = nullptr;
    const char *ta = nullptr, *tb = nullptr;
    unsigned value = 0;
    switch (record) {
        case 0: who = holder_name(b.most_pitches_holder, name), value = b.most_pitches; break;
        case 1: who = holder_name(b.most_runs_holder, name), value = b.most_runs; break;
        case 2: who = holder_name(b.longest_hr_holder, name), value = b.longest_hr_feet; break;
        case 3: who = team_name(b.team_hr_team), value = b.team_hr; break;
        case 4: who = team_name(b.team_steals_team), value = b.team_steals; break;
        case 5: ta = team_name(b.high_score_teams[0]), tb = team_name(b.high_score_teams[1]); break;
        case 6: who = holder_name(b.hit_batsmen_holder, name), value = b.hit_batsmen; break;
        case 7: who = holder_name(b.strikeouts_holder, name), value = b.strikeouts; break;
        case 8: who = holder_name(b.most_rbi_holder, name), value = b.most_rbi; break;
        case 9: ta = team_name(b.lead_changes_teams[0]), tb = team_name(b.lead_changes_teams[1]); break;
        case 10: ta = team_name(b.longest_game_teams[0]), tb = team_name(b.longest_game_teams[1]); break;
        case 11: who = team_name(b.team_hits_team), value = b.team_hits; break;
        default: return 0;
    }
    const bool pair = record == 5 || record == 9 || record == 10;
    // A record of two clubs is unset when either name is missing.
    if (pair ? !ta || !tb : !who) return 0;
    switch (record) {
        case 0:
        case 2:
            std::snprintf(line[0], sizeof line[0], "%s,", who);
            std::snprintf(line[1], sizeof line[1], record == 0 ? "%u pitches" : "%u'", value);
            // Record 0 is given in pitches; record 2 in feet, so 450 reads 450'.
            two_lines(x, y, 8, 8, line[0], line[1]);
            return 0;
        case 5:
            std::snprintf(line[0], sizeof line[0], "%s %u %s %u", ta, unsigned{b.high_score_runs[0]}, tb,
                          unsigned{b.high_score_runs[1]});
            std::snprintf(line[1], sizeof line[1], "%u runs", unsigned{b.high_score_runs[0]} + b.high_score_runs[1]);
            two_lines(x, y, 8, 8, line[0], line[1]);
            return 0;
        case 9:
        case 10:
            std::snprintf(line[0], sizeof line[0], "%s vs. %s", ta, tb);
            if (record == 9) std::snprintf(line[1], sizeof line[1], "%u changes", unsigned{b.lead_changes});
            else std::snprintf(line[1], sizeof line[1], "%u innings", unsigned{b.longest_game});
            two_lines(x, y, record == 9 ? 5 : 8, record == 9 ? 11 : 8, line[0], line[1]);
            return 0;
        // Up to 96 bytes are written, so the caller's buffer must be at least that large.
        default: std::snprintf(buf, 96, "%s, %u", who, value); return 1;
    }
}

void draw_record_book_page() {
    char buf[96], name[NAME_BUFFER];
    switch (record_book_page) {
        case 0:
            for (int r = 0; r < 12; ++r) {
                // Two columns of six rows: record 7 stands at x 416 and y 69 + 60 = 129.
                const int32_t x = r < 6 ? 108 : 416, y = 69 + 60 * (r % 6);
                // A result of 0 needs nothing more, whether the record drew itself or is unset.
                if (record_text(buf, r, x, y)) draw_text_at(STYLE, x, y, COLOUR_OWN, buf);
            }
            break;
        case 1:
            for (int i = 0; i < 10; ++i) {
                const RankedRecord& e = record_book.ranked[i];
                // An unfilled rank leaves its row blank; the later rows keep their places.
                if ((e.player & PLAYER_ID_MASK) >= PLAYER_COUNT) continue;
                const int32_t y = 86 + 30 * i;
                const char* full = player_table[e.player & PLAYER_ID_MASK].name;
                fit_name_to_width(full ? full : "", name, STYLE, 130);
                draw_text_at(STYLE, 48, y, COLOUR_OWN, name);
                if (const char* park = team_name(e.team)) draw_text_at(STYLE, 203, y, COLOUR_OWN, park);
                // The key holds tenths: 87 is shown as 8.7.
                std::snprintf(buf, sizeof buf, "%u.%u", e.key / 10u, e.key % 10u);
                draw_text_at(STYLE, 392, y, COLOUR_OWN, buf);
                std::snprintf(buf, sizeof buf, "%u", unsigned{e.value});
                draw_text_at(STYLE, 559, y, COLOUR_OWN, buf);
            }
            break;
        case 2:
        case 3: {
            // Pages 2 and 3 show leagues 0 and 1. For league 1 the fielders start at leaders[9]
            // and the awards at leaders[23].
            const int league = record_book_page - 2;
            for (int p = 0; p < 9; ++p)
                if (holder_name(record_book.leaders[leader_fielder_slot(league, p)], name))
                    draw_text_at(STYLE, 90, 144 + 28 * p, COLOUR_OWN, name);
            static constexpr int32_t award_y[5] = {100, 161, 231, 300, 363};
            for (int a = 0; a < 5; ++a)
                if (holder_name(record_book.leaders[leader_award_slot(league, a)], name))
                    draw_text_centred(STYLE, 505, award_y[a], COLOUR_OWN, name);
            break;
        }
        default: break;
    }
}
