// The record book's texts: what a holder shows, and holders a damaged book
// names that are no player or club.
#include <gtest/gtest.h>

#include <string>

#include "foundation/teams.h"
#include "league/players.h"
#include "league/record_book.h"

namespace {

// The name is lent to slot 42 of the global player table and taken back after the loop. The checks
// inside are EXPECT, not ASSERT, so a failing row cannot skip that last step and leave the name to
// later tests.
TEST(RecordTexts, HoldersOutsideTheTablesLeaveTheRecordUnset) {
    player_table[42].name = "JOHN SMITH";
    struct Case {
        const char* what;
        int record;
        void (*setup)();
        const char* text;  // null: unset
    };
    // Each row sets only what its record needs. The flag-bit row stores 0x8000 | 42 and must still
    // find player 42, so the high bit is dropped before the table is read.
    const Case cases[] = {
        {"most runs by a player", 1, [] { record_book.most_runs_holder = 42, record_book.most_runs = 5; },
         "J. SMITH, 5"},
        {"the holder's flag bits", 8, [] { record_book.most_rbi_holder = 0x8000 | 42, record_book.most_rbi = 9; },
         "J. SMITH, 9"},
        {"no holder", 6, [] { record_book.hit_batsmen_holder = 0xFFFF; }, nullptr},
        {"player 868", 7, [] { record_book.strikeouts_holder = 868; }, nullptr},
        {"an empty slot's id", 1, [] { record_book.most_runs_holder = 0x3FF; }, nullptr},
        {"team home runs", 3, [] { record_book.team_hr_team = 3, record_book.team_hr = 7; }, "#3, 7"},
        {"club 28", 11, [] { record_book.team_hits_team = 28; }, nullptr},
        {"no club", 4, [] { record_book.team_steals_team = 0xFF; }, nullptr},
        {"two-line records draw themselves", 0, [] { record_book.most_pitches_holder = 42; }, nullptr},
        {"a pair with a club out of range", 5, [] { record_book.high_score_teams[0] = 1, record_book.high_score_teams[1] = 200; },
         nullptr},
        {"a record number out of range", 12, [] {}, nullptr},
    };
    for (const Case& c : cases) {
        reset_record_book();
        c.setup();
        char buf[96] = "untouched";
        const int one_line = record_text(buf, c.record, 100, 100);
        std::string expect = c.text ? c.text : "";
        // A leading '#' stands for a club: "#3, 7" becomes the short name of club 3 followed by ",
        // 7". Only one digit is read, so such rows can use clubs 0 to 9.
        if (c.text && c.text[0] == '#') expect = std::string(team_short_names[size_t(c.text[1] - '0')]) + (c.text + 2);
        EXPECT_EQ(one_line, c.text ? 1 : 0) << c.what;
        if (c.text) {
            EXPECT_EQ(std::string(buf), expect) << c.what;
        }
    }
    player_table[42].name = nullptr;
}

}  // namespace
