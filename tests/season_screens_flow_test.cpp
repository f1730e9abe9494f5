// The season's screens and the derby's through the real game entry: the
// calendar's months and marks, the standings with both leagues, the leaders'
// sort, filters and pages, the record book's pages, and the derby from TATER
// to its begin screen and back.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "foundation/options.h"
#include "frontend/calendar.h"
#include "frontend/derby.h"
#include "frontend/leaders_screen.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/record_screen.h"
#include "frontend/season_hub.h"
#include "frontend/season_items.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"
#include "frontend/transitions.h"
#include "league/season.h"
#include "foundation/fatal.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

// Walks one new 13-game season through its screens, then the home run derby's set-up, in a single
// script run by the real game in a child process. Steps press menu items by type number, and
// checks read the globals behind the screen, such as the calendar's month, the leaders' filter or
// the derby's hitters. State carries on from part to part: the game flipped in April is what the
// month's toggle then works on, and the derby's options decide how many hitters FILL must find.
// Adding or moving a part can therefore change what later checks should expect.
constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_DOWN = 81;

// The open games of the regular season all set to simulate; played ones kept.
// Two frames pass, so that the screen on show is presented.
Step Settle() {
    return WaitFor("two frames", [] { return Frames() >= 2; }, 5);
}
// Looks at the season's own slots only, not the whole array. A flag must be exactly 1, so any
// other value fails; this suits a season in which no game has been played yet, as here.
bool AllOpenGamesSimulate() {
    for (int g = 0; g < season_length(); ++g)
        if (season_record.game_choice_flags[g] != 1) return false;
    return true;
}

// Each screen is left with Esc and the hub is waited for before the next button is pressed, so a
// press cannot land on the screen being closed. After the leaders the wait also asks for
// leaders_table to be null, which shows that the table was given up on the way out.
TEST(SeasonScreensFlow, CalendarStandingsLeadersRecordsAndTheDerbySetUp) {
    // Must come before EXPECT_EXIT: in this style the child starts the test binary afresh and runs
    // this test body again up to that statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Carries the first mark's slot from the step that reads it to the check that uses it. Being
    // static, it can be used by lambdas that capture nothing. It is no valid index until the
    // reading step has run, so that step must stay ahead of the check.
    static int first_game = -1;
    // Inner lists are joined in this order. Among the leaders, three presses of the group reach
    // filter 3 with 28 clubs; at 15 rows a page that makes two pages, so NEXT 15 moves the first
    // row to 15 and LAST 15 back to 0. Pressing a club's row sets the filter to 6 plus the club's
    // number, 6 for club 0. The record book has pages 0 to 3, with the arrow greyed at either end.
    std::vector<std::vector<Step>> parts = {
        {WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; })},
        {Do("a new 13-game season for club 0", [] {
            // The value 1 is a length code that stands for 13 games. The options are filled in
            // before setup_new_season(), which takes no arguments, and the hub is shown last.
            game_options.season_length = 1;
            game_options.team1 = 0;
            setup_new_season();
            show_menu(menu_season_hub, 0, 1);
        })},
        {WaitFor("the hub", [] { return OnScreen(menu_season_hub) && Calm(); }, 60)},
        {Settle()},
        {Shot("01_hub")},
        Press("CALENDAR", 303, "CALENDAR"),
        {WaitFor("the calendar of April", [] { return Find(332) && Find(26) && Calm() && calendar_month == 0; }, 60)},
        {Check("April's games have their marks", [] { return Find(259) != nullptr; })},
        {Check("the previous month is greyed in April", [] { return !HasBox(25); })},
        {Settle()},
        {Shot("02_calendar_april")},
        Press("next month", 26),
        {WaitFor("May", [] { return calendar_month == 1; }, 10)},
        {Settle()},
        {Shot("03_calendar_may")},
        Press("previous month", 25),
        {WaitFor("April again", [] { return calendar_month == 0 && Find(259); }, 10)},
        {Do("the first game", [] { first_game = Find(259)->decl->param; })},
        Press("the first game's mark", 259),
        {Check("its flag is 1", [] { return season_record.game_choice_flags[first_game] == 1; })},
        {Settle()},
        {Shot("04_one_game_flipped")},
        Press("the month's toggle", 22),
        {Check("the month follows the majority: more to play, so all simulate", [] {
            // April is month 0 and its slots run from `from` up to but not including `to`. One
            // game was flipped to 1 earlier and the rest are still to be played, so the toggle
            // must turn the whole month to 1 rather than flip each game by itself.
            int from, to;
            month_slot_range(0, &from, &to);
            for (int g = from; g < to; ++g)
                if (season_record.game_choice_flags[g] != 1) return false;
            // An empty month would pass the loop without a single look, so it is made to fail
            // here.
            return to > from;
        })},
        Press("the season's toggle", 23),
        {Check("every open game simulates", AllOpenGamesSimulate)},
        {Settle()},
        {Shot("05_season_simulates")},
        {Key("Esc: back to the hub", KEY_ESC)},
        {WaitFor("the hub again", [] { return OnScreen(menu_season_hub) && Calm(); }, 60)},
        Press("STANDINGS", 303, "STANDINGS"),
        {WaitFor("the standings", [] { return Find(40) && Find(295) && Calm(); }, 60)},
        {Check("the user's league", [] { return standings_league == 0; })},
        {Check("the bracket waits for the season's end", [] { return !HasBox(287); })},
        {Settle()},
        {Shot("06_standings")},
        Press("the league button", 295),
        {Check("the other league", [] { return standings_league == 1; })},
        {Settle()},
        {Shot("07_standings_second_league")},
        {Key("Esc: back", KEY_ESC)},
        {WaitFor("the hub once more", [] { return OnScreen(menu_season_hub) && Calm(); }, 60)},
        Press("LEADERS", 303, "LEADERS"),
        {WaitFor("the leaders", [] { return Find(219) && leaders_table && Calm(); }, 60)},
        {Settle()},
        {Shot("08_leaders")},
        Press("the HR heading", 223 + 4),
        {Check("HR sorts, the first row has the most", [] {
            // Headings are pressed by 223 plus the column number, so HR, column 4, is item 227.
            // With fewer than two rows there would be nothing to compare and the check would pass
            // without meaning.
            if (leaders_column != 4 || leaders_count < 2) return false;
            // Each later row is compared with row 0 only: this proves that the first row has the
            // most, with ties allowed, but not that the rows below it are in order.
            for (int32_t i = 1; i < leaders_count; ++i)
                if (stat_value(leaders_table[i], 4) > stat_value(leaders_table[0], 4)) return false;
            return true;
        })},
        Press("the group", 220),
        Press("the group", 220),
        Press("the group", 220),
        {Check("Teams", [] { return leaders_filter == 3 && leaders_count == 28; })},
        {Settle()},
        {Shot("09_leaders_teams")},
        Press("NEXT 15", 301),
        {Check("the second page", [] { return leaders_first_row == 15; })},
        Press("LAST 15", 300),
        {Check("the first page again", [] { return leaders_first_row == 0; })},
        Press("the first club's row", 235),
        {Check("its players", [] { return leaders_filter == 6 + 0 && leaders_count > 20; })},
        {Settle()},
        {Shot("10_leaders_club")},
        Press("PITCHING", 219),
        {Check("the pitching columns", [] { return leaders_batting == 0; })},
        {Settle()},
        {Shot("11_leaders_pitching")},
        {Key("Esc: back", KEY_ESC)},
        {WaitFor("the hub after the leaders", [] { return OnScreen(menu_season_hub) && Calm() && !leaders_table; }, 60)},
        Press("RECORDS", 303, "RECORDS"),
        {WaitFor("the record book", [] { return OnScreen(menu_records_season) && Calm(); }, 60)},
        {Check("page 0, the left arrow greyed", [] { return record_book_page == 0 && !HasBox(217) && HasBox(216); })},
        {Settle()},
        {Shot("12_records_0")},
        Press("next page", 216),
        {Settle()},
        {Shot("13_records_1")},
        Press("next page", 216),
        {Settle()},
        {Shot("14_records_2")},
        Press("next page", 216),
        {Check("page 3, the right arrow greyed", [] { return record_book_page == 3 && !HasBox(216) && HasBox(217); })},
        {Settle()},
        {Shot("15_records_3")},
        {Key("Esc: back", KEY_ESC)},
        {WaitFor("the hub after the records", [] { return OnScreen(menu_season_hub) && Calm(); }, 60)},
        {Do("the main menu", [] { back_to_main_menu(); })},
        {WaitFor("the main menu again", [] { return OnScreen(menu_main) && Calm() && hot_node; }, 60)},
        {Key("down", KEY_DOWN)},
        {Key("down", KEY_DOWN)},
        {Key("down", KEY_DOWN)},
        {WaitFor("TATER is hot", [] { return HotIs("TATER"); }, 10)},
        {Key("Enter on TATER", KEY_ENTER)},
        {WaitFor("the derby's set-up", [] { return OnScreen(menu_derby) && Calm(); }, 60)},
        {Settle()},
        {Shot("16_derby_setup")},
        Press("PLAYERS FOUR", 13, "FOUR"),
        Press("ROUNDS TWO", 14, "TWO"),
        {Check("the derby bytes say 4 and 2", [] { return derby_players == 4 && derby_rounds == 2; })},
        Press("START", 337, "START"),
        {WaitFor("the selection", [] { return OnScreen(menu_derby_hitters) && Calm(); }, 60)},
        {Check("BEGIN waits for the hitters", [] { return !HasBox(263) && HasBox(260); })},
        {Settle()},
        {Shot("17_derby_hitters")},
        Press("FILL", 260),
        {Check("four hitters, none twice", [] {
            // The first four entries are read because PLAYERS was set to FOUR. A set drops
            // duplicates, so four ids mean four different hitters, and 0xFFFF, the mark of an
            // empty place, is ruled out separately because it would count as an id.
            std::set<uint16_t> ids(derby_hitters[0], derby_hitters[0] + 4);
            return count_derby_hitters() == 4 && ids.size() == 4 && !ids.count(0xFFFF);
        })},
        {Check("FILL greys, BEGIN is ready", [] { return !HasBox(260) && HasBox(263); })},
        {Settle()},
        {Shot("18_derby_filled")},
        Press("BEGIN", 263),
        {WaitFor("the begin screen", [] { return OnScreen(menu_derby_begin) && Calm(); }, 60)},
        {Check("no champion yet", [] { return derby_champion == -1; })},
        {Settle()},
        {Shot("19_derby_begin")},
        {Key("Esc: BACK", KEY_ESC)},
        {WaitFor("the selection again", [] { return OnScreen(menu_derby_hitters); }, 60)},
        {Key("Esc: back", KEY_ESC)},
        {WaitFor("the set-up again, the hitters cleared",
                 [] { return OnScreen(menu_derby) && count_derby_hitters() == 0; }, 60)},
        {Key("Esc: back", KEY_ESC)},
        {WaitFor("the main menu at the end", [] { return OnScreen(menu_main) && Calm(); }, 60)},
        {Do("quit", [] { menu_quit = 1; })},
        {UntilExit("the game ends", [] {})},
    };
    std::vector<Step> script;
    // Copies the steps in order, so the script runs exactly as the parts are listed.
    for (auto& part : parts) script.insert(script.end(), part.begin(), part.end());
    // Run plays the script in the child, which must exit with code 0 and write "complete after" to
    // its error output. Setting menu_quit in the last part but one is what lets the game end;
    // without it the script would not reach that exit.
    EXPECT_EXIT(screenflow::Run("season", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
