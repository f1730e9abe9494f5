// The trade arithmetic on the default league: complete clubs, refused trades, carried-out trades.
#include <gtest/gtest.h>

#include <vector>

#include "league/trades.h"
#include "tests/support/league_env.h"

namespace {

using testenv::LeagueTest;

// Checks the trade rules against the default league, where club c holds the players numbered from
// c * 31. trade_keeps_team_valid judges one club, given what goes out and what comes in, while
// execute_trade judges both, needs free-agent room for the players it releases, and then rewrites
// the rosters and lineups in season_record. Lists end with TRADE_LIST_END, and a refused trade has
// to leave the roster as it was.
std::vector<uint16_t> list(std::initializer_list<int> ids) {
    std::vector<uint16_t> l;
    for (int id : ids) l.push_back(static_cast<uint16_t>(id));
    l.push_back(TRADE_LIST_END);
    return l;
}

TEST_F(LeagueTest, EveryDefaultClubIsCompleteAndHasRoomToTrade) {
    // An empty trade asks whether the club is complete as it stands.
    const auto none = list({});
    for (int t = 0; t < CLUB_COUNT; ++t) EXPECT_EQ(trade_keeps_team_valid(t, none.data(), none.data()), 1) << t;
}

TEST_F(LeagueTest, TradesThatLeaveAClubIncompleteAreRefused) {
    const int a = 0 * 31, b = 1 * 31;
    // A club has 31 players, among them eleven pitchers, five of them starters. Ten pitchers are
    // enough, nine too few and thirteen too many. In the starters row two relievers come in, so
    // the total stays at eleven and only the three remaining starters decide.
    struct Case { const char* what; std::vector<uint16_t> out, in; int valid; } cases[] = {
        {"a bench player for a bench player", list({a + 20}), list({b + 20}), 1},
        {"a reliever for a bench player: ten pitchers", list({a + 14}), list({b + 21}), 1},
        {"two relievers for bench players: nine pitchers", list({a + 14, a + 15}), list({b + 20, b + 21}), 0},
        {"bench players for two relievers: thirteen pitchers", list({a + 20, a + 21}), list({b + 14, b + 15}), 0},
        {"two starters given: three starters", list({a + 9, a + 10}), list({b + 14, b + 15}), 0},
        {"four players given for nothing: 27 remain", list({a + 20, a + 21, a + 22, a + 23}), list({}), 1},
        {"seven given for nothing: 24 remain", list({a + 19, a + 20, a + 21, a + 22, a + 23, a + 25, a + 26}), list({}), 0},
        {"a player not on the club", list({b + 3}), list({}), 0},
        {"six players received", list({}), list({b + 19, b + 20, b + 21, b + 22, b + 23, b + 25}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trade_keeps_team_valid(0, c.out.data(), c.in.data()), c.valid) << c.what;
}

TEST_F(LeagueTest, ATradedStarterIsReplacedAtHisFieldingSlot) {
    // A copy, because execute_trade rewrites the lineup; `after` below is a reference and reads
    // the new state.
    const TeamLineup before = season_record.season_lineups[0];
    int shortstop_entry = -1;
    for (int e = 0; e < 10; ++e)
        if (before.slot[e] == 4) shortstop_entry = e;
    ASSERT_GE(shortstop_entry, 0);
    const uint16_t shortstop = before.id[shortstop_entry];
    const auto give = list({shortstop}), get = list({31 + 20});
    ASSERT_EQ(execute_trade(0, 1, give.data(), get.data()), 1);
    const TeamLineup& after = season_record.season_lineups[0];
    EXPECT_NE(after.id[shortstop_entry], shortstop);
    // The entry for slot 4 stays at its place; only the player in it changes.
    EXPECT_EQ(after.slot[shortstop_entry], 4);
    EXPECT_EQ(player_on_season_roster(shortstop, 1), 1);
    EXPECT_EQ(player_on_season_roster(shortstop, 0), 0);
    EXPECT_EQ(player_on_season_roster(31 + 20, 0), 1);
    int marked = 0;
    for (uint16_t id : season_record.season_rosters[0]) marked += id != NO_PLAYER && (id & LINEUP_MARK);
    EXPECT_GE(marked, 9);
    EXPECT_EQ(player_on_season_roster(after.id[shortstop_entry], 0), 1);
}

TEST_F(LeagueTest, ExecuteChecksBothClubsAndTheFreeAgentRoom) {
    // Two relievers out for bench players would leave club 0 with nine pitchers.
    const auto give = list({14, 15}), get = list({31 + 20, 31 + 21});
    const auto rosters_before = season_record.season_rosters[0][14];
    EXPECT_EQ(execute_trade(0, 1, give.data(), get.data()), 0);
    EXPECT_EQ(season_record.season_rosters[0][14], rosters_before);
    // A valid trade that must release a player is refused while the free-agent list is full.
    for (uint16_t& id : season_record.free_agent_list) id = 500;
    const auto give5 = list({20}), get5 = list({31 + 19, 31 + 20, 31 + 21, 31 + 22, 31 + 23});
    // Validity leaves the free-agent list out of account, so the same lists pass here and are
    // still refused by execute_trade.
    ASSERT_EQ(trade_keeps_team_valid(0, give5.data(), get5.data()), 1);
    EXPECT_EQ(execute_trade(0, 1, give5.data(), get5.data()), 0);
    for (uint16_t& id : season_record.free_agent_list) id = NO_PLAYER;
    EXPECT_EQ(execute_trade(0, 1, give5.data(), get5.data()), 1);
    // Club 0 gives one of its 31 players and receives five, which makes 35.
    int released = 0;
    for (uint16_t id : season_record.free_agent_list) released += id != NO_PLAYER;
    EXPECT_EQ(released, 2);  // 35 players for 33 slots
}

TEST_F(LeagueTest, ListsAndRatings) {
    // NO_PLAYER in the middle does not end the search, and the lineup mark is ignored: a plain 7
    // is found at index 2.
    const auto l = list({5, NO_PLAYER, 7 | LINEUP_MARK});
    EXPECT_EQ(find_in_trade_list(7, l.data()), 2);
    EXPECT_EQ(find_in_trade_list(8, l.data()), -1);
    uint16_t roster[34];
    get_team_roster(2, roster);
    EXPECT_EQ(roster[33], TRADE_LIST_END);
    EXPECT_EQ(roster[0] & PLAYER_ID_MASK, 62);
    EXPECT_EQ(team_position_rating(NO_TEAM, 0), -1);
    EXPECT_EQ(team_position_rating(40, 0), -1);
    // Position 0 among all classes should be the player with the smallest first byte; the loop
    // below confirms it against the roster.
    const int lowest = nth_of_class(roster, CLASS_ANY, 0, 0, 0);
    ASSERT_GE(lowest, 0);
    EXPECT_EQ(team_position_rating(2, 0), player_position_code(player_of(static_cast<uint16_t>(lowest)).bytes));
    for (int i = 0; i < 33; ++i) {
        if (roster[i] != NO_PLAYER) {
            EXPECT_LE(player_of(static_cast<uint16_t>(lowest)).bytes[0], player_of(roster[i]).bytes[0]);
        }
    }
    EXPECT_EQ(position_class_of(POS_SS), CLASS_SS);
    EXPECT_EQ(slot_class_of(1), CLASS_STARTER);
}

}  // namespace
