// The attract sequence through the real game entry on the stepped clock: the
// legal pictures, the title, twenty idle seconds to each demonstration in turn,
// and a key that ends a demonstration and the sequence. The link wraps the
// match driver: a demonstration "plays" by recording its name and how it ended.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/options.h"
#include "frontend/attract.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "match/match_driver.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"

namespace {
std::vector<std::string> demos_played;
uint8_t next_demo_ending = TAPE_ENDED;
}  // namespace

extern "C" void __wrap__Z13start_3d_gamehh(uint8_t mode, uint8_t load) {
    demos_played.push_back(std::string(demo_name ? demo_name : "?") + (mode == GM_EXHIBITION && load == 1 ? "" : "!"));
    program_state = PS_TWO_HUMANS;  // a match's state, which the sequence puts back
    tape_state = next_demo_ending;
}

namespace {

using namespace screenflow;

constexpr int KEY_ENTER = 40;

bool Showing(const char* picture) { return strcasecmp(bkgnd_name, picture) == 0; }

// The main loop's next action: the sequence, then the main menu.
void attract_then_menu() {
    next_action = nullptr;
    run_attract_sequence();
    show_menu(menu_main, 0, 1);
}

TEST(AttractFlow, IdleTitlesPlayTheDemonstrationsInTurnUntilAKeyEndsOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu", [] { return menu_nodes.head && hot_node; }),
        Do("the sequence starts", [] { next_action = attract_then_menu; }),
        WaitFor("the first legal page", [] { return Showing("pix\\lgl1.pcx"); }, 60),
        Shot("01_legal"),
        WaitFor("the second", [] { return Showing("pix\\lgl2.pcx"); }, 120),
        WaitFor("the title", [] { return Showing("pix\\title.pcx"); }, 120),
        WaitFor("two cycles on: the prompt is up", [] {
            static uint32_t start = Frames();
            return Frames() - start >= 75;
        }, 80),
        Shot("02_title"),
        Check("no demonstration yet", [] { return demos_played.empty(); }),
        WaitFor("twenty idle seconds later demo1 has played and the title is back",
                [] { return demos_played.size() == 1 && Showing("pix\\title.pcx"); }, 40 * 30 + 200),
        Check("it was demo1, an exhibition resumed from its game",
              [] { return demos_played[0] == "demo1" && program_state == PS_FRONT_END; }),
        Do("the next one is stopped by a key", [] { next_demo_ending = TAPE_INTERRUPTED; }),
        WaitFor("demo2 after twenty more seconds", [] { return demos_played.size() == 2; }, 40 * 30 + 200),
        WaitFor("the sequence ends on the menu background", [] { return Showing("pix\\qkmow.pcx") && menu_nodes.head; }, 60),
        Check("demo2 was the second", [] { return demos_played[1] == "demo2" && tape_state == TAPE_NONE; }),
        Shot("03_menu"),
        Do("again, with a key held at the title", [] { next_action = attract_then_menu; }),
        WaitFor("the title again", [] { return Showing("pix\\title.pcx"); }, 300),
        Do("Enter down and held", [] { sysapi_test::InjectKey(KEY_ENTER, true); }),
        WaitFor("the sequence ends in its first cycle", [] { return Showing("pix\\qkmow.pcx"); }, 40),
        Check("no third demonstration", [] { return demos_played.size() == 2; }),
        Do("Enter up, and quit", [] {
            sysapi_test::InjectKey(KEY_ENTER, false);
            menu_quit = 1;
        }),
        UntilExit("the game ends", [] {}),
    };
    EXPECT_EXIT(screenflow::Run("attract", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
