// The TATER derby through the real game entry into its match: four hitters by
// FILL, two rounds, BEGIN starts the derby match on the scripted pad, which
// plays it a while and then leaves by its leave bit: the quit road brings the
// main menu back with no champion and the record book's derby list untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/season_items.h"
#include "league/record_book.h"
#include "tests/support/screen_flow.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

using namespace screenflow;

bool leave_wanted;
scriptpad::Driver* pad_driver;
RecordBook book_before;

int taps;  // polls left on which the pad presses swing

bool InDerbyMatch() { return game_mode == GM_DERBY && program_state != PS_FRONT_END && !menu_nodes.head; }

TEST(DerbyMatchFlow, TaterBeginsTheDerbyMatchAndTheLeaveBitEndsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::vector<Step>> parts = {
        {WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; })},
        {Do("the scripted pad plays player one's side; it leaves when asked", [] {
            scriptpad::Script script;
            script.play = true;
            pad_driver = new scriptpad::Driver(script);
            pad_driver->on_poll = [](uint32_t) {
                if (taps > 0) return --taps, scriptpad::BIT_SWING;
                return leave_wanted ? scriptpad::BIT_LEAVE : 0u;
            };
            pad_driver->Attach();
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

}  // namespace
