// The screen flow of the front end through the real game entry: the main
// menu at start-up, the keys, a pad's hat and the mouse with the UI sounds,
// F1's help box, the QUIT screen there and back, and the quit with the
// preferences saved.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/frame.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/stream.h"
#include "frontend/controller_sides.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu_frame.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/transitions.h"
#include "sysapi/sysapi_input_test.h"
#include "tests/support/screen_flow.h"

// The effects the game played, in order.
std::vector<int32_t> effects_played;
// These names serve the linker's --wrap option: calls to play_sfx land in the __wrap_ function,
// and the __real_ name reaches the game's own. The rest of the name is the mangled form of
// play_sfx(int, int, unsigned), so a change to its parameters must be carried over here. They are
// extern "C" to keep the compiler from mangling them again.
extern "C" AudVoice* __real__Z8play_sfxiij(int32_t id, int32_t priority, uint32_t flags);
extern "C" AudVoice* __wrap__Z8play_sfxiij(int32_t id, int32_t priority, uint32_t flags) {
    // The id is noted before the call is passed on, so the list holds each request, whatever the
    // real function returns.
    effects_played.push_back(id);
    return __real__Z8play_sfxiij(id, priority, flags);
}

namespace {

using namespace screenflow;

constexpr int32_t SFX_MOVE = 3, SFX_ACTIVATE = 1;

// The effects played since the last call, then forgotten.
std::vector<int32_t> TakeEffects() { return std::exchange(effects_played, {}); }

// The values are the USB HID usage numbers of these keys.
constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_F1 = 58, KEY_DOWN = 81, KEY_UP = 82;

// The n-th node (0 the first) of the current screen of that type, or null.
MenuNode* NodeOfType(uint16_t type, int n = 0) {
    // Asking for type 303 also accepts type 9. The count goes down only on a match: with n = 1 the
    // first match lowers it to 0 and the second is returned.
    for (MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->type == type || (type == 303 && m->decl->type == 9))
            if (n-- == 0) return m;
    // Fewer than n + 1 matches end here. A caller comparing the result with hot_node must first
    // see that hot_node is set, or two nulls would count as equal.
    return nullptr;
}

TEST(ScreenFlow, MainMenuHelpQuitAndBack) {
    // The game ends its process, so it runs in a child. In this style the child starts the test
    // binary afresh and runs this test again up to EXPECT_EXIT, rather than going on from a fork
    // of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The steps build on each other, so their order matters. TakeEffects empties the list, so each
    // sound check sees just what came since the last take; sounds from start-up or from changing
    // screens are dropped first. The hat goes from SEASON to TATER and back, which leaves the
    // cursor where it was but must give two move sounds. The key that closes the help box is down
    // on purpose: QUIT lies just below OPTIONS, so a press that leaked through to the menu would
    // show as a changed hot node.
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; }),
        Check("the hot node is PLAY BALL", [] { return HotIs("PLAY BALL"); }),
        Check("music track 2 plays",
              [] { return music_request && std::strcmp(music_request, music_tracks[2]) == 0; }),
        Shot("01_main_menu"),
        Do("forget the start-up's effects", [] { TakeEffects(); }),
        Key("down", KEY_DOWN),
        WaitFor("EXHIBITION is hot", [] { return HotIs("EXHIBITION"); }, 10),
        Check("the move played UI sound 3", [] { return TakeEffects() == std::vector<int32_t>{SFX_MOVE}; }),
        Check("a resting button is not highlighted on arrival", [] { return hot_node->state == NODE_RESTING; }),
        WaitFor("it starts to blink after four frames", [] { return blink_count >= 4; }, 8),
        Key("Enter on it", KEY_ENTER),
        Check("it was activated", [] { return activated_type == 303 && current_menu == menu_exhibition; }),
        Check("with UI sound 1", [] { return TakeEffects() == std::vector<int32_t>{SFX_ACTIVATE}; }),
        WaitFor("the exhibition menu is up", [] { return OnScreen(menu_exhibition) && Calm(); }, 60),
        Key("Esc", KEY_ESC),
        WaitFor("the main menu is back on PLAY BALL", [] { return OnScreen(menu_main) && Calm() && HotIs("PLAY BALL"); }, 60),
        Key("down", KEY_DOWN),
        WaitFor("EXHIBITION is hot once more", [] { return HotIs("EXHIBITION"); }, 10),
        Do("forget the effects so far", [] { TakeEffects(); }),
        Key("down again", KEY_DOWN),
        WaitFor("SEASON is hot", [] { return HotIs("SEASON"); }, 10),
        Check("UI sound 3 again", [] { return TakeEffects() == std::vector<int32_t>{SFX_MOVE}; }),
        Do("the pad's hat down", [] { sysapi_test::SetJoystickHat(0, 0, sysapi_test::kHatDown); }),
        WaitFor("TATER is hot", [] { return HotIs("TATER"); }, 10),
        Do("the hat let go", [] { sysapi_test::SetJoystickHat(0, 0, 0); }),
        Do("the pad's hat up", [] { sysapi_test::SetJoystickHat(0, 0, sysapi_test::kHatUp); }),
        WaitFor("SEASON is hot again", [] { return HotIs("SEASON"); }, 10),
        Do("the hat let go again", [] { sysapi_test::SetJoystickHat(0, 0, 0); }),
        Check("the pad's moves played UI sound 3 twice",
              [] { return TakeEffects() == std::vector<int32_t>{SFX_MOVE, SFX_MOVE}; }),
        Key("up", KEY_UP),
        WaitFor("EXHIBITION is hot again", [] { return HotIs("EXHIBITION"); }, 10),
        Check("the stick moved the cursor", [] { return cursor_mode == 2; }),
        MouseTo("the mouse over the seventh button", 300, 325),
        WaitFor("OPTIONS is hot", [] { return HotIs("OPTIONS"); }, 10),
        Check("the pointer moved the cursor", [] { return cursor_mode == 1; }),
        Shot("02_options_hot"),
        Key("F1", KEY_F1),
        WaitFor("the help box is up", [] { return popup_up == 1; }, 10),
        Shot("03_help_box"),
        Key("any key removes it", KEY_DOWN),
        WaitFor("the box is gone", [] { return popup_up == 0; }, 10),
        Check("the press did nothing else", [] { return HotIs("OPTIONS"); }),
        Do("an action posts a message", [] { popup_message = "^NOTE\r\rA message from an action."; }),
        WaitFor("it shows at the next frame", [] { return popup_up == 1; }, 1),
        Shot("03b_message"),
        Key("a key removes it", KEY_UP),
        WaitFor("the message is gone", [] { return popup_up == 0 && !popup_message; }, 10),
        Check("the hot node is unchanged", [] { return HotIs("OPTIONS"); }),
        Key("down to QUIT", KEY_DOWN),
        WaitFor("QUIT is hot", [] { return HotIs("QUIT"); }, 10),
        Key("Enter on QUIT", KEY_ENTER),
        WaitFor("the QUIT screen is up", [] { return OnScreen(menu_quit_screen) && Calm(); }, 30),
        WaitFor("its first button is hot", [] { return hot_node && hot_node == NodeOfType(303, 0); }, 10),
        Shot("04_quit_screen"),
        Key("down to NO", KEY_DOWN),
        WaitFor("NO is hot", [] { return HotIs("NO"); }, 10),
        Key("Enter on NO", KEY_ENTER),
        WaitFor("the main menu is back", [] { return OnScreen(menu_main) && Calm(); }, 30),
        WaitFor("PLAY BALL is hot", [] { return HotIs("PLAY BALL"); }, 10),
        Shot("05_main_menu_again"),
        MouseTo("the mouse over QUIT", 300, 365),
        WaitFor("QUIT is hot", [] { return HotIs("QUIT"); }, 10),
        Key("Enter on QUIT", KEY_ENTER),
        WaitFor("the QUIT screen again", [] { return OnScreen(menu_quit_screen) && Calm() && HotIs("YES"); }, 30),
        Key("Enter on YES", KEY_ENTER),
        UntilExit("the darkening runs to the end", [] {}),
    };
    // The comma expression attaches the pad before the game starts, and the outer parentheses make
    // it a single macro argument. All of it happens in the child, so the parent judges the run by
    // the exit code and by what the child wrote to stderr.
    EXPECT_EXIT((sysapi_test::AttachJoystick("Flow pad", 2, 4, 1), screenflow::Run("main_menu", std::move(script),
                    [] {
                        std::ifstream f("saves/prefs", std::ios::binary);
                        // Stream buffer iterators read the raw bytes without skipping whitespace.
                        // A missing file gives an empty vector, which the size test then turns
                        // down.
                        const std::vector<char> bytes{std::istreambuf_iterator<char>(f), {}};
                        // The size is tested first so that memcmp cannot read past the end of a
                        // short file. The options are expected from byte 88 on, equal to those in
                        // memory.
                        const bool same = bytes.size() == PREFS_FILE_SIZE &&
                                          std::memcmp(bytes.data() + 88, &game_options, sizeof game_options) == 0;
                        // The pattern below must match this line: 303 bytes, equal options,
                        // fade_step at 5 with fade_on back at 0, and menu_quit set to 1.
                        std::fprintf(stderr, "prefs %zu same %d darkening %u %u quit %u\n", bytes.size(),
                                     same ? 1 : 0, transition.fade_step, transition.fade_on, menu_quit);
                    })),
                testing::ExitedWithCode(0), "complete after [0-9]+ frames\nprefs 303 same 1 darkening 5 0 quit 1\n");
}

// From start-up straight to the bottom button and out, the preferences written.
TEST(ScreenFlow, TheGameStartsOnItsMenuAndQuitsThroughTheQuitScreenSavingThePreferences) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); })};
    // PLAY BALL is the first button and QUIT the eighth, so seven presses lead from one to the
    // other. A button added to or taken from the main menu changes this count, and the check after
    // the loop then fails.
    for (int i = 0; i < 7; ++i) script.push_back(Key("down", KEY_DOWN));
    script.push_back(Check("QUIT is hot", [] { return HotIs("QUIT"); }));
    script.push_back(Key("Enter on QUIT", KEY_ENTER));
    // YES has to be hot before the next Enter, as that key acts on the hot node.
    script.push_back(WaitFor("the QUIT screen with YES hot", [] { return OnScreen(menu_quit_screen) && Calm() && HotIs("YES"); }, 30));
    script.push_back(Key("Enter on YES", KEY_ENTER));
    script.push_back(UntilExit("the game ends", [] {}));
    // The pattern ends in $, so the preferences line must be the last thing the child writes to
    // stderr.
    EXPECT_EXIT(screenflow::Run("quit", std::move(script),
                                [] {
                                    // With an error code file_size does not throw. For a missing
                                    // file it returns the largest unsigned value, which prints as
                                    // -1 after the cast and fails the match.
                                    std::error_code ec;
                                    std::fprintf(stderr, "prefs %d\n", int(std::filesystem::file_size("saves/prefs", ec)));
                                }),
                testing::ExitedWithCode(0), "prefs 303\n$");
}

}  // namespace
