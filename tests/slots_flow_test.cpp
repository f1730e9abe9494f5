// The season slot screens through the real game entry: a save into the empty
// second slot, the hub, its summary, a failing save that keeps the slot screen,
// the old file and the unsaved season, the load screen with the empty slots out
// of reach, and a damaged copy that gives the read error and changes nothing.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/fatal.h"
#include "engine/platform/hostfile.h"
#include "foundation/options.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/season_hub.h"
#include "frontend/season_slots.h"
#include "frontend/transitions.h"
#include "league/saved_games.h"
#include "league/season.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;
namespace fs = std::filesystem;

// Plays a scripted session of the running game in a child process, from saving a season to
// refusing a damaged copy. The script is a list of steps that wait for a state, act or check, and
// it is built in full before any of them runs. Slot nodes are therefore looked up inside the
// steps, when the screen exists. Values that one step keeps for a later one, such as the old
// file's bytes, the day and the roster, live in globals. The order matters throughout, since later
// steps rely on the file saved in slot 2.
MenuNode* Slot(uint16_t type) {
    for (MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->type == type) return m;
    return nullptr;
}
// The node is looked up first, so a slot that is not on the screen counts as out of reach.
bool Reachable(uint16_t type) { return Slot(type) && Slot(type)->right != NO_BOX; }

// A click on the slot with the mouse: over it, the button down, held, up.
std::vector<Step> Click(const std::string& what, uint16_t type) {
    // Finds the middle of the box when the step runs, since no menu exists while the script is
    // being built. Without a node it gives 0, 0.
    auto centre = [type](int* x, int* y) {
        const MenuNode* n = Slot(type);
        *x = n ? (n->left + n->right) / 2 : 0, *y = n ? (n->top + n->bottom) / 2 : 0;
    };
    // Holds centre by value, because the steps outlive the call to Click.
    auto button = [centre](bool down) {
        int x, y;
        centre(&x, &y);
        sysapi_test::InjectMouseButton(main_window, sysapi_test::MouseButton::Left, down, x, y);
    };
    // The pauses let the game see the move, the press and the release one after another.
    return {Pause(what + ": settle", 4),
            Do(what + ": over it", [centre] {
                int x, y;
                centre(&x, &y);
                sysapi_test::InjectMouseMove(main_window, x, y);
            }),
            Pause(what + ": the cursor follows", 2), Do(what + ": down", [button] { button(true); }),
            Pause(what + ": held", 12), Do(what + ": up", [button] { button(false); })};
}

fs::path SaveFile(char digit) {
    // With an error code a missing folder gives an empty walk instead of an exception, and the
    // result is then an empty path.
    std::error_code ec;
    // The case of the name is ignored, so SEASON.2 and season.2 both match, and the path returned
    // keeps the spelling on disk.
    for (const auto& e : fs::directory_iterator("saves", ec))
        if (strcasecmp(e.path().filename().c_str(), (std::string("season.") + digit).c_str()) == 0) return e.path();
    return {};
}

uint8_t day_saved;
std::vector<char> old_file;

std::vector<char> ReadAll(const fs::path& p) {
    // A file that cannot be opened reads as an empty vector.
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
uint16_t roster_saved[33];

void Append(std::vector<Step>& to, std::vector<Step> more) {
    for (Step& s : more) to.push_back(std::move(s));
}

TEST(SlotsFlow, ASaveShowsItsSummaryAndADamagedCopyCannotBeLoaded) {
    // In this style the child starts the test program again and runs this test from the top, so
    // the script is built afresh there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu", [] { return menu_nodes.head && hot_node; }),
        Do("club 0's 13-game season on May 4, then SAVE", [] {
            game_options.team1 = 0;
            game_options.team2 = 3;
            game_options.season_length = 1;
            game_mode = GM_SEASON;
            season_record.current_day = 33;
            // The hook clears itself before it opens the screen, so the screen is opened just
            // once.
            next_action = [] {
                next_action = nullptr;
                open_save_season();
            };
        }),
        WaitFor("four slots, the empty ones choosable", [] {
            return Calm() && Reachable(43) && Reachable(44) && Reachable(45) && Reachable(46);
        }, 60),
        Shot("01_save_empty"),
    };
    Append(script, Click("slot 2", 44));
    Append(script, {
        WaitFor("slot 2 holds the season", [] { return prefs_head.slots[1].team1 == 0 && !SaveFile('2').empty(); }, 30),
        Check("the season is saved", [] { return season_unsaved == 0; }),
        WaitFor("the hub follows", [] { return current_menu == menu_season_hub && Calm(); }, 60),
        Shot("02_hub"),
        Do("SAVE again", [] {
            // Marked by hand so that the failing save has a flag to preserve; the first save
            // cleared it.
            season_unsaved = 1;
            next_action = [] {
                next_action = nullptr;
                open_save_season();
            };
        }),
        WaitFor("slot 2 shows the season", [] { return Calm() && Reachable(44) && Slot(43); }, 60),
        Shot("02_saved"),
        Do("every write fails from now", [] {
            // The good file is read before writes begin to fail, as the later check compares
            // against these bytes.
            old_file = ReadAll(SaveFile('2'));
            AIO_SetWriteHook([](int, const void*, size_t) -> ssize_t { return -1; });
        }),
    });
    Append(script, Click("slot 2 again", 44));
    Append(script, {
        WaitFor("the write error", [] { return popup_up == 1; }, 30),
        Shot("02b_write_error"),
        Do("writes work again; a key removes the box", [] {
            // The hook is removed before the box is closed, so the steps that follow can write
            // again.
            AIO_SetWriteHook(nullptr);
            sysapi_test::InjectKey(40, true);
        }),
        Pause("held", 3),
        Do("and up", [] { sysapi_test::InjectKey(40, false); }),
        WaitFor("the box is gone", [] { return popup_up == 0; }, 20),
        Check("still on the slot screen, the old file and the unsaved season kept", [] {
            // A failed save must leave three things alone: the screen, the unsaved mark and the
            // earlier file, byte for byte.
            return Reachable(44) && Slot(43) && season_unsaved == 1 && ReadAll(SaveFile('2')) == old_file;
        }),
        Do("RESUME SEASON", [] {
            next_action = [] {
                next_action = nullptr;
                open_load_season();
            };
        }),
        WaitFor("only slot 2 can be chosen", [] {
            return Calm() && Reachable(44) && !Reachable(43) && !Reachable(45) && !Reachable(46);
        }, 60),
        Shot("03_load"),
        Do("slot 3 a copy of slot 2 cut to 1,000 bytes", [] {
            std::error_code ec;
            // The first seven characters are "season." as spelled on disk, so the copy gets the
            // same name in the same case, ending in 3.
            const fs::path two = SaveFile('2'), three = two.parent_path() / (two.filename().string().substr(0, 7) + "3");
            fs::copy_file(two, three, fs::copy_options::overwrite_existing, ec);
            fs::resize_file(three, 1000, ec);
            // Slot 3 takes over slot 2's summary, so the screen offers it although its file is cut
            // short.
            prefs_head.slots[2] = prefs_head.slots[1];
            write_season_dir();
            // The file was saved on day 33, so 40 in memory shows whether a failed load has
            // overwritten anything.
            day_saved = season_record.current_day = 40;
            for (int s = 0; s < 33; ++s) roster_saved[s] = season_record.season_rosters[0][s];
            next_action = [] {
                next_action = nullptr;
                open_load_season();
            };
        }),
        WaitFor("slot 3 can be chosen too", [] { return Calm() && Reachable(45); }, 60),
    });
    Append(script, Click("slot 3", 45));
    Append(script, {
        WaitFor("the read error", [] { return popup_up == 1; }, 30),
        Shot("04_read_error"),
        Do("a key removes it", [] { sysapi_test::InjectKey(40, true); }),
        Pause("held", 3),
        Do("and up", [] { sysapi_test::InjectKey(40, false); }),
        WaitFor("the box is gone", [] { return popup_up == 0; }, 20),
        Check("still on the slot screen", [] { return Reachable(44) && Reachable(45); }),
        Check("the season in memory as it was", [] {
            // Club 0's 33 roster entries are compared as well as the day, since a load that
            // stopped halfway could have changed one and not the other.
            for (int s = 0; s < 33; ++s)
                if (season_record.season_rosters[0][s] != roster_saved[s]) return false;
            return season_record.current_day == day_saved;
        }),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    });
    // The steps run only in the child, which must exit with 0 and print "complete after" on its
    // error output. The parent's globals stay as they were.
    EXPECT_EXIT(screenflow::Run("slots", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
