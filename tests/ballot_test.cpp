// The all-star ballot: its cells, picks and write-ins, the category lists of
// the user's league, and the check a saved season's ballot must pass.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "foundation/options.h"
#include "frontend/ballot.h"
#include "frontend/credits.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/next_game.h"
#include "frontend/season_items.h"
#include "league/players.h"
#include "tests/support/league_env.h"

namespace {

// Checks the all-star ballot against a loaded test league: how a menu cell maps to a list and a
// pick, what the candidate lists hold, and how a pick or a write-in is stored. The tests share the
// global ballot_state, where the page and the half decide what a cell number means, so both are
// set before a cell is chosen. A write-in takes two steps: choosing row 14 notes which pick it is
// for, then choosing a roster slot fills the row and makes the pick.
class Ballot : public testenv::LeagueTest {
protected:
    void SetUp() override {
        testenv::LeagueTest::SetUp();
        // The lists are built from the league's players, so the base SetUp has to load the league
        // first.
        fill_category_lists();
        reset_ballot_marks();
        ballot_state.ballot_page = 0, ballot_state.ballot_second = 0;
    }
};

TEST_F(Ballot, CellsNameTheirListAndPickByPageAndHalf) {
    struct Case {
        uint8_t page, second;
        int index, column, row, list, mark;
    };
    // A column has 15 rows and a page 4 columns: index 59 is 3 x 15 + 14, so column 3, row 14. The
    // list is page x 4 + column, and the second half adds 12 to the mark: page 2, column 2 gives
    // list 10, mark 22.
    const Case cases[] = {{0, 0, 0, 0, 0, 0, 0},    {0, 0, 16, 1, 1, 1, 1},  {1, 0, 59, 3, 14, 7, 7},
                          {2, 1, 30, 2, 0, 10, 22}, {1, 1, 14, 0, 14, 4, 16}};
    for (const Case& c : cases) {
        ballot_state.ballot_page = c.page, ballot_state.ballot_second = c.second;
        int column, row, list, mark;
        ballot_cell(c.index, &column, &row, &list, &mark);
        EXPECT_EQ(column, c.column) << c.index;
        EXPECT_EQ(row, c.row) << c.index;
        EXPECT_EQ(list, c.list) << c.index;
        EXPECT_EQ(mark, c.mark) << c.index;
    }
}

TEST_F(Ballot, ListsRunFromTheLeaguesBestAndResetPicksTheFirstTwo) {
    for (int k = 0; k < BALLOT_CATEGORIES; ++k) {
        const uint16_t* list = ballot_state.ballot_candidates[k];
        EXPECT_EQ(list[14], 0xFFFF) << "the write-in starts empty";
        for (int r = 0; r < 14; ++r) {
            // A list may have fewer than 14 candidates; its unused rows hold 0xFFFF.
            if (list[r] == 0xFFFF) continue;
            EXPECT_LT(team_of_player(list[r]), 14) << "the first team's league, category " << k;
            EXPECT_EQ(has_pitcher_profile(list[r]) != 0, k >= 8) << "category " << k << " row " << r;
        }
    }
    // Two picks, one from each half, are spoiled first so that the reset has something to undo.
    ballot_state.ballot_picks[3] = 9, ballot_state.ballot_picks[20] = 5;
    reset_ballot_marks();
    // Marks 0 to 11 are the first choices, on row 0; 12 to 23 are the second choices, on row 1.
    for (int m = 0; m < BALLOT_PICKS; ++m) EXPECT_EQ(ballot_state.ballot_picks[m], m < 12 ? 0 : 1);
    EXPECT_TRUE(player_on_ballot(ballot_state.ballot_candidates[0][0]));
    EXPECT_FALSE(player_on_ballot(0xFFFE));
}

TEST_F(Ballot, APickOfAnyRowAndAPitchersWriteInThatBecomesThePick) {
    // Entry 1 of page 0 is category 0's second candidate: the back-ups' pick.
    menu_choice = 1;
    activation_button = 1;
    choose_ballot_candidate();
    EXPECT_EQ(ballot_state.ballot_picks[0], 1) << "a pick can be any row";
    // The write-in on the pitchers' page for the second choice: pitchers only.
    ballot_state.ballot_page = 2, ballot_state.ballot_second = 1;
    menu_choice = 14;  // column 0, row 14
    choose_ballot_candidate();
    // Page 2, column 0 is list 8, and the second half adds 12.
    EXPECT_EQ(ballot_write_in_pick, 20);
    EXPECT_EQ(ballot_pitcher_page, 1);
    menu_clear_all();
    uint16_t* roster = season_record.season_rosters[ballot_team];
    int slot = -1;
    // Roster entries carry flag bits, so the id is masked out before the ballot is searched for
    // it.
    for (int s = 0; s < 25 && slot < 0; ++s)
        if (has_pitcher_profile(roster[s]) && !player_on_ballot(roster[s] & PLAYER_ID_MASK)) slot = s;
    ASSERT_GE(slot, 0);
    menu_choice = static_cast<uint8_t>(slot);
    choose_write_in();
    menu_clear_all();
    EXPECT_EQ(ballot_state.ballot_picks[20], 14);
    EXPECT_EQ(ballot_state.ballot_candidates[8][14], roster[slot] & PLAYER_ID_MASK);
    EXPECT_TRUE(player_on_ballot(roster[slot] & PLAYER_ID_MASK)) << "he cannot be written in twice";
}

TEST(BallotCheck, ASavedBallotOutOfRangeFails) {
    struct Case {
        const char* what;
        std::function<void(BallotState&)> damage;
    };
    const Case cases[] = {
        {"a pick of 15", [](BallotState& b) { b.ballot_picks[7] = 15; }},
        {"the second half flag 2", [](BallotState& b) { b.ballot_second = 2; }},
        {"page 3", [](BallotState& b) { b.ballot_page = 3; }},
        {"a candidate id 868", [](BallotState& b) { b.ballot_candidates[4][2] = 868; }},
    };
    BallotState good{};
    for (auto& list : good.ballot_candidates)
        for (uint16_t& id : list) id = 0xFFFF;
    // 0x800C would be far above the id range as a plain number, so the check has to look at the id
    // without its flags.
    good.ballot_candidates[0][0] = 0x8000 | 12;  // flag bits above the id are kept
    ASSERT_TRUE(ballot_state_valid(good));
    for (const Case& c : cases) {
        // A fresh copy per case, so one damage cannot hide behind another.
        BallotState b = good;
        c.damage(b);
        EXPECT_FALSE(ballot_state_valid(b)) << c.what;
    }
}

}  // namespace
