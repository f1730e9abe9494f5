// An exhibition for two humans through both pre-match books: CHOOSE PARK's
// DONE, both players at their sides, player one's book, then player two's
// driven by his own stick, each with its club's batting order greyed, the match
// under way, and back on the main menu when it is quit.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "frontend/controller_sides.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/park_chooser.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "league/match_stats.h"
#include "match/match_driver.h"
#include "sysapi/sysapi_input_test.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/book_flow.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;
using namespace bookflow;

constexpr int KEY_ENTER = 40, KEY_RIGHT = 79;
// Counted from zero in the order the pads are attached at the end of the test, so the second pad
// attached is player two's.
constexpr int STICK_TWO = 1;
constexpr uint16_t TYPE_DONE = 337;

// The side's match roster marks exactly its batting order (and the pitcher
// under the designated hitter), and the book's position-player rows of those
// players are greyed: drawn without a box to pick.
bool BattingOrderGreyed(int side) {
    const TeamGameRecord& r = team_game_records[side];
    const int marked = BattingOrderMarks(r);
    // Nine marks are the batting order alone; a tenth is the pitcher when the designated hitter
    // bats for him.
    if (marked < 9 || marked > 10) return false;
    int greyed = 0;
    // Sixteen row types, 99 to 114, stand for roster players 1 to 16, hence type - 98 below. A row
    // that is not on the page, or has no player behind it, is passed over.
    for (uint16_t type = 99; type <= 114; ++type) {
        const MenuNode* n = NodeOfType(type);
        const int slot = nth_roster_player(type - 98, 0);
        if (!n || slot < 0) continue;
        const bool boxless = n->right == NO_BOX;
        // Bit 0x8000 of a roster entry is the mark. The test fails both ways: a marked player who
        // can still be picked, and a greyed row whose player is not marked.
        if (boxless != ((r.roster[slot] & 0x8000) != 0)) return false;
        greyed += boxless;
    }
    // Without the designated hitter one of the nine marks is the pitcher, who has no
    // position-player row, so only eight rows are grey. With him there are nine.
    return greyed >= 8;
}

TEST(BooksFlow, TwoHumansThroughBothPreMatchBooks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The steps run one after another, and each wait holds the script until its condition is true,
    // so input is sent only once the screen it is meant for is up.
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); }),
        Do("the second stick for player two", [] {
            uint8_t kind = KIND_SIX_BUTTON;
            assign_controller(&kind, 2);
        }),
    };
    Append(script, ToSidesPlayerOneRight());
    Append(script, {
        Do("player two's hat left", [] { sysapi_test::SetJoystickHat(STICK_TWO, 0, sysapi_test::kHatLeft); }),
        WaitFor("his icon at the left", [] { return sides.icons[1].state == ICON_LEFT; }, 30),
        Do("the hat let go", [] { sysapi_test::SetJoystickHat(STICK_TWO, 0, 0); }),
        Shot("01_both_sides"),
        Key("player one confirms", KEY_ENTER),
        WaitFor("player one's book with DONE hot", [] {
            // The list alone is not enough: DONE must be the hot node, because the Enter sent
            // later acts on whatever is hot.
            return book_list == menu_pre_match_book && hot_node && hot_node->decl->type == TYPE_DONE && Calm();
        }, 600),
        Check("two humans; his club's book", [] {
            // roster_side counts from 0 and menu_player from 1, so player one's book is the pair 0
            // and 1 and player two's the pair 1 and 2.
            return game_options.human_players == 2 && roster_side == 0 && menu_player == 1;
        }),
        Pause("the rows drawn", 2),
        Check("his batting order greyed", [] { return BattingOrderGreyed(0); }),
        Shot("02_first_book"),
        Key("his DONE", KEY_ENTER),
        WaitFor("player two's book", [] {
            // The second book is a menu list of its own. Waiting for the side and the player as
            // well makes sure control has passed to player two before his stick is used.
            return book_list == menu_pre_match_book_2 && roster_side == 1 && menu_player == 2 && Calm();
        }, 120),
        Check("no match yet", [] { return program_state == PS_LINEUP && next_action == nullptr; }),
        Pause("the rows drawn", 2),
        Check("the other club's batting order greyed", [] { return BattingOrderGreyed(1); }),
        Shot("03_second_book"),
        WaitFor("DONE hot", [] { return hot_node && hot_node->decl->type == TYPE_DONE; }, 10),
        Do("player two presses his first button", [] { sysapi_test::SetJoystickButton(STICK_TWO, 0, true); }),
        Pause("held", 3),
        Do("and lets go", [] { sysapi_test::SetJoystickButton(STICK_TWO, 0, false); }),
        WaitFor("the match for two humans is under way", [] { return program_state == PS_TWO_HUMANS; }, 900),
        Check("an exhibition, the books back on player one", [] {
            // Both values were 1 and 2 in the second book, so this shows that they were put back
            // when the match began.
            return game_mode == GM_EXHIBITION && roster_side == 0 && menu_player == 1;
        }),
        Pause("a while into it", 120),
        Shot("04_match"),
        Do("QUIT GAME, as the pause menu ends it", [] { quit_match = 1; }),
        WaitFor("the main menu", [] { return program_state == PS_FRONT_END && OnScreen(menu_main) && Calm(); }, 900),
        Shot("05_main_menu"),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    });
    // The whole flow runs in a child process that is expected to exit with code 0 and report
    // completion. The pads are attached inside the same expression, before the run, so they exist
    // in that child and in the order STICK_TWO relies on.
    EXPECT_EXIT((sysapi_test::AttachJoystick("Flow pad one", 2, 6, 1), sysapi_test::AttachJoystick("Flow pad two", 2, 6, 1),
                 screenflow::Run("books", std::move(script))),
                testing::ExitedWithCode(0), "complete after");
}

}  // namespace
