// The new-season reset: what it clears, what it leaves, and whom it calls.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/options.h"
#include "frontend/calendar.h"
#include "frontend/next_game.h"
#include "frontend/preferences.h"
#include "frontend/season_items.h"
#include "frontend/ballot.h"
#include "frontend/season_slots.h"
#include "league/record_book.h"
#include "match/match_setup.h"
#include "tests/support/league_env.h"

namespace {

using testenv::LeagueTest;

TEST_F(LeagueTest, ANewSeasonIsTheUsersFromItsFirstGame) {
    // A season left in any state.
    season_unsaved = 1;
    auto* bytes = reinterpret_cast<uint8_t*>(&season_record);
    std::memset(bytes + 39874, 5, 39936 - 39874);
    season_record.end_shown = 1;
    std::memset(season_record.game_choice_flags, 3, sizeof season_record.game_choice_flags);
    season_record.last_offer_day = 40;
    game_options.human_players = 2;
    game_mode = GM_EXHIBITION;
    program_state = PS_PAUSE;
    roster_side = 1;
    record_book.leaders[3] = 44;
    record_book.most_runs = 7;
    season_record.current_day = 100;  // in July
    calendar_month = 0;
    std::memset(&ballot_state, 0x77, sizeof ballot_state);

    setup_new_season();

    EXPECT_EQ(season_unsaved, 0u);
    EXPECT_EQ(season_record.end_shown, 0);
    for (uint8_t f : season_record.game_choice_flags) ASSERT_EQ(f, 0);
    EXPECT_EQ(game_options.human_players, 1);
    EXPECT_EQ(game_mode, GM_SEASON);
    EXPECT_EQ(program_state, PS_FRONT_END);
    EXPECT_EQ(roster_side, 0);
    EXPECT_EQ(season_record.last_offer_day, -4);
    for (int i = 39874; i <= 39884; ++i) EXPECT_EQ(bytes[i], NO_TEAM) << i;
    EXPECT_EQ(bytes[39885], 0);
    EXPECT_EQ(bytes[39886], 0);
    // The first-round winners are the new season's statistics' to set.
    for (int i = 39887; i <= 39890; ++i) EXPECT_EQ(bytes[i], 5) << i;
    for (int i = 39891; i <= 39934; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[39935], 5);
    EXPECT_EQ(calendar_month, 3) << "the calendar shows the current day's month";
    // The ballot: lists from the first team's league, picks back to the first two rows.
    for (int m = 0; m < BALLOT_PICKS; ++m) EXPECT_EQ(ballot_state.ballot_picks[m], m < 12 ? 0 : 1) << m;
    for (const auto& list : ballot_state.ballot_candidates) {
        EXPECT_EQ(list[14], NO_PLAYER);
        EXPECT_TRUE(is_player_id(list[0]));
    }
    EXPECT_EQ(record_book.leaders[3], NO_PLAYER);
    EXPECT_EQ(record_book.most_runs, 0);
    // The next opponent: club 0 opens at club 2.
    EXPECT_EQ(game_options.team2, 2);
    EXPECT_EQ(game_options.park_team, 2);
    EXPECT_EQ(visiting_side, 0);
}

}  // namespace
