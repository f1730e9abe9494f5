// Season leaders and the statistic columns: the record book's picks after a season,
// the rank rules, and the values of the leader screens' columns.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/memory.h"
#include "frontend/leaders_screen.h"
#include "league/leaders.h"
#include "league/match_stats.h"
#include "league/record_book.h"
#include "tests/support/league_env.h"

namespace {

class Leaders : public testenv::StatsTest {
protected:
    uint16_t slot(int i) const { return record_book.leaders[i]; }
};

TEST_F(Leaders, FieldersNeedChancesAndTheBestPercentageWins) {
    const uint16_t a = player_at(0, POS_2B), b = player_at(1, POS_2B);
    ASSERT_NE(a, NO_PLAYER);
    ASSERT_NE(b, NO_PLAYER);
    bat(a).chances = 100, bat(a).errors = 5;
    bat(b).chances = 40, bat(b).errors = 1;
    update_season_leaders();
    EXPECT_EQ(slot(leader_fielder_slot(0, 1)), b);  // 2B: 97% beats 95%
    // Nobody at the other positions has a chance: their slots stay none.
    for (int i : {0, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(slot(leader_fielder_slot(0, i)), NO_PLAYER) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(slot(leader_fielder_slot(1, i)), NO_PLAYER) << i;
}

TEST_F(Leaders, TheTripleLeaderLeadsAverageHomeRunsAndRunsBattedIn) {
    const uint16_t a = player_at(2, POS_1B), b = player_at(3, POS_LF);
    bat(a).at_bats = 40, bat(a).hits = 16, bat(a).home_runs = 5, bat(a).rbi = 12;
    bat(b).at_bats = 40, bat(b).hits = 10, bat(b).home_runs = 9, bat(b).rbi = 12;
    update_season_leaders();
    EXPECT_EQ(slot(leader_award_slot(0, 4)), NO_PLAYER);  // a leads BA, b HR, both RBI
    EXPECT_EQ(slot(leader_award_slot(1, 4)), NO_PLAYER);
    bat(a).home_runs = 9;
    update_season_leaders();
    EXPECT_EQ(slot(leader_award_slot(0, 4)), a);
}

TEST_F(Leaders, TheBestPlayerNeedsTheSeasonsLengthInAtBats) {
    ASSERT_EQ(season_length(), 13);
    const uint16_t star = player_at(0, POS_SS), steady = player_at(1, POS_SS);
    bat(star).at_bats = 12, bat(star).hits = 10, bat(star).home_runs = 6, bat(star).rbi = 15, bat(star).stolen_bases = 5;
    bat(steady).at_bats = 13, bat(steady).hits = 3, bat(steady).home_runs = 1, bat(steady).rbi = 2;
    update_season_leaders();
    EXPECT_EQ(slot(leader_award_slot(0, 3)), steady);
}

TEST_F(Leaders, TheSecondPassAppliesQualificationAndTakesPitchers) {
    // No batter has the at-bats, so the first pass (pitchers passed over) finds nobody.
    const uint16_t ace = player_at(5, POS_SP1);
    ASSERT_NE(ace, NO_PLAYER);
    PitchingLine& line = pitch(ace);
    line.games = 3, line.outs = 60, line.earned_runs = 4, line.wins = 3, line.strikeouts = 25;
    update_season_leaders();
    EXPECT_EQ(slot(leader_award_slot(0, 3)), ace);
    EXPECT_EQ(slot(leader_award_slot(0, 1)), ace);  // and the best starter
    EXPECT_EQ(slot(leader_award_slot(1, 3)), NO_PLAYER);
}

TEST_F(Leaders, TheBestRelieverHasTheMostSavesAndTheLowestEarnedRuns) {
    const uint16_t a = player_at(15, POS_CL1), b = player_at(16, POS_RP1);
    ASSERT_NE(a, NO_PLAYER);
    ASSERT_NE(b, NO_PLAYER);
    pitch(a).outs = 30, pitch(a).saves = 8, pitch(a).earned_runs = 1, pitch(a).games = 10;
    pitch(b).outs = 30, pitch(b).saves = 2, pitch(b).earned_runs = 0, pitch(b).games = 10;
    update_season_leaders();
    EXPECT_EQ(slot(leader_award_slot(1, 2)), a);  // (162 - 8) x 64 + 90 < (162 - 2) x 64 + 0
}

TEST_F(Leaders, WithoutMemoryForTheWorkTableTheSlotsStayNone) {
    bat(player_at(0, POS_2B)).chances = 10;
    std::vector<void*> held;
    while (MEM_GetFree(MEMF_LARGEST) >= 2 * 9 * 868 * sizeof(int16_t))
        held.push_back(MEM_Alloc(MEM_GetFree(MEMF_LARGEST), 0));
    update_season_leaders();
    for (void* p : held) MEM_Free(p);
    for (uint16_t id : record_book.leaders) EXPECT_EQ(id, NO_PLAYER);
    EXPECT_EQ(decomp_buffer, buffer_.data());
}

TEST_F(Leaders, SortKeysOrdersAscendingWithTheIds) {
    int16_t keys[5] = {5, -2, 9, 5, 0}, ids[5] = {0, 1, 2, 3, 4};
    sort_keys(keys, ids, 5);
    const int16_t want_keys[5] = {-2, 0, 5, 5, 9}, want_ids[5] = {1, 4, 3, 0, 2};  // a selection sort
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(keys[i], want_keys[i]);
        EXPECT_EQ(ids[i], want_ids[i]);
    }
}

TEST_F(Leaders, StatValuesOfTheColumns) {
    const uint16_t p = player_at(0, POS_CF);
    leaders_filter = 0;
    leaders_batting = 1;
    // No at-bats: the averages are 0, never a division by zero.
    for (int c : {0, 10, 11}) EXPECT_EQ(stat_value(p, c), 0) << c;
    BattingLine& b = bat(p);
    b.at_bats = 3, b.hits = 3, b.singles = 0, b.home_runs = 3, b.walks = 1, b.sacrifices = 1;
    EXPECT_EQ(stat_value(p, 0), 1000);
    EXPECT_EQ(stat_value(p, 10), 1000);  // 4000 capped
    EXPECT_EQ(stat_value(p, 11), 800);   // 4 / 5
    b.at_bats = 16, b.hits = 1, b.home_runs = 0, b.singles = 1;
    EXPECT_EQ(stat_value(p, 0), 63);  // 62.5 rounds up
    // Below the line of 3 at-bats a game of his club so far: negated.
    season_record.current_day = 100;
    ASSERT_GT(team_games_to_date(p), 5);
    EXPECT_EQ(stat_value(p, 0), -63);
    leaders_filter = 6;  // one club's players: no qualification
    EXPECT_EQ(stat_value(p, 0), 63);
    // Pitching: no games or outs, then the earned-run key.
    leaders_batting = 0;
    leaders_filter = 0;
    season_record.current_day = 0;
    const uint16_t sp = player_at(0, POS_SP1);
    EXPECT_EQ(stat_value(sp, 0), -10000);
    pitch(sp).games = 1, pitch(sp).outs = 27, pitch(sp).earned_runs = 3;
    EXPECT_EQ(stat_value(sp, 0), 9999 - 300);
    // A club's value sums its roster.
    leaders_filter = 3;
    leaders_batting = 1;
    bat(player_at(0, POS_C)).home_runs = 2;
    EXPECT_EQ(stat_value(0, 4), 2);
}

}  // namespace
