// The attract sequence with the real demonstrations of the game folder: a match
// left by the user, the legal pictures and the title, twenty idle seconds, demo1
// played from its saved game and tape by the match driver, and a key that ends
// it; the main menu follows with the options as the preferences file holds them.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "foundation/options.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/pictures.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "match/match_state.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

constexpr int KEY_ENTER = 40;

// The comparison ignores case but not the separator, so "PIX\TITLE.PCX" matches "pix\\title.pcx"
// while a forward slash would not.
bool Showing(const char* picture) { return strcasecmp(bkgnd_name, picture) == 0; }
// True for every state but the front end, PS_SETTING_UP included, so a step that needs actual play
// must rule that state out itself.
bool InMatch() { return program_state != PS_FRONT_END; }

// The steps' lambdas capture nothing, so a value noted in one step reaches a later one through
// these globals.
uint32_t ticks_at_start;
uint8_t innings_at_start;

TEST(DemoFlow, TheTitleIdlesIntoDemo1AndAKeyEndsItOnTheMainMenu) {
    // The threadsafe style starts the test binary afresh for the death test, so the script is
    // rebuilt and run in that child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Order matters, as each step relies on the state the previous ones left. Going by the 60 that
    // stands for a second of the menu, twenty seconds take 1200, and the wait for demo1 allows 40
    // * 30 + 300 = 1500.
    std::vector<Step> script = {
        WaitFor("the main menu", [] { return menu_nodes.head && hot_node; }),
        Do("an option changed, and the match left", [] {
            // Read back once the demonstration is over, when it must still be 2.
            prefs_head.dh_rule = 2;
            next_action = return_to_main_menu_after_quit;
        }),
        WaitFor("the legal page", [] { return Showing("pix\\lgl1.pcx"); }, 120),
        WaitFor("the title", [] { return Showing("pix\\title.pcx"); }, 240),
        Check("no demonstration yet", [] { return tape_state != TAPE_PLAYING && !InMatch(); }),
        WaitFor("twenty idle seconds on, demo1 plays from its tape",
                [] { return tape_state == TAPE_PLAYING && InMatch(); }, 40 * 30 + 300),
        WaitFor("demo1, an exhibition, in play", [] {
            // The null test must come first, because strcmp may not be given a null pointer.
            return demo_name && std::strcmp(demo_name, "demo1") == 0 && game_mode == GM_EXHIBITION &&
                   program_state != PS_SETTING_UP && inning >= 1;
        }, 600),
        Do("the clock noted", [] {
            ticks_at_start = match_ticks;
            innings_at_start = inning;
        }),
        Pause("the demonstration goes on", 900),
        Check("it is still playing, its clock running", [] {
            // The clock must have advanced, but the inning may be unchanged, since one can outlast
            // the pause.
            return tape_state == TAPE_PLAYING && InMatch() && match_ticks > ticks_at_start && inning >= innings_at_start;
        }),
        Shot("01_demo1"),
        Do("Enter down", [] { sysapi_test::InjectKey(KEY_ENTER, true); }),
        WaitFor("the demonstration stops", [] { return !InMatch(); }, 120),
        Do("Enter up", [] { sysapi_test::InjectKey(KEY_ENTER, false); }),
        WaitFor("the main menu follows", [] {
            return Showing("pix\\qkmow.pcx") && menu_nodes.head && tape_state == TAPE_NONE;
        }, 240),
        Check("with the option as saved", [] { return prefs_head.dh_rule == 2 && program_state == PS_FRONT_END; }),
        Check("no second demonstration", [] { return std::strcmp(demo_name, "demo1") == 0; }),
        WaitFor("calm", [] { return Calm(); }, 120),
        Pause("a second of the menu", 60),
        Shot("02_main_menu"),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    };
    // Passes only if the child exits with code 0 and its stderr contains "complete after"; a clean
    // exit without that text fails.
    EXPECT_EXIT(screenflow::Run("demo", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
