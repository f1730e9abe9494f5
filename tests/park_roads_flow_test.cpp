// The screen flow of the park chooser's other roads: the derby set-up's and
// the network menu's STADIUM, each through the main menu's own buttons, with
// DONE and back landing on the screen it came from and the choice in
// park_team (the park the derby's record and the network set-up take).
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/network_menu.h"
#include "frontend/park_chooser.h"
#include "frontend/team_picker.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_RIGHT = 79, KEY_DOWN = 81;

// The park chooser is up, its DONE hot and leading back to the list.
bool ChooserBackTo(MenuList list) {
    // The same chooser serves several callers, and the list that DONE leads to tells them apart.
    // The order of the tests matters: hot_node is read only once HotIs has found DONE hot.
    return OnScreen(menu_park_exhibition) && Calm() && HotIs("DONE") && hot_node->decl->next_menu == list;
}

// At file scope because the script's steps are lambdas without captures: one step stores the park
// here and a later one compares against it.
int8_t park_before;

TEST(ParkRoadsFlow, TheDerbyAndTheNetworkStadiumsComeBackWithTheirPark) {
    // In this style the child process runs the test again from its beginning, so it builds the
    // script itself before it reaches EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The park starts at 5 so that each press of right can be counted: the derby's two visits
    // leave 6 and then 7, the first network visit leaves 8, and the last visit does not step at
    // all.
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); }),
        Do("park 5", [] { game_options.park_team = 5; }),
    };
    // The steps are played in the order they are added, so this call has to stay between the two
    // blocks it connects.
    DownTo(script, 3, "TATER");
    // Two visits to the derby's park chooser, one left by DONE and one by Esc. Both keep the park
    // stepped to, so Esc does not undo a choice. The check after the first visit also makes sure
    // that the chooser left the derby's kind and its team step alone.
    script.insert(script.end(), {
        Key("TATER", KEY_ENTER),
        WaitFor("the derby set-up on START", [] { return OnScreen(menu_derby) && Calm() && HotIs("START"); }, 60),
        Shot("01_derby_setup"),
        Key("down", KEY_DOWN),
        WaitFor("STADIUM is hot", [] { return HotIs("STADIUM"); }, 10),
        Key("STADIUM", KEY_ENTER),
        WaitFor("the derby's park chooser", [] { return ChooserBackTo(menu_derby); }, 60),
        WaitFor("its picture", [] { return park_picture_shown == 1; }, 40),
        Shot("02_derby_park"),
        Key("right", KEY_RIGHT),
        Check("the next park", [] { return game_options.park_team == 6; }),
        Key("DONE", KEY_ENTER),
        WaitFor("the derby set-up again", [] { return OnScreen(menu_derby) && Calm(); }, 60),
        Check("with the park chosen, its settings as they were",
              [] { return game_options.park_team == 6 && derby_kind == 0 && game_options.choose_team_step == 4; }),
        Shot("03_derby_setup_after"),
        Key("down to STADIUM", KEY_DOWN),
        WaitFor("STADIUM is hot again", [] { return HotIs("STADIUM"); }, 10),
        Key("STADIUM", KEY_ENTER),
        WaitFor("the chooser again", [] { return ChooserBackTo(menu_derby); }, 60),
        Key("right", KEY_RIGHT),
        Key("Esc", KEY_ESC),
        WaitFor("back leaves for the set-up too", [] { return OnScreen(menu_derby) && Calm(); }, 60),
        Check("keeping the park stepped to", [] { return game_options.park_team == 7; }),
        Key("Esc", KEY_ESC),
        WaitFor("the main menu", [] { return OnScreen(menu_main) && Calm(); }, 60),
    });
    // The derby part ended with Esc on the main menu, and this part sets out from there.
    DownTo(script, 5, "NETWORK");
    // NETWORK opens a team picker before its menu, with choose_team_step at 6. This first visit
    // only shows that Esc leads back out of it.
    script.insert(script.end(), {
        Key("NETWORK", KEY_ENTER),
        WaitFor("the network game's team picker",
                [] { return OnScreen(menu_choose_network_team) && Calm() && game_options.choose_team_step == 6; }, 60),
        Shot("04_network_team"),
        Key("Esc", KEY_ESC),
        WaitFor("Esc goes back to the main menu", [] { return OnScreen(menu_main) && Calm(); }, 60),
    });
    // The walk down the main menu is repeated because Esc has just left the picker.
    DownTo(script, 5, "NETWORK");
    // The picker's DONE leads to the network menu with CREATE hot, two presses above STADIUM. The
    // first visit steps the park from 7 to 8 and keeps it with DONE. The second goes in and out by
    // Esc without stepping, so the park must still equal park_before. Setting menu_quit then lets
    // the game end by itself.
    script.insert(script.end(), {
        Key("NETWORK", KEY_ENTER),
        WaitFor("the picker again", [] { return OnScreen(menu_choose_network_team) && Calm() && HotIs("DONE"); }, 60),
        Key("DONE", KEY_ENTER),
        WaitFor("the network menu on CREATE", [] { return OnScreen(menu_network) && Calm() && HotIs("CREATE"); }, 60),
        Shot("05_network_menu"),
        Key("down", KEY_DOWN),
        Key("down", KEY_DOWN),
        WaitFor("STADIUM is hot", [] { return HotIs("STADIUM"); }, 10),
        Key("STADIUM", KEY_ENTER),
        WaitFor("the network game's park chooser", [] { return ChooserBackTo(menu_network); }, 60),
        Key("right", KEY_RIGHT),
        WaitFor("the next park's picture", [] { return park_picture_shown == 1; }, 40),
        Shot("06_network_park"),
        Key("DONE", KEY_ENTER),
        WaitFor("the network menu again", [] { return OnScreen(menu_network) && Calm(); }, 60),
        Check("with the park chosen for the session", [] { return game_options.park_team == 8; }),
        Do("park kept", [] { park_before = game_options.park_team; }),
        Key("down", KEY_DOWN),
        Key("down", KEY_DOWN),
        Key("STADIUM", KEY_ENTER),
        WaitFor("the chooser once more", [] { return ChooserBackTo(menu_network); }, 60),
        Key("Esc", KEY_ESC),
        WaitFor("back to the network menu", [] { return OnScreen(menu_network) && Calm(); }, 60),
        Check("the park unchanged", [] { return game_options.park_team == park_before; }),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    });
    // The script runs only in the child process, so its changes to the game's globals do not reach
    // later tests. Exit code 0 is not enough to pass: the closing message must also appear on the
    // child's error output.
    EXPECT_EXIT(screenflow::Run("parks", std::move(script)), testing::ExitedWithCode(0), "complete after [0-9]+ frames");
}

}  // namespace
