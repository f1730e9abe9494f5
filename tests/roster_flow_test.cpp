// The roster screens through the real game entry: ROSTER on the season hub, the
// manager's book of the season's club, a drag of line-up entry 3 onto entry 7 with the mouse, a
// bench player dragged onto an entry with the stick, a statistics tab and
// back, and the player-moves screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/fatal.h"
#include "foundation/options.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/pictures.h"
#include "frontend/player_moves.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/season_hub.h"
#include "frontend/transitions.h"
#include "league/players.h"
#include "league/season.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/book_flow.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

using namespace bookflow;

// The steps are separate lambdas that capture nothing, so what one step learns reaches a later one
// through these file-level variables. This array is filled twice, before the mouse drag and again
// after the bench player's drop, and each later check compares against the latest filling.
uint16_t before[10];
uint16_t bench_player;
// Zero-based index into the line-up ids: node type 79 gives 0 and type 87 gives 8.
int target_entry;
constexpr int KEY_ENTER = 40, KEY_LEFT = 80;

// The body first builds a list of steps, and none of them acts until Run receives the list at the
// end. Their order matters: a wait after an input lets the game reach the state that the next
// input or check relies on.
TEST(RosterFlow, TheBookDragsAnEntryWithTheMouseAndOpensItsTabsAndTheMoves) {
    // The threadsafe style starts the test program again for the child process instead of
    // continuing from a bare fork, so threads already running in the parent cannot leave the child
    // in a half-copied state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return Calm() && menu_nodes.head && hot_node; }),
        Do("a 13-game season for club 0 against club 1, on its hub", [] {
            game_options.team1 = 0;
            game_options.team2 = 1;
            game_options.season_length = 1;
            game_mode = GM_SEASON;
            next_action = [] {
                // The action clears its own pointer before it opens the hub, so it does not stay
                // queued after it has run.
                next_action = nullptr;
                show_menu(menu_season_hub, 0, 1);
            };
        }),
        WaitFor("the hub", [] { return current_menu == menu_season_hub && ButtonCalled("ROSTER"); }, 60),
        Pause("the hub settles", 20),
        Do("the pointer on ROSTER", [] {
            const MenuNode* n = ButtonCalled("ROSTER");
            sysapi_test::InjectMouseMove(main_window, (n->left + n->right) / 2, (n->top + n->bottom) / 2);
        }),
        WaitFor("ROSTER is hot", [] { return hot_node && hot_node == ButtonCalled("ROSTER"); }, 10),
        Key("select", KEY_ENTER),
        WaitFor("the book is up", [] { return NodeOfType(74) && NodeOfType(81) && roster_page == 1; }, 30),
        Pause("a frame later", 2),
        Shot("01_book"),
        Do("remember the line-up", [] {
            // Index 0 is club 0, the one chosen as team1 above.
            const TeamLineup& l = season_record.season_lineups[0];
            for (int e = 0; e < 10; ++e) before[e] = l.id[e];
        }),
        Do("to entry 3's centre", [] { sysapi_test::InjectMouseMove(main_window, CentreX(81), CentreY(81)); }),
        WaitFor("entry 3 is hot", [] { return hot_node && hot_node->decl->type == 81; }, 10),
        Button("the button down", 81, true),
        WaitFor("the drag starts", [] { return drag_active == 1; }, 30),
        Do("the mouse to entry 7 with the button held", [] {
            sysapi_test::InjectMouseMove(main_window, CentreX(85), CentreY(85), 1);
        }),
        WaitFor("entry 7 is under the pointer", [] { return hot_node && hot_node->decl->type == 85; }, 10),
        Shot("02_dragging"),
        Button("the button up", 85, false),
        WaitFor("the drag ends", [] { return drag_active == 0; }, 10),
        Check("entries 3 and 7 swapped their players", [] {
            const TeamLineup& l = season_record.season_lineups[0];
            // Entries are named from 1 but stored from 0, so entry 3 (type 81) is id[2] and entry
            // 7 (type 85) is id[6]. Both directions are compared, since a plain overwrite would
            // satisfy one of them.
            return l.id[2] == before[6] && l.id[6] == before[2];
        }),
        Shot("03_swapped"),
        Pause("the book settles", 4),
        Do("the pointer over the first bench player", [] {
            sysapi_test::InjectMouseMove(main_window, CentreX(108), CentreY(108));
        }),
        WaitFor("he is hot", [] { return hot_node && hot_node->decl->type == 108; }, 10),
        Do("select held on him", [] {
            // His id is read before the key goes down, while the roster is still untouched by the
            // drop. The mask keeps the low ten bits, because the same word also carries flags such
            // as the 0x8000 tested later.
            bench_player = season_record.season_rosters[0][nth_roster_player(10, 0)] & 0x3FF;
            sysapi_test::InjectKey(KEY_ENTER, true);
        }),
        WaitFor("his drag starts", [] { return drag_active == 1; }, 30),
        Key("the stick left, select still held", KEY_LEFT),
        WaitFor("past the positions column", [] { return hot_node && hot_node->decl->type >= 89 && hot_node->decl->type <= 98; }, 10),
        Key("left once more", KEY_LEFT),
        WaitFor("a line-up entry is under the cursor", [] { return hot_node && hot_node->decl->type >= 79 && hot_node->decl->type <= 87; }, 10),
        Do("select let go", [] {
            // The target is taken from the hot node before the key is released, because the drop
            // may change what is hot. A cursor on type 81 gives index 2.
            target_entry = hot_node->decl->type - 79;
            sysapi_test::InjectKey(KEY_ENTER, false);
        }),
        WaitFor("the drag ends", [] { return drag_active == 0; }, 10),
        Check("the entry holds him and his slot is marked", [] {
            // The slot is looked up again by player id after the drop, and a negative result is
            // ruled out before it is used as an index.
            const int slot = find_roster_slot(0, bench_player, 0);
            return season_record.season_lineups[0].id[target_entry] == bench_player && slot >= 0 &&
                   (season_record.season_rosters[0][slot] & 0x8000);
        }),
        Shot("03b_stick_drop"),
        Do("remember the line-up", [] {
            // The drop changed the line-up, so a fresh copy is needed for the comparison after the
            // statistics tab.
            const TeamLineup& l = season_record.season_lineups[0];
            for (int e = 0; e < 10; ++e) before[e] = l.id[e];
        }),
    };
    // Click yields several steps rather than one, so they are appended in a loop after the
    // initializer list.
    for (Step& s : Click("the first statistics tab", 75)) script.push_back(std::move(s));
    script.push_back(WaitFor("the position players' last season", [] { return roster_page == 8; }, 30));
    script.push_back(Shot("04_statistics"));
    for (Step& s : Click("back from the statistics", 77)) script.push_back(std::move(s));
    script.push_back(WaitFor("the book again", [] { return roster_page == 1 && NodeOfType(81); }, 30));
    script.push_back(Check("the line-up as left", [] {
        const TeamLineup& l = season_record.season_lineups[0];
        for (int e = 0; e < 10; ++e)
            if (l.id[e] != before[e]) return false;
        return true;
    }));
    for (Step& s : Click("the moves button", 73)) script.push_back(std::move(s));
    script.push_back(WaitFor("the player moves", [] { return NodeOfType(132) && NodeOfType(167); }, 30));
    script.push_back(Shot("05_moves"));
    script.push_back(Do("quit", [] { menu_quit = 1; }));
    script.push_back(UntilExit("the game ends", [] {}));
    // The script runs in a child process that must exit with code 0 and print "complete after" on
    // its error stream. Changes it makes to globals are not seen by the parent.
    EXPECT_EXIT(screenflow::Run("roster", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
