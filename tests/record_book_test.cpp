// The record book: reset, the twelve offers with their holders, the ranked list.
#include <gtest/gtest.h>

#include <cstring>

#include "league/record_book.h"
#include "league/roster_file.h"

namespace {

// The book is a global, so it is reset before each test and no holder or value leaks from one into
// the next.
class RecordBookTest : public ::testing::Test {
protected:
    void SetUp() override { reset_record_book(); }
};

TEST_F(RecordBookTest, ResetFillsHoldersValuesAndTheRankedList) {
    // The book is read as raw bytes, which pins its layout as well as its reset: bytes 0 to 85 are
    // 0xFF and the next fourteen are zero. The ranked rows mix both fills, so they are checked by
    // field.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&record_book);
    for (int i = 0; i < 86; ++i) EXPECT_EQ(b[i], 0xFF) << i;
    for (int i = 86; i < 100; ++i) EXPECT_EQ(b[i], 0) << i;
    for (const RankedRecord& r : record_book.ranked) {
        EXPECT_EQ(r.player, NO_PLAYER);
        EXPECT_EQ(r.value, 0);
        EXPECT_EQ(r.team, 0xFF);
        EXPECT_EQ(r.key, 0);
    }
}

TEST_F(RecordBookTest, OnlyAStrictlyGreaterValueTakesARecord) {
    EXPECT_EQ(record_set_most_rbi(12, 4), 1);
    EXPECT_EQ(record_set_most_rbi(13, 4), 0);
    EXPECT_EQ(record_book.most_rbi_holder, 12);
    EXPECT_EQ(record_set_most_rbi(13, 5), 1);
    EXPECT_EQ(record_book.most_rbi_holder, 13);
    EXPECT_EQ(record_book.most_rbi, 5);
}

// The sums decide: 12 + 10 is 22, so 11 + 11 ties and is refused, while 13 + 10 makes 23 and
// replaces both teams and both scores.
TEST_F(RecordBookTest, HighScoringGameComparesTheSumOfBothScores) {
    ASSERT_EQ(record_set_high_score_game(3, 4, 12, 10), 1);
    EXPECT_EQ(record_set_high_score_game(5, 6, 11, 11), 0);
    EXPECT_EQ(record_set_high_score_game(5, 6, 13, 10), 1);
    EXPECT_EQ(record_book.high_score_teams[0], 5);
    EXPECT_EQ(record_book.high_score_teams[1], 6);
    EXPECT_EQ(record_book.high_score_runs[0], 13);
    EXPECT_EQ(record_book.high_score_runs[1], 10);
}

TEST_F(RecordBookTest, PlayerHoldersAreStoredAsIndexesAndAnEmptyIdIsRefused) {
    struct Case { uint16_t offered; int taken; uint16_t holder; } cases[] = {
        {static_cast<uint16_t>(LINEUP_MARK | 77), 1, 77},  // a raw roster value
        {NO_PLAYER, 0, 77},
        {static_cast<uint16_t>(LINEUP_MARK | EMPTY_SLOT_ID), 0, 77},
    };
    // The value rises to 2, 3 and 4 over the rows, so a refusal can only come from the id and not
    // from a value that is too low.
    uint8_t value = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(record_set_most_strikeouts(c.offered, ++value), c.taken) << std::hex << c.offered;
        EXPECT_EQ(record_book.strikeouts_holder, c.holder);
    }
    EXPECT_EQ(record_set_longest_home_run(NO_PLAYER, 500), 0);
    // 450 is taken after 500 was refused, which shows that a refused offer does not leave its
    // distance behind.
    EXPECT_EQ(record_set_longest_home_run(LINEUP_MARK | 3, 450), 1);
    EXPECT_EQ(record_book.longest_hr_holder, 3);
}

TEST_F(RecordBookTest, ClearingTheSeasonLeadersKeepsTheHolders) {
    record_set_most_runs(40, 3);
    record_book.leaders[5] = 99;
    clear_season_leaders();
    EXPECT_EQ(record_book.most_runs_holder, 40);
    EXPECT_EQ(record_book.most_runs, 0);
    EXPECT_EQ(record_book.leaders[5], NO_PLAYER);
    // The old record was 3, but clearing set the value to zero, so a single run is now enough to
    // take it.
    EXPECT_EQ(record_set_most_runs(41, 1), 1);
}

TEST_F(RecordBookTest, RankedListInsertsBeforeTheFirstSmallerKey) {
    // Keys 10 down to 1 fill the ten rows in order, so row i holds key 10 - i. The new key 5
    // passes the equal key in row 5 and goes in before key 4 at row 6; keys 4, 3 and 2 move down
    // and key 1 falls off the end.
    for (uint8_t k = 10; k >= 1; --k) EXPECT_EQ(insert_ranked_record({k, k, 1, k}), 1);
    EXPECT_EQ(insert_ranked_record({50, 0, 1, 1}), 0);  // equal to the smallest: stays out
    EXPECT_EQ(insert_ranked_record({60, 0, 2, 5}), 1);
    EXPECT_EQ(record_book.ranked[5].player, 5);  // an equal key stays ahead
    EXPECT_EQ(record_book.ranked[6].player, 60);
    EXPECT_EQ(record_book.ranked[9].key, 2);  // the old tenth dropped
}

}  // namespace
