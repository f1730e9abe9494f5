// The TATER derby through the real game entry into its match on the scripted
// pad. Four hitters by FILL over two rounds, left by the pad's leave bit: the
// quit road brings the main menu back with no champion and the record book's
// derby list untouched. Played to its end: the standings between rounds, the
// results, DONE, the champion's picture, his record entry and the main menu.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/season_items.h"
#include "frontend/standings_screen.h"
#include "frontend/text.h"
#include "league/record_book.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

using namespace screenflow;

bool leave_wanted;
scriptpad::Driver* pad_driver;
RecordBook book_before;

int taps;  // polls left on which the pad presses swing
constexpr int KEY_ENTER = 40;  // scan code

// The scripted pad on player one's side, its polls answered by on_poll when given.
void AttachPad(std::function<uint32_t(uint32_t)> on_poll) {
    scriptpad::Script script;
    script.play = true;
    pad_driver = new scriptpad::Driver(script);
    pad_driver->on_poll = std::move(on_poll);
    pad_driver->Attach();
}

bool InDerbyMatch() { return game_mode == GM_DERBY && program_state != PS_FRONT_END && !menu_nodes.head; }

TEST(DerbyMatchFlow, TaterBeginsTheDerbyMatchAndTheLeaveBitEndsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::vector<Step>> parts = {
        {WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; })},
        {Do("the scripted pad plays player one's side; it leaves when asked", [] {
            AttachPad([](uint32_t) {
                if (taps > 0) return --taps, scriptpad::BIT_SWING;
                return leave_wanted ? scriptpad::BIT_LEAVE : 0u;
            });
            book_before = record_book;
        })},
        Press("TATER", 303, "TATER"),
        {WaitFor("the derby's set-up", [] { return OnScreen(menu_derby) && Calm(); }, 60)},
        Press("PLAYERS FOUR", 13, "FOUR"),
        Press("ROUNDS TWO", 14, "TWO"),
        Press("START", 337, "START"),
        {WaitFor("the selection", [] { return OnScreen(menu_derby_hitters) && Calm(); }, 60)},
        Press("FILL", 260),
        {Check("four hitters", [] { return count_derby_hitters() == 4; })},
        Press("BEGIN", 263),
        {WaitFor("the begin screen", [] { return OnScreen(menu_derby_begin) && Calm(); }, 60)},
        Press("BEGIN on the begin screen", 314, "BEGIN"),
        {WaitFor("the derby match is under way", InDerbyMatch, 600)},
        {Check("its first round, four hitters in it", [] { return derby_round == 0 && round_counts[0] == 4; })},
        {Pause("the derby's panel", 30)},
        {Shot("01_derby_panel")},
        {Do("a press on the panel starts the round", [] { taps = 2; })},
        {Pause("the derby plays", 300)},
        {Shot("02_derby_match")},
        {Do("the pad's leave bit", [] { leave_wanted = true; })},
        {WaitFor("the main menu after the derby", [] { return OnScreen(menu_main) && Calm(); }, 3000)},
        {Do("the pad let go", [] { leave_wanted = false; })},
        {Check("no champion, the derby list untouched", [] {
            return derby_champion == -1 &&
                   std::memcmp(&book_before, &record_book, sizeof record_book) == 0;
        })},
        {Shot("03_main_menu")},
        {Do("quit", [] { menu_quit = 1; })},
        {UntilExit("the game ends", [] {})},
    };
    std::vector<Step> script;
    for (auto& part : parts) script.insert(script.end(), part.begin(), part.end());
    EXPECT_EXIT(screenflow::Run("derbym", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

// The scripted pad's swings do not clear the fence yet: the derby is given its
// home runs, row by row, as each round is played (rows[r] lists the slots of
// round r's row that homer), so that a round is not tied and played again.
// RESUME is pressed on the standings between rounds.
struct Derby {
    const char* players;
    const char* rounds;  // nullptr: the set-up's own
    int hitters;
    std::vector<std::vector<int>> homers;
};

std::vector<Step> PlayedToItsEnd(const Derby& d) {
    static Derby derby;
    derby = d;
    std::vector<std::vector<Step>> parts = {
        {WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; })},
        {Do("the scripted pad plays player one's side", [] { AttachPad(nullptr); })},
        Press("TATER", 303, "TATER"),
        {WaitFor("the derby's set-up", [] { return OnScreen(menu_derby) && Calm(); }, 60)},
        Press("PLAYERS", 13, d.players),
    };
    if (d.rounds) parts.push_back(Press("ROUNDS", 14, d.rounds));
    parts.insert(parts.end(), {
        Press("START", 337, "START"),
        {WaitFor("the selection", [] { return OnScreen(menu_derby_hitters) && Calm(); }, 60)},
        Press("FILL", 260),
        {Check("the hitters", [] { return count_derby_hitters() == derby.hitters; })},
        Press("BEGIN", 263),
        {WaitFor("the begin screen", [] { return OnScreen(menu_derby_begin) && Calm(); }, 60)},
        Press("BEGIN on the begin screen", 314, "BEGIN"),
        {WaitFor("the derby match is under way", InDerbyMatch, 600)},
        {WaitFor("the results", [] {
             static int standings_frames = 0;  // a screen's first frame is presented after the step
             if (InDerbyMatch() && derby_round < derby.homers.size())
                 for (int slot : derby.homers[derby_round])
                     if (!derby_home_runs[derby_round][slot])
                         derby_home_runs[derby_round][slot] = 1, derby_longest[derby_round][slot] = uint16_t(380 + slot);
             if (OnScreen(menu_derby_standings) && Calm()) {
                 if (++standings_frames == 3) Shot("01_standings").action();
                 if (standings_frames >= 3) select_node_of_type(314, 1);
             } else {
                 standings_frames = 0;
             }
             return OnScreen(menu_derby_results) && Calm();
         }, 60000)},
        {Pause("the results are presented", 2)},
        {Shot("02_results")},
        {Check("a champion, the first hitter of the last row", [] {
            return derby_champion >= 0 && derby_champion == derby_hitters[derby_round][0];
        })},
        Press("DONE", 315, "DONE"),
        // Enter pressed and let go until the champion's picture gives way to the main menu.
        {WaitFor("the champion's picture, then the main menu", [] {
             static int frame = 0;
             static bool shot = false;
             const bool picture = !show_picture_with_text_calls.empty() &&
                                  show_picture_with_text_calls.back().picture == "pix\\ttch.pcx";
             if (picture && !shot) shot = true, Shot("03_champion").action();
             if (OnScreen(menu_main)) {
                 sysapi_test::InjectKey(KEY_ENTER, false);
                 return Calm();
             }
             const int phase = frame++ % 4;
             if (picture && phase == 0) sysapi_test::InjectKey(KEY_ENTER, true);
             if (phase == 2) sysapi_test::InjectKey(KEY_ENTER, false);
             return false;
         }, 3000)},
        {Check("the champion's name centred over the picture", [] {
            const PictureCall& c = show_picture_with_text_calls.back();
            return c.picture == "pix\\ttch.pcx" && !c.text.empty() && c.colour == 241 &&
                   c.x == 320 - shell_text_width(c.text.c_str(), 3) / 2;
        })},
        {Check("his entry in the record book's derby list", [] {
            for (const RankedRecord& r : record_book.ranked)
                if (r.player == derby_champion) return r.value >= 380 && r.team == game_options.park_team;
            return false;
        })},
        {Pause("the main menu is presented", 2)},
        {Shot("04_main_menu")},
        {Do("quit", [] { menu_quit = 1; })},
        {UntilExit("the game ends", [] {})},
    });
    std::vector<Step> script;
    for (auto& part : parts) script.insert(script.end(), part.begin(), part.end());
    return script;
}

TEST(DerbyMatchFlow, TwoHittersOneRoundToTheChampionsPictureAndHisRecord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = PlayedToItsEnd({"TWO", nullptr, 2, {{0}}});
    EXPECT_EXIT(screenflow::Run("derbyr", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

TEST(DerbyMatchFlow, FourHittersTwoRoundsWithTheStandingsBetween) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = PlayedToItsEnd({"FOUR", "TWO", 4, {{0, 2}, {1}}});
    EXPECT_EXIT(screenflow::Run("derbyl", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
