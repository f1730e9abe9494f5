// The team picker's order and league switch, the team defaults, and the club
// descriptions (short files, long words, the line of each team) with their word wrap.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sprites.h"
#include "foundation/teams.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/popups.h"
#include "frontend/team_picker.h"
#include "frontend/text.h"
#include "tests/support/host_fixture.h"
#include "tests/support/test_fonts.h"

namespace {

TEST(TeamOrder, TheExhibitionCycleTakesTheAllStarsAndTheSeasonCycleOnlyClubs) {
    struct Case {
        uint8_t step;
        int team, next, prev;
    };
    const Case cases[] = {
        {1, 0, 1, 29},   {1, 29, 0, 27},  {1, 27, 29, 26}, {1, 13, 28, 12}, {1, 28, 14, 13}, {1, 14, 15, 28},
        {2, 29, 0, 27},  {6, 5, 6, 4},    {3, 0, 1, 27},   {3, 27, 0, 26},  {3, 13, 14, 12}, {3, 28, 14, 13},
        {3, 29, 0, 27},  {1, 127, 0, 0},  {3, 200, 0, 0},
    };
    for (const Case& c : cases) {
        game_options.choose_team_step = c.step;
        EXPECT_EQ(next_team(c.team), c.next) << "step " << int(c.step) << " team " << c.team;
        EXPECT_EQ(prev_team(c.team), c.prev) << "step " << int(c.step) << " team " << c.team;
    }
    // Left from club 0 twice.
    game_options.choose_team_step = 1;
    EXPECT_EQ(prev_team(prev_team(0)), 27);
    // The whole exhibition cycle visits every team once.
    std::vector<int> seen;
    for (int t = 0, i = 0; i < TEAM_COUNT; ++i, t = next_team(t)) seen.push_back(t);
    EXPECT_EQ(seen, (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 28,
                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29}));
}

TEST(TeamOrder, AltMovesToTheSamePlaceInTheOtherLeague) {
    const int cases[][2] = {{28, 14}, {29, 0}, {14, 0}, {27, 13}, {0, 14}, {13, 27}, {127, 0}};
    for (const auto& c : cases) EXPECT_EQ(other_league_team(c[0]), c[1]) << c[0];
    for (int t = 0; t < 30; ++t) EXPECT_EQ(is_first_league(t), t <= 13 || t == 28) << t;
}

TEST(TeamOrder, OnlyANewAltPressSwitchesThePickerTeam) {
    Pad pad{};
    Pad* saved_one = player_one_pad;
    Pad* saved_two = player_two_pad;
    player_one_pad = &pad;
    player_two_pad = nullptr;
    uint8_t team = 28;
    team_picker_target = &team;
    pad.pressed = ACT_LEFT;
    EXPECT_EQ(switch_team_league(), 0);
    EXPECT_EQ(team, 28);
    pad.pressed = ACT_ALT | ACT_LEFT;
    EXPECT_EQ(switch_team_league(), 1);
    EXPECT_EQ(team, 14);
    EXPECT_EQ(pad.pressed, 0u);  // the press is used up
    team_picker_target = nullptr;
    player_one_pad = saved_one;
    player_two_pad = saved_two;
}

TEST(TeamDefaults, UnsetTeamsAndParkTakeTheirDefaults) {
    struct Case {
        uint8_t team1, team2;
        int8_t park;
        uint8_t want1, want2, league;
        int8_t want_park;
    };
    const Case cases[] = {
        {127, 127, 127, 29, 28, 1, 12},  // an all-star team has no park of its own
        {20, 3, 127, 20, 3, 1, 20},      {5, 127, 7, 5, 28, 0, 7},
        {28, 1, 127, 28, 1, 0, 12},      {2, 3, 40, 2, 3, 0, 12},
    };
    for (const Case& c : cases) {
        game_options = {};
        game_options.team1 = c.team1, game_options.team2 = c.team2, game_options.park_team = c.park;
        game_options.team1_league = 7;
        fix_team_defaults();
        EXPECT_EQ(game_options.team1, c.want1);
        EXPECT_EQ(game_options.team2, c.want2);
        EXPECT_EQ(game_options.team1_league, c.league) << int(c.team1);
        EXPECT_EQ(game_options.park_team, c.want_park) << int(c.team1) << "/" << int(c.park);
    }
}

// Every glyph 8 pixels wide: a character takes 9 pixels of a line.
class Wrapping : public ::testing::Test {
protected:
    void SetUp() override {
        glyphs_.assign(94, SpriteImage{});
        for (auto& g : glyphs_) g.width = 8, g.height = 10, g.hot_y = 8;
        fonts_.emplace(glyphs_.data());
        game_options = {};
    }
    std::vector<std::string> Lines(const char* text, int32_t width) {
        std::vector<std::string> lines;
        wrap_text(text, width, [](void* c, const char* l) { static_cast<std::vector<std::string>*>(c)->push_back(l); },
                  &lines);
        return lines;
    }
    std::vector<SpriteImage> glyphs_;
    std::optional<testfonts::FontSwap> fonts_;
};

TEST_F(Wrapping, WordsFillLinesNarrowerThanTheWidthUpToTheCarriageReturn) {
    // "AAA " is 36 pixels; two words make 72, three 108.
    EXPECT_EQ(Lines("AAA BBB CCC DDD EEE\r\nnext line", 90),
              (std::vector<std::string>{"AAA BBB ", "CCC DDD ", "EEE"}));
    // Exactly the width is too wide: the width must stay below it.
    EXPECT_EQ(Lines("AAA BBB", 63), (std::vector<std::string>{"AAA ", "BBB"}));
    EXPECT_EQ(Lines("The *Bombers* won", 1000), (std::vector<std::string>{"The \"Bombers\" won"}));
    EXPECT_TRUE(Lines("", 100).empty());
    EXPECT_TRUE(Lines("\r\nA", 100).empty());
    // The end of the block ends the text as a CR does.
    EXPECT_EQ(Lines("AAA", 100), (std::vector<std::string>{"AAA"}));
}

TEST_F(Wrapping, LongWordsAndLinesAreCutAtTheirLimits) {
    const std::string word(200, 'W');
    const std::vector<std::string> lines = Lines((word + " X").c_str(), 300);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(63, 'W'));  // the blank falls past the word's 63 characters
    EXPECT_EQ(lines[1], "X");
    // A line of 400 one-letter words on a wide line keeps 255 characters.
    std::string many;
    for (int i = 0; i < 400; ++i) many += "A ";
    const std::vector<std::string> wide = Lines(many.c_str(), 1 << 30);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].size(), 255u);
}

class Descriptions : public testenv::HostFolderTest {
protected:
    void SetUp() override {
        HostFolderTest::SetUp();
        std::filesystem::create_directories(root_ + "eng_text");
    }
    void TearDown() override {
        free_team_descriptions();
        HostFolderTest::TearDown();
    }
    void Write(const std::string& text) { ioenv::WriteFile(root_ + "eng_text/teamdesc.txt", {text.begin(), text.end()}); }
};

TEST_F(Descriptions, EachTeamFindsItsLineAndAShortFileEndsInNone) {
    std::string text;
    for (int t = 0; t < 29; ++t) text += "Club " + std::to_string(t) + " plays\r\n";
    Write(text);
    load_team_descriptions();
    ASSERT_NE(team_descriptions, nullptr);
    EXPECT_EQ(std::string(team_description_line(0)).substr(0, 13), "Club 0 plays\r");
    EXPECT_EQ(std::string(team_description_line(28)).substr(0, 14), "Club 28 plays\r");
    EXPECT_EQ(team_description_line(29), nullptr);  // one line short: no description
    EXPECT_EQ(team_description_line(127), nullptr);

    // A second load keeps the block it has.
    char* first = team_descriptions;
    load_team_descriptions();
    EXPECT_EQ(team_descriptions, first);
    free_team_descriptions();
    EXPECT_EQ(team_descriptions, nullptr);

    // No line ending at all: the first line ends with the block.
    Write("Only one club");
    load_team_descriptions();
    EXPECT_STREQ(team_description_line(0), "Only one club");
    EXPECT_EQ(team_description_line(1), nullptr);
}

TEST_F(Descriptions, AMissingFileEndsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(load_team_descriptions(), ::testing::ExitedWithCode(255), "Couldn't open teamdesc.txt");
}

}  // namespace
