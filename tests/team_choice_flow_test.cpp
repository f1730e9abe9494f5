// The team pickers and the options screens through the real game entry: the
// season's club picker with its arrows, ALT and description, on to the
// season length and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/options.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/team_picker.h"
#include "frontend/transitions.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_RIGHT = 79, KEY_LEFT = 80, KEY_DOWN = 81, KEY_LALT = 226;

bool Calm() { return !transition.zoom_on && !transition.fade_on; }
bool HotIs(const char* text) { return hot_node && hot_node->decl->text && std::strcmp(hot_node->decl->text, text) == 0; }
// The screen shows a title (type 1) of this text.
bool TitleIs(const char* text) {
    for (MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->type == 1 && m->decl->text && std::strcmp(m->decl->text, text) == 0) return true;
    return false;
}
bool OnScreen(MenuList list) {
    if (!menu_nodes.head || !list[0]) return false;
    const MenuItemDecl* end = list[0];
    while (end->type) ++end;
    return menu_nodes.head->decl >= list[0] && menu_nodes.head->decl < end;
}
// The description line of the picker's team starts with the team's own words.
bool DescriptionOf(int team, const char* start) {
    const char* line = team_description_line(team);
    return line && std::strncmp(line, start, std::strlen(start)) == 0;
}

TEST(TeamChoiceFlow, TheSeasonPickerCyclesClubsSwitchesLeaguesAndLeadsToTheSeasonLength) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; }),
        Key("down", KEY_DOWN),
        Key("down", KEY_DOWN),
        WaitFor("SEASON is hot", [] { return HotIs("SEASON"); }, 10),
        Key("Enter on SEASON", KEY_ENTER),
        WaitFor("the SEASON menu", [] { return OnScreen(menu_season) && Calm() && HotIs("NEW SEASON"); }, 40),
        Check("the all-star home team became club 1", [] { return game_options.team1 == 1; }),
        Shot("01_season_menu"),
        Key("Enter on NEW SEASON", KEY_ENTER),
        WaitFor("CHOOSE TEAM", [] { return TitleIs("CHOOSE TEAM") && Calm() && team_descriptions; }, 40),
        Check("the picker changes team1 and its park follows",
              [] { return team_picker_target == &game_options.team1 && game_options.park_team == 1; }),
        Check("the season step", [] { return game_options.choose_team_step == 3; }),
        Shot("02_choose_team"),
        Key("right", KEY_RIGHT),
        Key("right", KEY_RIGHT),
        WaitFor("the third club on", [] { return game_options.team1 == 3; }, 10),
        Check("its description is the club's", [] { return DescriptionOf(3, "The Herons"); }),
        Shot("03_third_club"),
        Key("left", KEY_LEFT),
        Key("left", KEY_LEFT),
        Key("left", KEY_LEFT),
        Key("left", KEY_LEFT),
        WaitFor("left past club 0 gives the last club", [] { return game_options.team1 == 27; }, 10),
        Key("ALT", KEY_LALT),
        WaitFor("ALT moves to the same place in the first league", [] { return game_options.team1 == 13; }, 10),
        Check("the league byte is the picker's at opening", [] { return game_options.team1_league == 0; }),
        Shot("04_alt"),
        Key("Enter on DONE", KEY_ENTER),
        WaitFor("the season length", [] { return OnScreen(menu_season_length) && Calm() && hot_node; }, 40),
        Check("the descriptions went with the picker", [] { return team_descriptions == nullptr; }),
        Shot("05_season_length"),
        Key("Esc", KEY_ESC),
        WaitFor("the club picker again", [] { return TitleIs("CHOOSE TEAM") && Calm() && team_descriptions; }, 40),
        Check("on the club chosen", [] { return game_options.team1 == 13; }),
        Key("Esc", KEY_ESC),
        WaitFor("the SEASON menu again", [] { return OnScreen(menu_season) && Calm() && hot_node; }, 40),
        Check("the descriptions are freed", [] { return team_descriptions == nullptr; }),
        Key("Esc", KEY_ESC),
        WaitFor("the main menu", [] { return OnScreen(menu_main) && Calm() && hot_node; }, 40),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    };
    EXPECT_EXIT(screenflow::Run("picker", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

}  // namespace
