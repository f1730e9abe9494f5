// The record book: twelve single-game records with their holders, the season's
// leader and award picks, and a ranked list of ten derby results. Stored whole in
// the preferences file and in every season save.
#pragma once
#include <cstddef>
#include <cstdint>

struct RankedRecord {
    uint16_t player;
    uint16_t value;
    uint8_t team;
    uint8_t key;      // ranking key, shown as key / 10 "." key mod 10
};
static_assert(sizeof(RankedRecord) == 6);

struct RecordBook {
    uint16_t most_pitches_holder;     // record 0
    uint16_t most_rbi_holder;         // record 8
    uint16_t longest_hr_holder;       // record 2
    uint16_t most_runs_holder;        // record 1
    uint16_t hit_batsmen_holder;      // record 6
    uint16_t strikeouts_holder;       // record 7
    uint16_t leaders[28];             // season-leader slots (offsets 12-67)
    uint8_t team_steals_team;         // record 4
    uint8_t high_score_teams[2];      // record 5
    uint8_t team_hr_team;             // record 3
    uint8_t lead_changes_teams[2];    // record 9
    uint8_t longest_game_teams[2];    // record 10
    uint8_t team_hits_team;           // record 11
    uint8_t unused77[9];
    uint16_t longest_hr_feet;         // 86
    uint8_t most_pitches;             // 88
    uint8_t most_rbi;
    uint8_t most_runs;
    uint8_t team_steals;
    uint8_t high_score_runs[2];
    uint8_t team_hr;
    uint8_t hit_batsmen;
    uint8_t strikeouts;
    uint8_t lead_changes;
    uint8_t longest_game;
    uint8_t team_hits;                // 99
    RankedRecord ranked[10];          // 100
};
static_assert(sizeof(RecordBook) == 160);
static_assert(offsetof(RecordBook, leaders) == 12 && offsetof(RecordBook, team_steals_team) == 68);
static_assert(offsetof(RecordBook, team_hits_team) == 76 && offsetof(RecordBook, longest_hr_feet) == 86);
static_assert(offsetof(RecordBook, most_pitches) == 88 && offsetof(RecordBook, team_hits) == 99);
static_assert(offsetof(RecordBook, ranked) == 100);

// Season-leader slots by byte offset: fielders 1B 12, 2B 14, 3B 16, SS 18, RF 20, CF 22,
// LF 24, P 26, C 28 (second league +18); flagged 48, starter 50, reliever 52, best 54,
// triple leader 56 (second league +10).
constexpr int leader_fielder_slot(int league, int position_index) { return league * 9 + position_index; }
constexpr int leader_award_slot(int league, int award) { return 18 + league * 5 + award; }

extern RecordBook record_book;

void reset_record_book();
void clear_season_leaders();

int record_set_most_pitches(uint16_t player, uint8_t pitches);
int record_set_most_runs(uint16_t player, uint8_t runs);
int record_set_longest_home_run(uint16_t player, uint16_t feet);
int record_set_team_home_runs(uint8_t team, uint8_t home_runs);
int record_set_team_steals(uint8_t team, uint8_t steals);
int record_set_high_score_game(uint8_t team_a, uint8_t team_b, uint8_t runs_a, uint8_t runs_b);
int record_set_hit_batsmen(uint16_t player, uint8_t batters_hit);
int record_set_most_strikeouts(uint16_t player, uint8_t strikeouts);
int record_set_most_rbi(uint16_t player, uint8_t rbi);
int record_set_lead_changes(uint8_t team_a, uint8_t team_b, uint8_t changes);
int record_set_longest_game(uint8_t team_a, uint8_t team_b, uint8_t innings);
int record_set_team_hits(uint8_t team, uint8_t hits);

int insert_ranked_record(const RankedRecord& entry);

// A record's text, in style 4: 1 when buf holds one line for the caller to draw at
// (x, y); 0 when the record drew its two lines itself or is unset. A holder that is
// no player or club of the tables leaves the record unset.
int record_text(char* buf, int record, int32_t x, int32_t y);
// The record book's page that the records screen shows (record_book_page 0..3).
void draw_record_book_page();
