// The player-moves screen through the pointer: the book's moves button on the
// 13-game season's hub, the computer's offer viewed and accepted, free agents
// signed into the first empty slots, a promotion for a starter, two reserves
// released into the pool and a trade proposed to a club.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/options.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/player_moves.h"
#include "frontend/roster_book.h"
#include "frontend/season_hub.h"
#include "league/players.h"
#include "league/season.h"
#include "tests/support/book_flow.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;
using namespace bookflow;

// One script of steps drives the real screens: it clicks nodes, waits for the screen to settle and
// checks the season record after each deal. The steps run strictly in order, and each deal builds
// on the rosters left by the one before. Values that turn up along the way, such as the offered
// players or a free agent's place, are kept in globals for later steps to read. A roster slot
// holds the player's id in its low ten bits and a mark in the top bit, which the starter in the
// promotion step carries; the two masks separate them.
constexpr uint16_t MARK = 0x8000;
constexpr uint16_t ID = 0x3FF;

// The human plays club 0, as the first step of the script sets up.
uint16_t* Human() { return season_record.season_rosters[0]; }
uint16_t* Pool() { return season_record.free_agent_list; }
bool OnRoster(int team, uint16_t id) {
    // Empty slots are passed over before the ids are compared. The mark is ignored, so 0x8005 and
    // 0x0005 are the same player.
    for (uint16_t s : season_record.season_rosters[team])
        if (s != NO_PLAYER && (s & ID) == (id & ID)) return true;
    return false;
}
bool InPool(uint16_t id) {
    return std::any_of(Pool(), Pool() + 36, [id](uint16_t p) { return p != NO_PLAYER && (p & ID) == (id & ID); });
}
// Roster slots are nodes counted from 132 on the left and from 167 on the right, so these two are
// the first slots. Node 203 is the confirming button of a dialog; while it exists the screen is
// covered.
bool MovesUp() { return NodeOfType(132) && NodeOfType(167) && !NodeOfType(203); }

// The offer as it came, and the players of each step.
uint16_t offer_asked[6], offer_given[6];
int offer_club;
// Places in the pool, not ids: adding 167 gives the node to click.
int signed_k[2];
uint16_t signed_id[2];
int starter_slot;
uint16_t starter_id;
uint16_t released[2];
uint16_t proposed_left, proposed_right;
int proposed_partner;

// Besides counting, this records the place and id of up to two free agents without a pitching
// profile; the clicks and checks of the signing rely on them.
int FirstNonPitcherFreeAgents() {
    int n = 0;
    for (int k = 0; k < 36 && n < 2; ++k)
        if (Pool()[k] != NO_PLAYER && !player_of(Pool()[k]).profile) {
            signed_k[n] = k;
            signed_id[n++] = Pool()[k] & ID;
        }
    return n;
}

TEST(MovesFlow, OfferSignPromoteReleaseAndProposeThroughThePointer) {
    // In this style the child process starts the test program afresh instead of going on from a
    // bare fork, which matters when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The list is complete before the first step runs. A lambda that needs an earlier step's
    // result must therefore read it from a global when it is called.
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return Calm() && menu_nodes.head && hot_node; }),
        Do("a 13-game season for club 0, an offer due, on its hub", [] {
            game_options.team1 = 0;
            game_options.team2 = 1;
            game_options.season_length = 1;
            game_mode = GM_SEASON;
            // Dated back with no offer pending, so that one is due; a later step expects the date
            // to have become the current day.
            season_record.last_offer_day = -4;
            season_record.offer_state = 0;
            // Every player has a club: club 20 lets three position players go.
            uint16_t* spare = season_record.season_rosters[20];
            // Goes down from slot 24 and takes unmarked position players, three at most, so the
            // starters and the pitchers of that club stay.
            for (int s = 24, k = 0; s >= 0 && k < 3; --s)
                if (spare[s] != NO_PLAYER && !(spare[s] & MARK) && !player_of(spare[s]).profile) {
                    Pool()[k++] = spare[s] & ID;
                    // The slot is cleared as the id goes to the pool, so no player is held in two
                    // places.
                    spare[s] = NO_PLAYER;
                }
            next_action = [] {
                // Cleared before the hub is shown, so the action is not left set for another turn.
                next_action = nullptr;
                show_menu(menu_season_hub, 0, 1);
            };
        }),
        WaitFor("the hub", [] { return current_menu == menu_season_hub && ButtonCalled("ROSTER"); }, 60),
    };
    Append(script, ClickOn("ROSTER", [] { return ButtonCalled("ROSTER"); }));
    script.push_back(WaitFor("the book", [] { return NodeOfType(73) && roster_page == 1; }, 60));
    Append(script, Click("the moves button", 73));
    script.push_back(WaitFor("the moves screen", MovesUp, 60));
    script.push_back(Check("a computer offer came, new", [] {
        const SeasonRecord& r = season_record;
        if (r.offer_state != 2 || r.last_offer_day != r.current_day) return false;
        // Copied now because accepting closes the offer, and the check afterwards still has to
        // know who was to change clubs.
        std::copy_n(r.offer_human_list, 6, offer_asked);
        std::copy_n(r.offer_cpu_list, 6, offer_given);
        offer_club = int(r.offer_cpu_team);
        // The value 0xFFD6 ends a list that has fewer than six players; as the first entry it
        // would mean an empty side.
        return offer_asked[0] != 0xFFD6 && offer_given[0] != 0xFFD6;
    }));
    script.push_back(Shot("01_moves_with_an_offer"));
    Append(script, Click("VIEW", 131));
    script.push_back(WaitFor("the offer on show", [] { return NodeOfType(203) != nullptr && offer_on_show(); }, 30));
    script.push_back(Check("the offering club on the right", [] { return game_options.trade_partner == offer_club; }));
    script.push_back(Shot("02_the_offer"));
    Append(script, Click("accept", 203));
    script.push_back(WaitFor("the answer, then the screen again", [] { return trade_message && MovesUp(); }, 120));
    script.push_back(Check("carried out: both rosters hold the traded ids", [] {
        if (std::strcmp(trade_message, "OFFER ACCEPTED.") != 0) return false;
        // Each player must be on the new roster and gone from the old one, so a copy or a loss
        // fails as well as a trade that did not happen.
        for (int i = 0; i < 6 && offer_asked[i] != 0xFFD6; ++i)
            if (!OnRoster(offer_club, offer_asked[i]) || OnRoster(0, offer_asked[i])) return false;
        for (int i = 0; i < 6 && offer_given[i] != 0xFFD6; ++i)
            if (!OnRoster(0, offer_given[i]) || OnRoster(offer_club, offer_given[i])) return false;
        return season_record.offer_state == 0;
    }));

    // Free agents signed: they fill the first empty slots, the reserves.
    Append(script, Click("FREE AGENTS", 297));
    script.push_back(WaitFor("the pool on the right", [] { return (game_options.trade_partner & FREE_AGENTS) != 0; }, 30));
    script.push_back(Check("reserve slots 31 and 32 empty, two position players in the pool", [] {
        // The search stands last because it also stores the two free agents that the next steps
        // click.
        return Human()[31] == NO_PLAYER && Human()[32] == NO_PLAYER && FirstNonPitcherFreeAgents() == 2;
    }));
    // The number is captured by value, since the lambda runs long after this loop has ended.
    for (int n = 0; n < 2; ++n)
        Append(script, ClickOn("a free agent", [n] { return NodeOfType(uint16_t(167 + signed_k[n])); }));
    script.push_back(Check("both marked", [] { return right_marked() == 2; }));
    script.push_back(Shot("03_free_agents_marked"));
    Append(script, Click("SIGN", 130));
    script.push_back(WaitFor("signed", [] { return right_marked() == 0; }, 30));
    script.push_back(Check("into the empty reserve slots 31 and 32, out of the pool", [] {
        // The order of marking decides the slot: the first free agent goes to 31, the second to
        // 32.
        for (int n = 0; n < 2; ++n)
            if ((Human()[31 + n] & ID) != signed_id[n] || InPool(signed_id[n])) return false;
        return true;
    }));

    // A promotion: the first one signed for the starter batting first.
    Append(script, Click("back to the clubs", 297));
    script.push_back(WaitFor("a club on the right", [] { return (game_options.trade_partner & FREE_AGENTS) == 0; }, 30));
    script.push_back(Do("the lead-off starter's slot", [] {
        // The lineup's first entry is the man who bats first; his place on the roster gives the
        // node to click, 132 plus the slot.
        starter_id = season_record.season_lineups[0].id[0] & ID;
        starter_slot = find_roster_slot(0, starter_id, 0);
    }));
    Append(script, ClickOn("the starter", [] { return NodeOfType(uint16_t(132 + starter_slot)); }));
    // Node 163 is 132 plus 31, the slot the first signing filled.
    Append(script, Click("the player signed first", 163));
    Append(script, Click("PROMOTE / DEMOTE", 128));
    script.push_back(WaitFor("exchanged", [] { return (Human()[31] & ID) == starter_id; }, 30));
    script.push_back(Check("the promoted player bats first with the mark, the demoted one has none", [] {
        // The two ids change places but the mark stays with the starting slot, and the batting
        // order has to follow the roster.
        return Human()[starter_slot] == (signed_id[0] | MARK) && Human()[31] == starter_id &&
               (season_record.season_lineups[0].id[0] & ID) == signed_id[0];
    }));
    script.push_back(Shot("04_promoted"));

    // Two reserves released.
    script.push_back(Do("the first two reserves", [] {
        // Read before the release, which empties both slots. Slots 25 and 26 are the nodes 157 and
        // 158 clicked next.
        released[0] = Human()[25];
        released[1] = Human()[26];
    }));
    Append(script, Click("the first reserve", 157));
    Append(script, Click("the second reserve", 158));
    Append(script, Click("RELEASE", 129));
    // The release and the offer share the confirming node 203, so the flag is what tells the two
    // dialogs apart.
    script.push_back(WaitFor("the release dialog", [] { return NodeOfType(203) && moves_release_dialog == 1; }, 30));
    script.push_back(Shot("05_release_dialog"));
    Append(script, Click("confirm", 203));
    script.push_back(WaitFor("the screen again", MovesUp, 60));
    script.push_back(Check("both in the pool, their slots empty", [] {
        return Human()[25] == NO_PLAYER && Human()[26] == NO_PLAYER && InPool(released[0]) && InPool(released[1]);
    }));

    // A proposal to the club on the right: a bench player for its first player.
    script.push_back(Do("the players of the proposal", [] {
        proposed_partner = game_options.trade_partner;
        proposed_left = Human()[31] & ID;
        proposed_right = season_record.season_rosters[proposed_partner][0] & ID;
        // The message of the accepted offer is still there; left in place, it would pass for the
        // answer to this proposal.
        trade_message = nullptr;
    }));
    Append(script, Click("the demoted player", 163));
    Append(script, Click("the partner's first player", 167));
    Append(script, Click("OFFER", 130));
    script.push_back(WaitFor("the offer dialog", [] { return NodeOfType(203) && moves_release_dialog == 0; }, 30));
    script.push_back(Shot("06_proposal"));
    Append(script, Click("confirm", 203));
    script.push_back(WaitFor("the club's answer", [] { return trade_message != nullptr; }, 60));
    script.push_back(Shot("07_answer"));
    script.push_back(WaitFor("the screen again", MovesUp, 120));
    script.push_back(Check("the answer matches the rosters", [] {
        // The club may take or refuse the proposal, and both pass. What counts is that the rosters
        // agree: both players have moved after a yes, and neither has after a no.
        const bool accepted = std::strcmp(trade_message, "OFFER ACCEPTED.") == 0;
        if (!accepted && std::strcmp(trade_message, "OFFER REJECTED.") != 0) return false;
        return OnRoster(0, proposed_right) == accepted && OnRoster(proposed_partner, proposed_left) == accepted &&
               OnRoster(0, proposed_left) != accepted;
    }));
    script.push_back(Do("quit", [] { menu_quit = 1; }));
    script.push_back(UntilExit("the game ends", [] {}));
    // The script runs in a child process that must exit with code 0 and print the closing words to
    // its error output. Nothing it does to the season reaches this process.
    EXPECT_EXIT(screenflow::Run("moves", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
