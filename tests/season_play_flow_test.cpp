// A season played out through the real game entry: SIMULATE through the
// announcements to a champion and the bracket; then OPTIONS and the credits'
// pages round to the first again.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/fatal.h"
#include "foundation/options.h"
#include "frontend/credits.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/options_menu.h"
#include "frontend/season_hub.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"
#include "league/season.h"
#include "league/standings.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_RIGHT = 79;

Step Settle() {
    return WaitFor("two frames", [] { return Frames() >= 2; }, 5);
}

bool OnStandings() { return Find(40) && Find(295) && Calm(); }
bool HaveChampion() { return season_record.playoff_bracket.final_winner != NO_TEAM; }

// Enter pressed and let go every four frames: it passes each announcement and,
// on the standings with the pointer on SIMULATE, starts the next run, until
// the season is over (set as the last announcement is passed). The first
// announcement is photographed.
Step SimulateToTheSeasonsEnd() {
    auto frame = std::make_shared<int>(0);
    return WaitFor("SIMULATE through the announcements to the season's end", [frame] {
        static bool shot = false;
        if (!shot && !show_picture_with_text_calls.empty()) shot = true, Shot("02_announcement").action();
        const int phase = (*frame)++ % 4;
        if (season_record.playoff_bracket.season_over) {
            sysapi_test::InjectKey(KEY_ENTER, false);
            return phase == 0;
        }
        if (phase == 0) sysapi_test::InjectKey(KEY_ENTER, true);
        if (phase == 2) sysapi_test::InjectKey(KEY_ENTER, false);
        return false;
    }, 6000);
}

// Each club of both leagues played the 13 games, and the league's wins are its losses.
bool TablesHoldTheWholeSeason() {
    for (int league = 0; league < 2; ++league) {
        int32_t wins = 0, losses = 0;
        for (int d = 0; d < 3; ++d) {
            const int n = d == 0 ? 4 : 5;
            StandingsRow rows[5];
            uint8_t order[5];
            compute_standings(division_team_lists[league][d], n, rows, order);
            for (int k = 0; k < n; ++k) {
                if (rows[k].wins + rows[k].losses != season_length()) return false;
                wins += rows[k].wins, losses += rows[k].losses;
            }
        }
        if (wins != losses) return false;
    }
    return true;
}

TEST(SeasonPlayFlow, SimulateToAChampionAndTheCredits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::vector<Step>> parts = {
        {WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; })},
        {Do("a new 13-game season for club 0, every game simulated", [] {
            game_options.season_length = 1;
            game_options.team1 = 0;
            setup_new_season();
            for (uint8_t& f : season_record.game_choice_flags)
                if (f != 2) f = 1;
            show_menu(menu_season_hub, 0, 1);
        })},
        {WaitFor("the hub", [] { return OnScreen(menu_season_hub) && Calm(); }, 60)},
        Press("STANDINGS", 303, "STANDINGS"),
        {WaitFor("the standings", OnStandings, 60)},
        {Settle()},
        {Shot("01_standings_april")},
        Press("SIMULATE", 40),
        {SimulateToTheSeasonsEnd()},
        {Check("announcements were shown", [] { return !show_picture_with_text_calls.empty(); })},
        {Check("the season ran into October", [] { return season_record.current_day >= 183; })},
        {Check("the tables hold every game", TablesHoldTheWholeSeason)},
        {Pause("the keys let go", 4)},
        {Check("a champion, the bracket open and SIMULATE greyed",
               [] { return HaveChampion() && OnStandings() && HasBox(287) && !HasBox(40); })},
        {Shot("03_standings_final")},
        Press("the bracket", 287),
        {WaitFor("the bracket", [] { return OnScreen(menu_playoff_bracket) && Calm(); }, 60)},
        {Settle()},
        {Shot("04_bracket")},
        {Key("Esc: back to the standings", KEY_ESC)},
        {WaitFor("the standings again", OnStandings, 60)},
        {Key("Esc: back to the hub", KEY_ESC)},
        {WaitFor("the hub again", [] { return OnScreen(menu_season_hub) && Calm(); }, 60)},
        {Do("the main menu", [] { back_to_main_menu(); })},
        {WaitFor("the main menu again", [] { return OnScreen(menu_main) && Calm() && hot_node; }, 60)},
        Press("OPTIONS", 303, "OPTIONS"),
        {WaitFor("the options", [] { return Find(303, "CREDITS") && Calm(); }, 60)},
        Press("CREDITS", 303, "CREDITS"),
        {WaitFor("the credits' first page", [] { return Find(337, "DONE") && credits_page == 0 && Calm(); }, 200)},
        {Settle()},
        {Shot("05_credits_0")},
    };
    for (int page = 1; page <= 10; ++page) {
        parts.push_back({Key("right", KEY_RIGHT)});
        parts.push_back({WaitFor("page " + std::to_string(page % 10), [page] { return credits_page == page % 10; }, 20)});
        if (page == 9) parts.push_back({Settle(), Shot("06_credits_9")});
    }
    parts.push_back(Press("DONE", 337, "DONE"));
    parts.push_back({WaitFor("the options again", [] { return Find(303, "CREDITS") && Calm(); }, 120)});
    parts.push_back({Settle(), Shot("07_options_after")});
    parts.push_back({Do("quit", [] { menu_quit = 1; })});
    parts.push_back({UntilExit("the game ends", [] {})});
    std::vector<Step> script;
    for (auto& part : parts) script.insert(script.end(), part.begin(), part.end());
    EXPECT_EXIT(screenflow::Run("seasplay", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
