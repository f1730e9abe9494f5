// The team pickers and the options screens through the real game entry: the
// season's club picker with its arrows, ALT and description, on to the
// season length and back; EXHIBITION's START through both pickers to CHOOSE PARK; every options page and CONTROLLERS, two options
// changed, and a later run that starts with them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/options_menu.h"
#include "frontend/park_chooser.h"
#include "frontend/preferences.h"
#include "frontend/team_picker.h"
#include "frontend/transitions.h"
#include "sysapi/sysapi_input_test.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

// The values match the USB HID keyboard usage numbers, which name key positions and not
// characters.
constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_RIGHT = 79, KEY_LEFT = 80, KEY_DOWN = 81, KEY_LALT = 226;

// The screen shows a title (type 1) of this text.
bool TitleIs(const char* text) {
    // Looks through the whole node list, since the title need not come first. The text is tested
    // for null before strcmp, and the match is exact, blanks and case included.
    for (MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->type == 1 && m->decl->text && std::strcmp(m->decl->text, text) == 0) return true;
    return false;
}
// The description line of the picker's team starts with the team's own words.
bool DescriptionOf(int team, const char* start) {
    // A null line, as for a team without one, counts as no match. Only the start is compared
    // because the line is not cut at its end: the pointer leads into the loaded block and the text
    // runs on past it.
    const char* line = team_description_line(team);
    return line && std::strncmp(line, start, std::strlen(start)) == 0;
}

TEST(TeamChoiceFlow, TheSeasonPickerCyclesClubsSwitchesLeaguesAndLeadsToTheSeasonLength) {
    // In this style the child process starts the test program again and runs this test up to the
    // EXPECT_EXIT, instead of going on from a forked copy. Code ahead of the EXPECT_EXIT therefore
    // runs in both processes and must bear that.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The clubs follow from the season step, 3, whose cycle leaves out the all-star teams 28 and
    // 29. Two rights take 1 to 2 and 3. Four lefts take 3 to 2, 1, 0 and then 27, where the
    // exhibition cycle would give 29. ALT moves a club by 14 places into the other league, so 27
    // becomes 13. That choice must survive the way to the season length and back, while the
    // description block is freed on leaving the picker and loaded again on return.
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
    // The script runs only in the child, so the parent learns the outcome from the exit code and
    // the error output alone. The text is needed as well as the code: a game that quit early with
    // code 0 would otherwise pass.
    EXPECT_EXIT(screenflow::Run("picker", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

TEST(TeamChoiceFlow, TheExhibitionPickersTakeTheAllStarsAndAltSwitchesTheAwayClub) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Home starts at 29, the second league's all-stars. Three rights give 0, 1 and 2; three lefts
    // give 1, 0 and 29 again, and one more gives 27. Away starts at 28. ALT sends an all-star team
    // to the first club of the other league, here 14, but moves a club by 14 places, so the second
    // ALT gives 0 and not 28 again. Both choices must outlast Esc from the away picker and the
    // second pass through DONE.
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; }),
        Key("down", KEY_DOWN),
        WaitFor("EXHIBITION is hot", [] { return HotIs("EXHIBITION"); }, 10),
        Key("Enter on EXHIBITION", KEY_ENTER),
        WaitFor("the exhibition menu with START hot", [] { return Calm() && HotIs("START"); }, 40),
        Key("Enter on START", KEY_ENTER),
        WaitFor("CHOOSE HOME", [] { return TitleIs("CHOOSE HOME") && team_descriptions && hot_node; }, 40),
        Check("on the home byte, the all-star default", [] {
            // The same picker serves both sides. The target pointer says which option byte the
            // arrows and ALT change, and the step, 1 for home and 2 for away, goes with it.
            return team_picker_target == &game_options.team1 && game_options.team1 == 29 &&
                   game_options.choose_team_step == 1;
        }),
        Key("right", KEY_RIGHT),
        Key("right", KEY_RIGHT),
        Key("right", KEY_RIGHT),
        WaitFor("the third club of the cycle", [] { return game_options.team1 == 2; }, 10),
        Check("and its description", [] { return DescriptionOf(2, "The Stokers"); }),
        Shot("01_choose_home"),
        Key("left", KEY_LEFT),
        Key("left", KEY_LEFT),
        Key("left", KEY_LEFT),
        WaitFor("left from club 0 gives the all-stars of the second league", [] { return game_options.team1 == 29; }, 10),
        Key("left", KEY_LEFT),
        WaitFor("then the last club", [] { return game_options.team1 == 27; }, 10),
        Key("Enter on DONE", KEY_ENTER),
        WaitFor("CHOOSE AWAY", [] { return TitleIs("CHOOSE AWAY") && Calm() && hot_node; }, 40),
        Check("the park is the home club's, the picker on the away byte", [] {
            // The park has followed the home club to 27, and the target has moved to team2, so the
            // keys from here on must leave team1 at 27. That is checked after Esc.
            return game_options.park_team == 27 && team_picker_target == &game_options.team2 &&
                   game_options.choose_team_step == 2 && game_options.team2 == 28;
        }),
        Key("ALT", KEY_LALT),
        WaitFor("ALT: the first league's all-stars give the second league's first club",
                [] { return game_options.team2 == 14; }, 10),
        Key("ALT", KEY_LALT),
        WaitFor("and back", [] { return game_options.team2 == 0; }, 10),
        Shot("02_choose_away"),
        Key("Esc", KEY_ESC),
        WaitFor("Esc on the away picker goes back to CHOOSE HOME",
                [] { return TitleIs("CHOOSE HOME") && team_picker_target == &game_options.team1; }, 40),
        Check("the home club stays", [] { return game_options.team1 == 27; }),
        Key("Enter on DONE", KEY_ENTER),
        WaitFor("CHOOSE AWAY again", [] { return TitleIs("CHOOSE AWAY") && Calm() && hot_node; }, 40),
        Key("Enter on DONE", KEY_ENTER),
        WaitFor("DONE on the away picker opens CHOOSE PARK",
                [] { return OnScreen(menu_park_exhibition) && !team_descriptions; }, 40),
        Check("with the away club kept", [] { return game_options.team2 == 0 && menu_player == 1; }),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    };
    EXPECT_EXIT(screenflow::Run("exhpick", std::move(script)), testing::ExitedWithCode(0), "complete after");
}

// Down n times from the top of a stacked menu, then Enter.
void Pick(std::vector<Step>& script, int downs, const char* text) {
    // The count starts at the top choice, so the caller must make sure that one is hot. On the
    // main menu OPTIONS is 6 downs away and QUIT 7. With 0 no key is sent.
    for (int i = 0; i < downs; ++i) script.push_back(Key("down", KEY_DOWN));
    // Confirms where the downs landed before Enter is sent, so a changed menu order fails here and
    // not on some later screen. The lambda keeps the bare pointer and runs long after this
    // function returns, so the text must outlive the script; the callers pass literals.
    script.push_back(WaitFor(std::string(text) + " is hot", [text] { return HotIs(text); }, 10));
    script.push_back(Key(std::string("Enter on ") + text, KEY_ENTER));
}

bool OptionsMenuCalm() {
    // Either of the two option menus will do. DISPLAY, the top choice, must be hot because the
    // next Pick counts its downs from there.
    return (OnScreen(menu_options) || OnScreen(menu_options_reload)) && Calm() && HotIs("DISPLAY");
}

// Opens a page from the options menu, waits for its first hot choice, shoots it.
void Page(std::vector<Step>& script, int downs, const char* page, const char* title, const char* hot,
          const char* shot) {
    // Needs the options menu with its top choice hot, the state OptionsMenuCalm waits for. The
    // page name is the menu's text and may differ from the title on the page itself.
    Pick(script, downs, page);
    // With a null hot text the title and a calm screen are enough. Both pointers are kept by the
    // lambda and must outlive the script.
    script.push_back(WaitFor(std::string("the ") + page + " page",
                             [title, hot] { return TitleIs(title) && Calm() && (!hot || HotIs(hot)); }, 40));
    script.push_back(Shot(shot));
}

void BackToOptions(std::vector<Step>& script) {
    script.push_back(Key("Esc", KEY_ESC));
    // This wait is what makes the next Page call valid: it brings back the state from which the
    // downs are counted.
    script.push_back(WaitFor("the options menu again", OptionsMenuCalm, 40));
}

// The child writes this file and the parent reads it after the child has ended. They share no
// memory, so both work out the same path from the same folder name.
std::string PrefsCopy() { return ShotFolder("options") + "/prefs"; }

// Two games in a row. The first walks through the pages, changes batter 1's skill from 2 to 1 and
// the music from 2 to 3, and its preferences file is copied out. The second starts from that file
// and must show 1 and 3. As both differ from the defaults checked at the start, they can only have
// come from the file.
TEST(TeamChoiceFlow, EveryOptionsPageAndControllersAndTheChangesOutliveTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; }),
        Check("the defaults", [] { return game_options.batter_skill_1 == 2 && game_options.music_volume == 2; }),
    };
    Pick(script, 6, "OPTIONS");
    script.push_back(WaitFor("the options menu", OptionsMenuCalm, 40));
    script.push_back(Check("it goes back to the main menu", [] { return options_return == 2; }));
    script.push_back(Shot("01_options_menu"));
    Page(script, 0, "DISPLAY", "DISPLAY", "GREEN", "02_display");
    // Here the mouse makes the choice hot and Enter takes it, so pointer and keyboard are shown to
    // act on the same hot node.
    script.push_back(MouseTo("the mouse on BRUTE FORCE", 320, 227));
    script.push_back(WaitFor("BRUTE FORCE is hot", [] { return HotIs("BRUTE FORCE"); }, 10));
    script.push_back(Key("Enter on BRUTE FORCE", KEY_ENTER));
    // The byte alone is not enough: the page is built anew after the change, and the wait also
    // asks for the title and for the same choice to be hot again.
    script.push_back(WaitFor("the copies byte changed and the page is back", [] {
        return prefs_head.copies == 1 && TitleIs("DISPLAY") && HotIs("BRUTE FORCE");
    }, 10));
    script.push_back(Shot("02b_display_rebuilt"));
    BackToOptions(script);
    Page(script, 1, "SETTINGS", "SETTINGS", "ERRORS", "03_settings");
    BackToOptions(script);
    // The title has a blank in front, and TitleIs compares exactly, so the blank belongs here. No
    // hot choice is named, so any will do.
    Page(script, 2, "GAMEPLAY", " GAME PLAY", nullptr, "04_gameplay");
    BackToOptions(script);
    Page(script, 3, "SKILLS", "SKILLS", "T-BALL", "05_skills");
    // T-BALL is already hot, as Page has just waited for it, so Enter alone changes the skill from
    // its default of 2 to 1.
    script.push_back(Key("Enter on T-BALL", KEY_ENTER));
    script.push_back(WaitFor("batter 1 plays T-BALL", [] { return game_options.batter_skill_1 == 1; }, 10));
    script.push_back(Shot("06_skills_changed"));
    BackToOptions(script);
    Page(script, 4, "SOUND", "SOUND", "FULL", "07_sound");
    // FULL is hot when the page opens, so one Enter takes the music from its default of 2 to 3,
    // the value the second game must start with.
    script.push_back(Key("Enter on FULL", KEY_ENTER));
    script.push_back(WaitFor("the music is at FULL", [] { return game_options.music_volume == 3; }, 10));
    BackToOptions(script);
    Page(script, 5, "CONTROLLERS", "CONTROLLERS", "MOUSE/KEYS", "08_controllers");
    script.push_back(Check("player one's page", [] { return controllers_page == 1; }));
    script.push_back(Key("Enter on MOUSE/KEYS", KEY_ENTER));
    // With a pad attached as well, the same choice leads on to player two's page; the last test in
    // this file covers that way.
    script.push_back(WaitFor("one device: straight back to the options", OptionsMenuCalm, 40));
    script.push_back(Check("player one has the keyboard", [] { return game_options.controller_kind_1 == KIND_KEYBOARD; }));
    script.push_back(Key("Esc", KEY_ESC));
    script.push_back(WaitFor("the main menu", [] { return OnScreen(menu_main) && Calm() && HotIs("PLAY BALL"); }, 40));
    // This game ends the way a player ends it, through QUIT and YES, where the other scripts set
    // menu_quit. PLAY BALL being hot in the wait above is what makes 7 downs right.
    Pick(script, 7, "QUIT");
    script.push_back(WaitFor("the QUIT screen", [] { return HotIs("YES") && Calm(); }, 40));
    script.push_back(Key("Enter on YES", KEY_ENTER));
    script.push_back(UntilExit("the game ends", [] {}));
    // The last argument to Run is a hook that runs in the child once the script is complete, as
    // the expected output shows: the "saved" line comes after the frame count.
    EXPECT_EXIT(screenflow::Run("options", std::move(script),
                                [] {
                                    std::error_code ec;
                                    // The error code form does not throw. A failure shows up as
                                    // "saved 0" in the output, which the pattern below rejects, so
                                    // a copy left by an earlier run cannot pass for this one's.
                                    std::filesystem::copy_file("saves/prefs", PrefsCopy(),
                                                               std::filesystem::copy_options::overwrite_existing, ec);
                                    std::fprintf(stderr, "saved %d\n", ec ? 0 : 1);
                                }),
                testing::ExitedWithCode(0), "complete after [0-9]+ frames\nsaved 1\n");

    std::ifstream in(PrefsCopy(), std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that could not be opened gives an
    // empty vector, which the size check then stops.
    const std::vector<uint8_t> prefs{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(prefs.size(), PREFS_FILE_SIZE);
    // Puts the saved bytes where the next game looks for its preferences. The second child runs
    // this test from the start too, so it reads the copy and seeds the file itself before it gets
    // to its own EXPECT_EXIT.
    SeedFile("saves/prefs", prefs);
    std::vector<Step> again = {
        WaitFor("the main menu is up", [] { return OnScreen(menu_main) && Calm() && hot_node; }),
        Check("SKILLS and SOUND as changed",
              [] { return game_options.batter_skill_1 == 1 && game_options.music_volume == 3; }),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    };
    EXPECT_EXIT(screenflow::Run("options2", std::move(again)), testing::ExitedWithCode(0), "complete after");
}

// Button 2 of pad 0 held for three frames, then let go for three.
void PadPress(std::vector<Step>& script, const std::string& what) {
    script.push_back(Do(what, [] { sysapi_test::SetJoystickButton(0, 2, true); }));
    // The count lives in the lambda, which is why it is mutable: false for three polls, true on
    // the fourth. That keeps the button down long enough for the game to see it.
    script.push_back(WaitFor("held", [n = 0]() mutable { return ++n > 3; }, 5));
    script.push_back(Do("let go", [] { sysapi_test::SetJoystickButton(0, 2, false); }));
    // The same wait with its own count, so the script goes on only after the game has had time to
    // see the button up.
    script.push_back(WaitFor("released", [n = 0]() mutable { return ++n > 3; }, 5));
}

TEST(TeamChoiceFlow, WithAPadAndTheKeyboardPlayerTwosPageFollows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pad starts as player one's and the keyboard as player two's. Player one takes
    // MOUSE/KEYS, which leaves the pad free for player two, so the kinds change places. Player
    // two's page then opens on 4 BUTTONS, and Enter confirms what is already set.
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; }),
        Check("the pad is player one's, the keyboard player two's", [] {
            return game_options.controller_kind_1 == KIND_FOUR_BUTTON && game_options.controller_kind_2 == KIND_KEYBOARD;
        }),
    };
    Pick(script, 6, "OPTIONS");
    script.push_back(WaitFor("the options menu", OptionsMenuCalm, 40));
    Page(script, 5, "CONTROLLERS", "CONTROLLERS", "MOUSE/KEYS", "09_controllers_pad");
    PadPress(script, "the pad's select on MOUSE/KEYS (the keyboard is parked)");
    script.push_back(WaitFor("player two's page", [] {
        return controllers_page == 2 && TitleIs("CONTROLLERS") && Calm() && hot_node;
    }, 40));
    // Checked before player two has chosen anything: the swap comes from player one's choice
    // alone, and the page already shows the pad's kind.
    script.push_back(Check("player two got the free pad", [] {
        return game_options.controller_kind_1 == KIND_KEYBOARD && game_options.controller_kind_2 == KIND_FOUR_BUTTON &&
               controller_choice_shown == KIND_FOUR_BUTTON;
    }));
    script.push_back(Shot("10_controllers_2"));
    script.push_back(Check("the pad's kind is the one to choose", [] { return HotIs("4 BUTTONS"); }));
    script.push_back(Key("Enter on 4 BUTTONS", KEY_ENTER));
    script.push_back(WaitFor("back to the options", OptionsMenuCalm, 40));
    script.push_back(Check("the kinds stay", [] {
        return game_options.controller_kind_1 == KIND_KEYBOARD && game_options.controller_kind_2 == KIND_FOUR_BUTTON;
    }));
    script.push_back(Do("quit", [] { menu_quit = 1; }));
    script.push_back(UntilExit("the game ends", [] {}));
    // The pad is attached in the same statement as the run, so it happens in the child and before
    // the game starts. The extra parentheses keep the macro from taking the comma between the two
    // calls as the end of its first argument.
    EXPECT_EXIT((sysapi_test::AttachJoystick("Flow pad", 2, 4, 1), screenflow::Run("controllers", std::move(script))),
                testing::ExitedWithCode(0), "complete after");
}

}  // namespace
