// A season saved into slot 2 from its hub and loaded again by a second run of
// the game: SEASON, LOAD SEASON, the one slot with its summary, and the hub
// with the day, the summary and the line-up as they were saved.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/options.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/preferences.h"
#include "frontend/season_hub.h"
#include "league/season.h"
#include "tests/support/book_flow.h"
#include "tests/support/screen_flow.h"
#include "tests/support/test_env.h"

namespace {

using namespace screenflow;
using namespace bookflow;
namespace fs = std::filesystem;

// What the first run leaves for the second: its saves and what it saved.
struct Saved {
    // The struct is written to a file and read back as raw bytes, so its members must stay plain
    // data without pointers.
    uint8_t day;
    SaveSlotSummary summary;
    uint16_t lineup[10];
};

// The only place where the two runs meet: the first fills it as it ends, and the test reads it
// before starting the second.
fs::path Keep() { return fs::path(testenv::BinaryDir()) / "flow_keep" / "reload"; }
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
// A slot that cannot be chosen has no right link. The node is looked up first, since the type may
// not be on the current screen.
bool Reachable(uint16_t type) { return NodeOfType(type) && NodeOfType(type)->right != NO_BOX; }
// Both halves of a save are needed: the file, found whatever its letter case, and the slot's
// summary naming club 0. A missing folder yields an empty listing and false, so a wait can simply
// ask again.
bool SlotTwoSaved() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("saves", ec))
        if (strcasecmp(e.path().filename().c_str(), "season.2") == 0) return prefs_head.slots[1].team1 == 0;
    return false;
}

// Global because the script steps are lambdas without captures. The first run fills it in its own
// process, so the test process has to load it from saved.bin.
Saved saved;

// The first run: a 13-game season with a changed line-up, saved into slot 2.
void SaveIntoSlotTwo() {
    std::vector<Step> script = {
        WaitFor("the main menu", [] { return menu_nodes.head && hot_node; }),
        Do("club 0's 13-game season on May 4, entries 3 and 7 swapped, on its hub", [] {
            game_options.team1 = 0;
            game_options.team2 = 3;
            game_options.season_length = 1;
            game_mode = GM_SEASON;
            season_record.current_day = 33;
            TeamLineup& l = season_record.season_lineups[0];
            // The swap makes the line-up differ from the one the season started with, so a load
            // that merely rebuilt the starting line-up would be caught.
            std::swap(l.id[2], l.id[6]);
            // The hub is opened as the main loop's next action. The action clears itself first so
            // that it runs only once.
            next_action = [] {
                next_action = nullptr;
                show_menu(menu_season_hub, 0, 1);
            };
        }),
        WaitFor("the hub", [] { return current_menu == menu_season_hub && ButtonCalled("SAVE"); }, 60),
    };
    Append(script, ClickOn("SAVE", [] { return ButtonCalled("SAVE"); }));
    script.push_back(WaitFor("the slot screen", [] { return Calm() && Reachable(44); }, 60));
    Append(script, Click("slot 2", 44));
    script.push_back(WaitFor("slot 2 holds the season", SlotTwoSaved, 30));
    script.push_back(WaitFor("the hub follows", [] { return current_menu == menu_season_hub && Calm(); }, 60));
    // Taken once the hub is back and before the quit, so it holds what the save left in memory.
    script.push_back(Do("what was saved", [] {
        saved.day = season_record.current_day;
        saved.summary = prefs_head.slots[1];
        std::memcpy(saved.lineup, season_record.season_lineups[0].id, sizeof saved.lineup);
    }));
    script.push_back(Do("quit", [] { menu_quit = 1; }));
    script.push_back(UntilExit("the game ends", [] {}));
    // Runs at the end of the first run. The folder is wiped first so that files of an earlier test
    // run cannot pass for this one's. Errors are swallowed here; a missing or short saved.bin is
    // caught by the size check in the test.
    screenflow::Run("reload1", std::move(script), [] {
        std::error_code ec;
        fs::remove_all(Keep(), ec);
        fs::create_directories(Keep() / "saves", ec);
        for (const auto& e : fs::directory_iterator("saves", ec))
            fs::copy_file(e.path(), Keep() / "saves" / e.path().filename(), ec);
        std::ofstream(Keep() / "saved.bin", std::ios::binary).write(reinterpret_cast<const char*>(&saved), sizeof saved);
    });
}

TEST(ReloadFlow, ASecondRunLoadsSlotTwoIntoTheHubAsSaved) {
    // In this style the child starts the test program anew and runs the test body up to its own
    // EXPECT_EXIT. The second run therefore begins with fresh globals, and it also passes through
    // the lines below that fill saved and seed the saves folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SaveIntoSlotTwo(), testing::ExitedWithCode(0), "complete after");
    const std::vector<uint8_t> kept = ReadAll(Keep() / "saved.bin");
    ASSERT_EQ(kept.size(), sizeof saved);
    std::memcpy(&saved, kept.data(), sizeof saved);
    // Club 0 is also what a zeroed struct would show, so the month is checked too before the
    // second run relies on this data.
    ASSERT_EQ(saved.summary.team1, 0);
    ASSERT_EQ(saved.summary.month, 1) << "May";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Keep() / "saves", ec))
        SeedFile("saves/" + e.path().filename().string(), ReadAll(e.path()));

    std::vector<Step> script = {
        WaitFor("the main menu", [] { return Calm() && menu_nodes.head && hot_node && ButtonCalled("SEASON"); }, 120),
    };
    Append(script, ClickOn("SEASON", [] { return ButtonCalled("SEASON"); }));
    script.push_back(WaitFor("the season menu", [] { return Calm() && ButtonCalled("LOAD SEASON"); }, 60));
    Append(script, ClickOn("LOAD SEASON", [] { return ButtonCalled("LOAD SEASON"); }));
    // The other three slots were never saved, so their boxes must be out of reach; checking slot 2
    // alone would not show that.
    script.push_back(WaitFor("only slot 2 can be chosen", [] {
        return Calm() && Reachable(44) && !Reachable(43) && !Reachable(45) && !Reachable(46);
    }, 60));
    // Compared byte for byte, which works because the summary was copied whole in the first run.
    script.push_back(Check("its summary as saved", [] {
        return std::memcmp(&prefs_head.slots[1], &saved.summary, sizeof saved.summary) == 0;
    }));
    script.push_back(Shot("01_load_slot_2"));
    Append(script, Click("slot 2", 44));
    script.push_back(WaitFor("the hub", [] { return current_menu == menu_season_hub && Calm(); }, 120));
    // These come from the loaded season itself, while the summary above could be right even if the
    // season data were not.
    script.push_back(Check("the day, the club and the line-up as saved", [] {
        return season_record.current_day == saved.day && game_options.team1 == 0 &&
               std::memcmp(season_record.season_lineups[0].id, saved.lineup, sizeof saved.lineup) == 0;
    }));
    script.push_back(Shot("02_hub"));
    script.push_back(Do("quit", [] { menu_quit = 1; }));
    script.push_back(UntilExit("the game ends", [] {}));
    EXPECT_EXIT(screenflow::Run("reload2", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
