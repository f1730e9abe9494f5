// Computer trades on the default league: the trade built-ins, offers and judgements
// by small scripts and by the game's own two, and a trade the free-agent list
// cannot take.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builtins_table.h"
#include "engine/platform/memory.h"
#include "league/players.h"
#include "league/trade_scripts.h"
#include "league/trades.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"
#include "tests/support/league_env.h"
#include "tests/support/script_files.h"

namespace {

// Drives computer trades at three levels. The first tests call the script built-ins directly:
// OfferState points the global trade_state at the fixture's lists and roster copies, and a
// built-in gets its argument by pointer. The next ones run whole scripts through cpu_trade_offer,
// which leaves its offer in season_record, and run_trade_evaluation. The last two cover
// execute_trade and a failed allocation. Player ids follow the default league, 31 to a club, so 31
// + 20 is slot 20 of club 1. Lists are padded with end marks to six entries, room for five players
// and the mark.
std::vector<uint16_t> list(std::initializer_list<int> ids) {
    std::vector<uint16_t> l;
    for (int id : ids) l.push_back(static_cast<uint16_t>(id));
    l.push_back(TRADE_LIST_END);
    l.resize(6, TRADE_LIST_END);
    return l;
}

// Takes a plain id; callers holding a roster entry strip its marks with 0x3FF first.
uint8_t rating(int id) { return player_of(static_cast<uint16_t>(id)).bytes[PB_RATING]; }
uint8_t code(int id) { return player_position_code(player_of(static_cast<uint16_t>(id)).bytes); }

class TradeScripts : public testenv::LeagueTest {
protected:
    void SetUp() override {
        LeagueTest::SetUp();
        // Scripts written to the scratch folder become visible under TS:, and a test that writes
        // none gets the game's own.
        ioenv::MountHost("TS:", (scratch_.path() + "/").c_str(), 5);
    }
    void TearDown() override {
        trade_scripts_free();
        script_symbols = RuleSymbols{};
        // trade_state holds bare pointers into this fixture's lists and arrays, so it is cleared
        // before they go away.
        trade_state = TradeState{};
        LeagueTest::TearDown();
    }
    // The trade state of an offer by club 0 to club 1 with empty lists.
    void OfferState() {
        get_team_roster(0, roster_a_);
        get_team_roster(1, roster_b_);
        a_ = list({});
        b_ = list({});
        // The pointers come from data(), so `a_` and `b_` may be written in place but must not
        // grow afterwards.
        trade_state = TradeState{a_.data(), b_.data(), 0, 1, 0, 0, roster_a_, roster_b_, 0, 0};
    }
    void Scripts(const std::string& offer, const std::string& evaluation) {
        scriptfiles::WriteScript(scratch_.path(), SLOT_TRDOFFR, offer);
        scriptfiles::WriteScript(scratch_.path(), SLOT_TRDEVAL, evaluation);
    }
    ioenv::TempDir scratch_;
    uint16_t roster_a_[34], roster_b_[34];
    std::vector<uint16_t> a_, b_;
};

TEST_F(TradeScripts, AnOfferNeedsOneToFourPlayersASide) {
    const int a = 0, b = 31;
    struct Case {
        int given, asked;  // bench players from slots 19 on
        int offer;
    } cases[] = {{1, 1, 1}, {4, 4, 1}, {5, 1, 0}, {1, 5, 0}, {0, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        OfferState();
        for (int i = 0; i < c.given; ++i) a_[i] = static_cast<uint16_t>(a + 19 + i);
        for (int i = 0; i < c.asked; ++i) b_[i] = static_cast<uint16_t>(b + 19 + i);
        // Filling the lists by hand leaves the counts at 0, so they are set here; the built-ins
        // that add a player keep them themselves.
        trade_state.count_a = c.given;
        trade_state.count_b = c.asked;
        bi_t_make_offer(nullptr);
        EXPECT_EQ(trade_state.offer_made, c.offer) << c.given << " for " << c.asked;
        if (c.offer) {
            EXPECT_EQ(a_[c.given], TRADE_LIST_END);
            EXPECT_EQ(b_[c.asked], TRADE_LIST_END);
        }
    }
}

TEST_F(TradeScripts, BothClubsMustStayComplete) {
    // A club starts with eleven pitchers, so giving two away for hitters leaves nine, one short of
    // the ten it needs.
    struct Case {
        const char* what;
        std::vector<uint16_t> a, b;
        int32_t answer;
    } cases[] = {
        {"a bench player each", list({20}), list({31 + 20}), BI_YES},
        {"two relievers for two bench players: nine pitchers", list({14, 15}), list({31 + 20, 31 + 21}), BI_NO},
        {"two bench players for two relievers: the other club has nine", list({20, 21}), list({31 + 14, 31 + 15}),
         BI_NO},
        {"a player the club does not hold", list({31 + 3}), list({31 + 20}), BI_NO},
    };
    for (Case& c : cases) {
        trade_state = TradeState{c.a.data(), c.b.data(), 0, 1, 1, 1, nullptr, nullptr, 0, 0};
        EXPECT_EQ(bi_t_both_complete(nullptr), c.answer) << c.what;
    }
}

TEST_F(TradeScripts, PlacementsTakeThePlayerOutOfHisRosterCopy) {
    // 139: the reserve in slot 24 + i.
    OfferState();
    const int32_t one = 1, nine = 9, big = 40;
    // An argument of 1 means slot 25, 9 means slot 33, where the end mark stands, and 40 means
    // slot 64, beyond the array.
    const uint16_t reserve = roster_a_[25] & PLAYER_ID_MASK;
    EXPECT_EQ(bi_t_give_reserve(&one), BI_YES);
    EXPECT_EQ(a_[0], reserve);
    EXPECT_EQ(a_[1], TRADE_LIST_END);
    EXPECT_EQ(roster_a_[25], NO_PLAYER);
    EXPECT_EQ(bi_t_give_reserve(&one), BI_NO) << "the slot is empty now";
    EXPECT_EQ(bi_t_give_reserve(&big), BI_NO) << "no such slot";
    EXPECT_EQ(bi_t_give_reserve(&nine), BI_NO) << "slot 33 is past the roster";

    // 138: the user's best at the computer's weakest bench hitter's class.
    OfferState();
    // The expected answer is worked out here independently. Lineup players and position codes 13
    // to 18 are passed over, and the strict comparison keeps the first of equally rated players.
    int weakest = -1;
    for (int s = 0; s < 33; ++s) {
        const uint16_t id = roster_a_[s];
        if (id == NO_PLAYER || (id & LINEUP_MARK) || (code(id & 0x3FF) >= 13 && code(id & 0x3FF) <= 18)) continue;
        if (weakest < 0 || rating(id & 0x3FF) < rating(weakest)) weakest = id & 0x3FF;
    }
    ASSERT_GE(weakest, 0);
    const int cls = position_class_of(code(weakest));
    int best = -1;
    for (int s = 0; s < 33; ++s) {
        const uint16_t id = roster_b_[s];
        if (id == NO_PLAYER || (id & LINEUP_MARK) || position_class_of(code(id & 0x3FF)) != cls) continue;
        if (best < 0 || rating(id & 0x3FF) > rating(best)) best = id & 0x3FF;
    }
    const int32_t first = 1;
    const int32_t asked = bi_t_ask_best_of_class(&first);
    // The best player is asked for only when he beats the weakest one; on a tie or less the
    // built-in says no and leaves the list empty.
    if (best >= 0 && rating(weakest) < rating(best)) {
        EXPECT_EQ(asked, BI_YES);
        EXPECT_EQ(b_[0], best);
        EXPECT_EQ(trade_state.count_b, 1);
        EXPECT_EQ(find_in_trade_list(static_cast<uint16_t>(best), roster_b_), -1);
    } else {
        EXPECT_EQ(asked, BI_NO);
        EXPECT_EQ(b_[0], TRADE_LIST_END);
    }

    // 129: the computer's weakest player of the class rated above the user's weakest bench player.
    OfferState();
    int u = -1;
    for (int s = 0; s < 33; ++s) {
        const uint16_t id = roster_b_[s];
        if (id == NO_PLAYER || (id & LINEUP_MARK)) continue;
        if (u < 0 || rating(id & 0x3FF) < rating(u)) u = id & 0x3FF;
    }
    ASSERT_GE(u, 0);
    // This search does include lineup players. If `u` is rated 60 and the class holds 55, 64 and
    // 70, `v` becomes the 64. If it holds 55 and 60, nobody is above, and `v` falls back to `top`,
    // the 60, which is not refused for its rating.
    int v = -1, top = -1;
    for (int s = 0; s < 33; ++s) {
        const int id = roster_a_[s] & 0x3FF;
        if (roster_a_[s] == NO_PLAYER || position_class_of(code(id)) != position_class_of(code(u))) continue;
        if (top < 0 || rating(id) >= rating(top)) top = id;
        if (rating(id) > rating(u) && (v < 0 || rating(id) < rating(v))) v = id;
    }
    if (v < 0) v = top;
    // The order of the tests matters: with nobody in the class `v` is still -1, and the first test
    // keeps it from reaching player_of.
    const bool refused = top < 0 || rating(top) < rating(u) || (player_of(v).bytes[PB_FLAGS] & PF_TRADE);
    EXPECT_EQ(bi_t_weakest_above(&first), refused ? BI_NO : BI_YES);
    if (!refused) {
        // Ratings are compared, not ids, since several players may share the rating.
        EXPECT_EQ(rating(a_[0]), rating(v));
    }

    // Five a side at most.
    OfferState();
    // These take slots 25 to 29. The sixth would be slot 30, and the list has room for five and
    // the end mark.
    for (int32_t i = 1; i <= 5; ++i) ASSERT_EQ(bi_t_give_reserve(&i), BI_YES) << i;
    const int32_t six = 6;
    EXPECT_EQ(bi_t_give_reserve(&six), BI_NO);
    EXPECT_EQ(trade_state.count_a, 5);
    EXPECT_NE(roster_a_[30], NO_PLAYER) << "a refused player stays on his roster";
}

TEST_F(TradeScripts, AnOfferAndAJudgementBySmallScripts) {
    // The 12 branches lead on and the 13 branches end in a refusal. Followed through, the offer
    // gives the reserves of slots 25 and 26 for one player, and the judgement accepts when the
    // counts are close and both clubs stay complete.
    Scripts(
        "start: t_give_reserve 1 -> 12 ask, 13 none\n"
        "ask:   t_give_reserve 2 -> 12 take, 13 none\n"
        "take:  t_ask_best_of_class 1 -> 12 make, 13 none\n"
        "make:  t_make_offer\n"
        "none:  t_no_offer\n",
        "start: t_counts_close -> 12 whole, 13 no\n"
        "whole: t_both_complete -> 12 yes, 13 no\n"
        "yes:   t_accept\n"
        "no:    t_reject\n");
    season_record.offer_cpu_team = 2;
    season_record.offer_human_team = 0;
    // Kept with its marks, so the roster can be compared exactly afterwards; the offer list holds
    // the bare id.
    const uint16_t before = season_record.season_rosters[2][25];
    ASSERT_EQ(cpu_trade_offer(), 1);
    EXPECT_EQ(season_record.offer_cpu_list[0], before & PLAYER_ID_MASK);
    EXPECT_EQ(season_record.offer_cpu_list[2], TRADE_LIST_END);
    EXPECT_EQ(season_record.offer_human_list[1], TRADE_LIST_END);
    EXPECT_EQ(player_on_season_roster(season_record.offer_human_list[0], 0), 1);
    EXPECT_EQ(trade_state.roster_a, nullptr) << "the roster copies are freed";
    EXPECT_EQ(season_record.season_rosters[2][25], before) << "the season rosters are untouched";
    EXPECT_EQ(script_slot_loaded(SLOT_TRDOFFR), 0) << "the scripts are freed";

    // The user proposes the same trade back: club 2 accepts.
    EXPECT_EQ(run_trade_evaluation(0, 2, season_record.offer_human_list, season_record.offer_cpu_list), 1);
    // Club 2's ids begin at 62. The first list belongs to the first club named, so swapping the
    // clubs makes each give players it does not hold.
    const std::vector<uint16_t> mine3 = list({20, 21, 22}), theirs1 = list({62 + 20}), mine1 = list({20}),
                                theirs4 = list({62 + 19, 62 + 20, 62 + 21, 62 + 22});
    EXPECT_EQ(run_trade_evaluation(0, 2, const_cast<uint16_t*>(mine3.data()), const_cast<uint16_t*>(theirs1.data())), 1)
        << "three for one";
    EXPECT_EQ(run_trade_evaluation(2, 0, const_cast<uint16_t*>(mine3.data()), const_cast<uint16_t*>(theirs1.data())), 0)
        << "lists of the other clubs";
    EXPECT_EQ(run_trade_evaluation(0, 2, const_cast<uint16_t*>(mine1.data()), const_cast<uint16_t*>(theirs4.data())), 0)
        << "club 2 would give four for one";
}

TEST_F(TradeScripts, TheGamesScriptsOfferOnlyTradesThatCanBeCarriedOut) {
    // The default folder's scripts.
    int offers = 0;
    // Club 0 stands for the user, so the loop begins at 1. A club may come up with no offer; the
    // count after the loop makes sure that some do.
    for (int cpu = 1; cpu < CLUB_COUNT; ++cpu) {
        season_record.offer_cpu_team = static_cast<uint32_t>(cpu);
        season_record.offer_human_team = 0;
        if (!cpu_trade_offer()) continue;
        ++offers;
        const uint16_t* given = season_record.offer_cpu_list;
        const uint16_t* asked = season_record.offer_human_list;
        int n_given = 0, n_asked = 0;
        while (given[n_given] != TRADE_LIST_END) ++n_given;
        while (asked[n_asked] != TRADE_LIST_END) ++n_asked;
        EXPECT_GE(n_given, 1);
        EXPECT_LE(n_given, 4);
        EXPECT_EQ(n_asked, 1);
        EXPECT_EQ(trade_keeps_team_valid(cpu, given, asked), 1) << cpu;
        EXPECT_EQ(trade_keeps_team_valid(0, asked, given), 1) << cpu;
        for (int i = 0; i < n_given; ++i) EXPECT_EQ(player_on_season_roster(given[i], cpu), 1);
        EXPECT_EQ(player_on_season_roster(asked[0], 0), 1);
    }
    EXPECT_GT(offers, 0) << "computer clubs make offers";

    // The judgement: a club never gives a player rated 85 or more.
    int stars = 0;
    for (int cpu = 1; cpu < CLUB_COUNT; ++cpu) {
        int star = -1;
        for (uint16_t id : season_record.season_rosters[cpu])
            if (id != NO_PLAYER && (star < 0 || rating(id & 0x3FF) > rating(star))) star = id & 0x3FF;
        // A club whose best player is under 85 proves nothing here; the final count keeps the loop
        // from passing without a single star.
        if (star < 0 || rating(star) < 85) continue;
        ++stars;
        std::vector<uint16_t> give = list({20}), take = list({star});
        EXPECT_EQ(run_trade_evaluation(0, cpu, give.data(), take.data()), 0) << cpu;
    }
    EXPECT_GT(stars, 0);
}

TEST_F(TradeScripts, ATradeTheFreeAgentListCannotTakeIsRefused) {
    // Four for one: club 0 has to release players.
    const std::vector<uint16_t> give = list({20}), take = list({31 + 20, 31 + 21, 31 + 22, 31 + 23});
    for (uint16_t& id : season_record.free_agent_list) id = 300;
    // The whole record is copied and compared byte by byte, which would also catch a trade undone
    // only in part.
    const SeasonRecord before = season_record;
    EXPECT_EQ(execute_trade(0, 1, give.data(), take.data()), 0);
    EXPECT_EQ(std::memcmp(&season_record, &before, sizeof before), 0) << "nothing changed";
    for (uint16_t& id : season_record.free_agent_list) id = NO_PLAYER;
    EXPECT_EQ(execute_trade(0, 1, give.data(), take.data()), 1) << "with room for the released players";
    EXPECT_NE(season_record.free_agent_list[0], NO_PLAYER);
}

TEST_F(TradeScripts, RosterCopiesThatCannotBeHadEndTheGame) {
    // This style runs the statement in a freshly started process, so the exhausted memory does not
    // affect the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    season_record.offer_cpu_team = 1;
    season_record.offer_human_team = 0;
    // The large blocks go first and the 16-byte ones then use up what is left, so the next
    // allocation, for the roster copies, has to fail.
    EXPECT_EXIT(
        {
            while (MEM_Alloc(64 * 1024, 0)) {
            }
            while (MEM_Alloc(16, 0)) {
            }
            cpu_trade_offer();
        },
        ::testing::ExitedWithCode(255), "MEM_Alloc failed in cpu_trade_offer");
}

}  // namespace
