#include "league/record_book.h"

#include <cstring>

#include "league/roster_file.h"

RecordBook record_book;

namespace {

// A player offer keeps the holder as a player index; an empty id never holds a record.
int offer_player(uint16_t& holder, uint8_t& value, uint16_t player, uint8_t v) {
    const uint16_t id = player & PLAYER_ID_MASK;
    if (id == EMPTY_SLOT_ID || v <= value) return 0;
    holder = id;
    value = v;
    return 1;
}

int offer_team(uint8_t& holder, uint8_t& value, uint8_t team, uint8_t v) {
    if (v <= value) return 0;
    holder = team;
    value = v;
    return 1;
}

int offer_pair(uint8_t* holders, uint8_t& value, uint8_t a, uint8_t b, uint8_t v) {
    if (v <= value) return 0;
    holders[0] = a;
    holders[1] = b;
    value = v;
    return 1;
}

void clear_values() {
    uint8_t* b = reinterpret_cast<uint8_t*>(&record_book);
    std::memset(b + offsetof(RecordBook, longest_hr_feet), 0, 100 - offsetof(RecordBook, longest_hr_feet));
}

}  // namespace

void reset_record_book() {
    uint8_t* b = reinterpret_cast<uint8_t*>(&record_book);
    std::memset(b, 0xFF, offsetof(RecordBook, longest_hr_feet));
    clear_values();
    for (RankedRecord& r : record_book.ranked) r = {NO_PLAYER, 0, 0xFF, 0};
}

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

int insert_ranked_record(const RankedRecord& entry) {
    for (int i = 0; i < 10; ++i) {
        if (record_book.ranked[i].key < entry.key) {
            for (int j = 9; j > i; --j) record_book.ranked[j] = record_book.ranked[j - 1];
            record_book.ranked[i] = entry;
            return 1;
        }
    }
    return 0;
}
