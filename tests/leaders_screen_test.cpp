// The league leaders screen: the printed forms of the columns, the sort, the
// filters and pages, and a damaged season's rosters against the table's size.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/platform/memory.h"
#include "frontend/leaders_screen.h"
#include "league/match_stats.h"
#include "tests/support/league_env.h"

namespace {

// Sets up a season with the leaders table ready, then drives the screen through its globals. A
// test writes batting or pitching lines, picks the list with leaders_batting and leaders_filter,
// and calls fill_leaders_list, which rebuilds leaders_table and leaders_count. Sorting, paging and
// the entry checks work on that result, so the list must be filled again after a filter changes.
// The two formatters need no list, only a player id and a column.
class LeadersScreen : public testenv::StatsTest {
protected:
    void SetUp() override {
        testenv::StatsTest::SetUp();
        InitLLSortTable();
        // These globals outlive a test, so the row and sort column start from zero each time.
        leaders_first_row = 0;
        leaders_column = 0;
    }
    void TearDown() override {
        // Reverse order of SetUp: the sort table goes while the base fixture is still in place.
        FreeLLSortTable();
        testenv::StatsTest::TearDown();
    }
};

TEST_F(LeadersScreen, ThePrintedFormsOfTheScreenAndTheBook) {
    const uint16_t p = player_at(0, POS_CF), sp = player_at(0, POS_SP1);
    struct Case {
        const char* what;
        uint8_t batting, column, sorted_by;
        void (*setup)(BattingLine& b, PitchingLine& q);
        const char* leader;
        const char* book;
    };
    // The leader form hides a value short of qualification only in the column sorted by, while the
    // book prints it anyway. One hit in one at-bat on day 100 is N/A on the screen and 1.000 in
    // the book. Ten outs print as 3.1, three innings and one out, and 1 earned run in 9 outs is 27
    // / 9 = 3.00.
    const Case cases[] = {
        {"an average", 1, 0, 0, [](BattingLine& b, PitchingLine&) { b.at_bats = 3, b.hits = 1; }, ".333", ".333"},
        {"a perfect average", 1, 0, 0, [](BattingLine& b, PitchingLine&) { b.at_bats = 3, b.hits = 3; }, "1.000",
         "1.000"},
        {"slugging capped", 1, 10, 0, [](BattingLine& b, PitchingLine&) { b.at_bats = 2, b.home_runs = 2, b.hits = 2; },
         "1.000", "1.000"},
        {"short of the line in the sort column", 1, 0, 0,
         [](BattingLine& b, PitchingLine&) { b.at_bats = 1, b.hits = 1, season_record.current_day = 100; }, "N/A",
         "1.000"},
        {"short of the line elsewhere", 1, 11, 0,
         [](BattingLine& b, PitchingLine&) { b.at_bats = 4, b.hits = 1, season_record.current_day = 100; }, ".250",
         ".250"},
        {"no at-bats in the sort column", 1, 0, 0, [](BattingLine&, PitchingLine&) {}, "N/A", ".000"},
        {"a counter", 1, 4, 0, [](BattingLine& b, PitchingLine&) { b.home_runs = 12; }, "12", "12"},
        {"innings from outs", 0, 2, 0, [](BattingLine&, PitchingLine& q) { q.outs = 10; }, "3.1", "3.1"},
        {"an earned-run average", 0, 0, 0,
         [](BattingLine&, PitchingLine& q) { q.games = 1, q.outs = 27, q.earned_runs = 3; }, "3.00", "3.00"},
        {"no outs: -10000", 0, 0, 5, [](BattingLine&, PitchingLine&) {}, "N/A", "N/A"},
        {"short of the line, sorted by it", 0, 0, 0,
         [](BattingLine&, PitchingLine& q) { q.games = 1, q.outs = 9, q.earned_runs = 1, season_record.current_day = 100; },
         "N/A", "3.00"},
        {"short of the line, sorted by another", 0, 0, 5,
         [](BattingLine&, PitchingLine& q) { q.games = 1, q.outs = 9, q.earned_runs = 1, season_record.current_day = 100; },
         "3.00", "3.00"},
    };
    for (const Case& c : cases) {
        // Each setup writes only the fields it needs, so both lines and the day are reset first;
        // otherwise day 100 from one case would disqualify the next.
        bat(p) = {};
        init_pitching_line(&pitch(sp));
        season_record.current_day = 0;
        c.setup(bat(p), pitch(sp));
        // Filter 0 keeps the qualification rule in force; a single club's list drops it.
        leaders_batting = c.batting, leaders_column = c.sorted_by, leaders_filter = 0;
        const uint16_t id = c.batting ? p : sp;
        char text[16];
        format_leader_stat(id, c.column, text);
        EXPECT_EQ(std::string(text), c.leader) << c.what;
        format_book_stat(id, c.column, text);
        EXPECT_EQ(std::string(text), c.book) << c.what << " (book)";
    }
}

TEST_F(LeadersScreen, TheSortLeavesEveryColumnDescending) {
    // A fixed seed gives the same season on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& b : season_record.season_batting_lines) {
        b.at_bats = static_cast<uint16_t>(random() % 60);
        // Hits never exceed at-bats, which keeps the averages possible.
        b.hits = static_cast<uint16_t>(b.at_bats ? random() % (b.at_bats + 1) : 0);
        b.home_runs = static_cast<uint8_t>(random() % 20);
        b.walks = static_cast<uint8_t>(random() % 10);
    }
    season_record.current_day = 20;
    leaders_batting = 1, leaders_filter = 0;
    for (int column : {0, 4, 8, 11}) {
        // Refilled for each column, so a sort does not start from the order the previous one left.
        fill_leaders_list();
        // Guards the loop below, which would pass without comparing anything on an empty list.
        ASSERT_GT(leaders_count, 600);
        sort_leaders(leaders_table, leaders_count, column);
        // Comparing neighbours is enough to prove the whole order. Ties are certain with 20 home
        // run values over more than 600 players, so equal values must pass.
        for (int32_t i = 1; i < leaders_count; ++i)
            ASSERT_GE(stat_value(leaders_table[i - 1], column), stat_value(leaders_table[i], column))
                << "column " << column << " at " << i;
    }
}

TEST_F(LeadersScreen, FiltersListTheirEntriesAndPagesStopAtTheEnds) {
    struct Case {
        uint8_t filter, batting;
        int32_t count;  // -1: the club's roster
    };
    // Filters 3 to 5 list clubs, not players: all 28, then 14 and 14. Filter 5 starts at club 14,
    // as checked below.
    for (const Case& c : {Case{3, 1, 28}, Case{4, 1, 14}, Case{5, 0, 14}}) {
        leaders_filter = c.filter, leaders_batting = c.batting;
        fill_leaders_list();
        EXPECT_EQ(leaders_count, c.count) << int(c.filter);
    }
    leaders_filter = 5;
    fill_leaders_list();
    EXPECT_EQ(leaders_table[0], 14);
    // Filters from 6 up name one club, here club 3. With batting off, the entries must be players
    // with a pitching line.
    leaders_filter = 6 + 3, leaders_batting = 0;
    fill_leaders_list();
    for (int32_t i = 0; i < leaders_count; ++i) EXPECT_LT(player_of(leaders_table[i]).pitching_index, PITCHER_LIMIT);
    leaders_batting = 1;
    fill_leaders_list();
    EXPECT_GT(leaders_count, 20);

    leaders_filter = 3;
    fill_leaders_list();
    leaders_first_row = 0;
    EXPECT_TRUE(leaders_page_disabled(300));
    EXPECT_FALSE(leaders_page_disabled(301));
    // A page has 15 rows, so the second starts at row 15 and shows the last 13 clubs. A third
    // would start at row 30, past the end.
    leaders_first_row = 15;
    EXPECT_FALSE(leaders_page_disabled(300));
    EXPECT_TRUE(leaders_page_disabled(301)) << "28 clubs fill two pages";
}

TEST_F(LeadersScreen, ADamagedSeasonNamingMorePlayersThanTheTableHoldsStopsTheFill) {
    for (auto& roster : season_record.season_rosters)
        for (uint16_t& id : roster) id = 5;  // 28 x 33 = 924 slots of one player
    leaders_filter = 0, leaders_batting = 1;
    // A repeated id takes an entry each time, so the fill meets more names than it has room for
    // and must stop at the table's last entry.
    fill_leaders_list();
    EXPECT_EQ(leaders_count, LEADERS_TABLE_SIZE);
}

}  // namespace
