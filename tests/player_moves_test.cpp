// The player-moves screen: choosing the partner, the buttons' conditions,
// promotions, releases, signings and the computer's offers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/options.h"
#include "frontend/item_draw.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/player_moves.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/roster_items.h"
#include "league/trades.h"
#include "tests/support/league_env.h"

namespace {

class Moves : public testenv::LeagueTest {
protected:
    void SetUp() override {
        LeagueTest::SetUp();
        std::memset(left_marks, 0, sizeof left_marks);
        std::memset(right_marks, 0, sizeof right_marks);
        popup_message = nullptr;
        trade_message = nullptr;
        season_record.offer_state = 0;
        season_record.last_offer_day = -4;
        // Every player has a club: club 20 lets three go (a pitcher among them) to
        // make the pool.
        uint16_t* spare = season_record.season_rosters[20];
        int k = 0;
        for (int s = 32; s >= 0 && k < 3; --s) {
            const uint16_t id = spare[s];
            if (id == NO_PLAYER || (id & 0x8000)) continue;
            const bool pitcher = player_of(id).profile != nullptr;
            if (k == 0 ? !pitcher : pitcher) continue;
            season_record.free_agent_list[k++] = id & 0x3FF;
            spare[s] = NO_PLAYER;
        }
        ASSERT_EQ(k, 3);
    }
    void TearDown() override {
        menu_clear_all();
        LeagueTest::TearDown();
    }
    uint16_t* human() { return season_record.season_rosters[game_options.team1]; }
    int slot_of_kind(bool pitcher, bool in_lineup) {
        for (int s = 0; s < 25; ++s) {
            const uint16_t id = human()[s];
            if (id == NO_PLAYER) continue;
            if ((player_of(id).profile != nullptr) == pitcher && ((id & 0x8000) != 0) == in_lineup) return s;
        }
        return -1;
    }
};

TEST_F(Moves, ThePartnerStaysInItsLeagueAndSkipsTheHumanClub) {
    struct Case {
        const char* what;
        uint8_t human, partner;
        void (*step)();
        uint8_t expected;
    };
    const Case cases[] = {
        {"previous from 14 wraps to 27, the human club, then 26", 27, 14, previous_partner, 26},
        {"previous from 0 wraps to 13", 5, 0, previous_partner, 13},
        {"next from 13 wraps to 0", 5, 13, next_partner, 0},
        {"next from 27 wraps to 14", 5, 27, next_partner, 14},
        {"next onto the human club steps once more", 6, 5, next_partner, 7},
        {"other league from a first-league club", 3, 2, other_league_partner, 14},
        {"other league from the free agents", 3, 0x82, other_league_partner, 0},
        {"other league from the free agents, the human club 0", 0, 0x82, other_league_partner, 1},
        {"the free agents and back", 3, 9, toggle_free_agents, 0x89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_options.team1 = c.human;
        game_options.trade_partner = c.partner;
        right_marks[4] = 1;
        c.step();
        EXPECT_EQ(game_options.trade_partner, c.expected);
        EXPECT_EQ(right_marks[4], 0) << "a new partner clears the right marks";
    }
}

// One table of the moves buttons: the marks on each side and what is on the right.
TEST_F(Moves, TheButtonsAreActiveOnlyForTheirSelections) {
    // Three reserves filled: at most five free agents can be signed.
    for (int r = 28; r < 33; ++r) human()[r] = NO_PLAYER;
    human()[25] = season_record.free_agent_list[0];
    human()[26] = season_record.free_agent_list[1];
    human()[27] = season_record.free_agent_list[2];
    struct Case {
        const char* what;
        std::vector<int> left, right;
        bool agents;
        bool promote, release, offer;
    };
    const Case cases[] = {
        {"nothing marked", {}, {}, false, false, false, false},
        {"one active and one reserve", {3, 25}, {}, false, true, false, false},
        {"two actives and one reserve", {3, 4, 25}, {}, false, false, false, false},
        {"reserves only", {25, 26}, {}, false, false, true, false},
        {"five for five with a club", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, false, false, false, true},
        {"one for one with a club", {3}, {5}, false, false, false, true},
        {"six left is too many", {1, 2, 3, 4, 5, 6}, {5}, false, false, false, false},
        {"five free agents with three reserves", {}, {0, 1, 2, 3, 4}, true, false, false, true},
        {"six free agents with three reserves", {}, {0, 1, 2, 3, 4, 5}, true, false, false, false},
        {"a left mark with the free agents", {3}, {0}, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(left_marks, 0, sizeof left_marks);
        std::memset(right_marks, 0, sizeof right_marks);
        for (int i : c.left) left_marks[i] = 1;
        for (int i : c.right) right_marks[i] = 1;
        game_options.trade_partner = c.agents ? FREE_AGENTS : 5;
        // A button keeps its box when it is drawn active and loses it when greyed.
        auto active = [](uint16_t type) {
            MenuItemDecl d{};
            d.type = type;
            MenuNode n{};
            n.decl = &d;
            n.state = NODE_PLAIN;
            n.left = n.top = 1, n.right = n.bottom = 2;
            draw_menu_item(&n, -1);
            return n.right != NO_BOX;
        };
        EXPECT_EQ(active(128), c.promote);
        EXPECT_EQ(active(129), c.release);
        EXPECT_EQ(active(130), c.offer);
        EXPECT_TRUE(active(131)) << "VIEW is always there";
    }
}

TEST_F(Moves, APitcherIsDemotedOrPromotedOnlyForAPitcher) {
    const int pitcher = slot_of_kind(true, false);
    ASSERT_GE(pitcher, 0);
    uint16_t position_reserve = NO_PLAYER;
    for (int k = 0; k < 3; ++k)
        if (!player_of(season_record.free_agent_list[k]).profile) position_reserve = season_record.free_agent_list[k];
    ASSERT_NE(position_reserve, NO_PLAYER);
    human()[25] = position_reserve;
    const std::vector<uint16_t> before(human(), human() + 33);
    left_marks[pitcher] = left_marks[25] = 1;
    promote_demote();
    ASSERT_NE(popup_message, nullptr);
    EXPECT_STREQ(popup_message, "A demoted pitcher must\rbe replaced by a pitcher.");
    EXPECT_EQ(std::vector<uint16_t>(human(), human() + 33), before);
    EXPECT_EQ(left_marks[pitcher] + left_marks[25], 0);
}

TEST_F(Moves, ADemotedStarterLeavesHisLineUpEntryToThePromotedPlayer) {
    const int starter = slot_of_kind(false, true);
    ASSERT_GE(starter, 0);
    uint16_t reserve = NO_PLAYER;
    for (int k = 0; k < 3; ++k)
        if (!player_of(season_record.free_agent_list[k]).profile) reserve = season_record.free_agent_list[k];
    human()[30] = reserve;
    const uint16_t demoted = human()[starter] & 0x3FF;
    int32_t entry;
    ASSERT_TRUE(find_lineup_slot(game_options.team1, demoted, &entry, 0));
    left_marks[starter] = left_marks[30] = 1;
    promote_demote();
    EXPECT_EQ(popup_message, nullptr);
    EXPECT_EQ(human()[starter], reserve | 0x8000);
    EXPECT_EQ(human()[30], demoted) << "the demoted player without his line-up mark";
    EXPECT_EQ(season_record.season_lineups[game_options.team1].id[entry], reserve);
}

TEST_F(Moves, ReleasedReservesGoToThePoolAndAFullPoolRefusesTheWholeRelease) {
    const uint16_t a = season_record.free_agent_list[0], b = season_record.free_agent_list[1];
    season_record.free_agent_list[0] = season_record.free_agent_list[1] = NO_PLAYER;
    human()[25] = a;
    human()[28] = b;
    left_marks[25] = left_marks[28] = 1;
    confirm_release_dialog();
    EXPECT_EQ(moves_release_dialog, 1);
    confirm_trade_dialog();
    EXPECT_EQ(human()[25], NO_PLAYER);
    EXPECT_EQ(human()[28], NO_PLAYER);
    EXPECT_EQ(season_record.free_agent_list[0], a);
    EXPECT_EQ(season_record.free_agent_list[1], b);

    // One empty entry left for two players: nothing moves.
    for (int i = 0; i < 36; ++i) season_record.free_agent_list[i] = uint16_t(i == 7 ? NO_PLAYER : 700 + i);
    human()[25] = a;
    human()[28] = b;
    left_marks[25] = left_marks[28] = 1;
    confirm_release_dialog();
    confirm_trade_dialog();
    EXPECT_EQ(human()[25], a);
    EXPECT_EQ(human()[28], b);
    EXPECT_EQ(season_record.free_agent_list[7], NO_PLAYER);
    ASSERT_NE(popup_message, nullptr);
}

TEST_F(Moves, SignedFreeAgentsFillTheFirstEmptySlots) {
    for (int r = 26; r < 33; ++r) human()[r] = NO_PLAYER;
    human()[25] = season_record.free_agent_list[2];
    season_record.free_agent_list[2] = NO_PLAYER;
    const uint16_t first = season_record.free_agent_list[0], second = season_record.free_agent_list[1];
    game_options.trade_partner = FREE_AGENTS;
    right_marks[0] = right_marks[1] = 1;
    offer_or_sign();
    EXPECT_EQ(human()[26], first) << "25 was taken: the first empty slot is 26";
    EXPECT_EQ(human()[27], second);
    EXPECT_EQ(season_record.free_agent_list[0], NO_PLAYER);
    EXPECT_EQ(season_record.free_agent_list[1], NO_PLAYER);
    EXPECT_EQ(right_marked(), 0);
}

TEST_F(Moves, AComputerOfferComesFourDaysAfterTheLastAtTheEarliest) {
    season_record.current_day = 20;
    season_record.last_offer_day = 17;
    season_record.offer_cpu_team = 99;
    open_moves_from_book();
    EXPECT_EQ(season_record.offer_cpu_team, 99u) << "three days after the last offer nobody asks";
    season_record.last_offer_day = 16;
    open_moves_from_book();
    EXPECT_NE(season_record.offer_cpu_team, 99u);
    EXPECT_NE(season_record.offer_cpu_team, game_options.team1);
    EXPECT_EQ(season_record.offer_human_team, game_options.team1);
    if (season_record.offer_state == 2) EXPECT_EQ(season_record.last_offer_day, 20);
    else EXPECT_EQ(season_record.last_offer_day, 16);
}

TEST_F(Moves, TheViewButtonIsGreyWithoutAnOfferAndBlinksWhileOneIsNew) {
    open_player_moves(0);
    MenuNode* view = nullptr;
    for (MenuNode* n = menu_nodes.head; n; n = n->next)
        if (n->decl->type == 131) view = n;
    ASSERT_NE(view, nullptr);
    hot_node = nullptr;
    auto reachable_after = [view](uint32_t state) {
        season_record.offer_state = state;
        view->left = view->top = 1, view->right = view->bottom = 2;
        run_frame_tasks();
        return view->right != NO_BOX;
    };
    EXPECT_FALSE(reachable_after(0)) << "no offer: grey";
    EXPECT_TRUE(reachable_after(1)) << "an offer seen";
    int lit = 0;
    for (int f = 0; f < 16; ++f) lit += reachable_after(2) ? 1 : 0;
    EXPECT_EQ(lit, 16) << "a new offer blinks between two colours, both reachable";
}

// A computer offer as it was made: one of club 5's players for one of the human club's.
class Offer : public Moves {
protected:
    void SetUp() override {
        Moves::SetUp();
        game_options.team1 = 0;
        // Two position players of the same position, one each side.
        for (int s = 0; s < 25 && mine_ < 0; ++s)
            for (int t = 0; t < 25 && theirs_ < 0; ++t) {
                const uint16_t a = human()[s] & 0x3FF, b = season_record.season_rosters[5][t] & 0x3FF;
                if (!player_of(a).profile && !(human()[s] & 0x8000) && !(season_record.season_rosters[5][t] & 0x8000) &&
                    player_position_code(player_of(a).bytes) == player_position_code(player_of(b).bytes))
                    mine_ = s, theirs_ = t;
            }
        ASSERT_GE(mine_, 0);
        SeasonRecord& r = season_record;
        r.offer_cpu_team = 5;
        r.offer_human_team = 0;
        r.offer_state = 2;
        r.offer_human_list[0] = human()[mine_] & 0x3FF;
        r.offer_human_list[1] = TRADE_LIST_END;
        r.offer_cpu_list[0] = r.season_rosters[5][theirs_] & 0x3FF;
        r.offer_cpu_list[1] = TRADE_LIST_END;
        mine_id_ = r.offer_human_list[0];
        theirs_id_ = r.offer_cpu_list[0];
    }
    int mine_ = -1, theirs_ = -1;
    uint16_t mine_id_ = 0, theirs_id_ = 0;
};

TEST_F(Offer, AViewedOfferAcceptedIsCarriedOut) {
    view_offer();
    EXPECT_EQ(game_options.trade_partner, 5);
    EXPECT_EQ(left_marks[mine_], 1);
    EXPECT_EQ(right_marks[theirs_], 1);
    EXPECT_EQ(season_record.offer_state, 1u) << "seen";
    confirm_trade_dialog();
    EXPECT_STREQ(trade_message, "OFFER ACCEPTED.");
    EXPECT_TRUE(player_on_season_roster(theirs_id_, 0));
    EXPECT_TRUE(player_on_season_roster(mine_id_, 5));
    EXPECT_FALSE(player_on_season_roster(mine_id_, 0));
    EXPECT_EQ(season_record.offer_state, 0u);
}

TEST_F(Offer, AStaleOfferChangesNothing) {
    struct Case {
        const char* what;
        void (*spoil)();
    };
    const Case cases[] = {
        {"the offer was withdrawn", [] { season_record.offer_state = 0; }},
        {"it was made to another club", [] { season_record.offer_human_team = 3; }},
        {"their player has left them", [] {
             for (uint16_t& id : season_record.season_rosters[5])
                 if ((id & 0x3FF) == season_record.offer_cpu_list[0]) id = NO_PLAYER;
         }},
    };
    const SeasonRecord saved = season_record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(&season_record, &saved, sizeof saved);
        view_offer();
        c.spoil();
        std::vector<uint16_t> before(&season_record.season_rosters[0][0], &season_record.season_rosters[0][0] + 33 * 30);
        // The viewed marks name the players even when the offer is stale.
        left_marks[mine_] = 1;
        right_marks[theirs_] = 1;
        confirm_trade_dialog();
        EXPECT_STREQ(trade_message, "SORRY, THEY CHANGED THEIR MINDS.");
        EXPECT_EQ(std::vector<uint16_t>(&season_record.season_rosters[0][0],
                                        &season_record.season_rosters[0][0] + 33 * 30),
                  before);
    }
}

}  // namespace
