// The calendar's choices: the majority rule and the setting of a range, the
// slot ranges of a month, and the limits of the month and all-star buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/options.h"
#include "frontend/calendar.h"
#include "league/season.h"
#include "tests/support/league_env.h"

namespace {

// Adds nothing to the league fixture. The tests write the season record, the options and the shown
// month directly, then call the calendar's functions on them.
class Calendar : public testenv::LeagueTest {};

TEST_F(Calendar, TheMajorityDecidesAndFinishedGamesKeepTheirFlags) {
    struct Case {
        const char* what;
        std::vector<uint8_t> flags;
        int state;                    // majority_state
        std::vector<uint8_t> after;   // after set_choices with it
    };
    // For open games 0 means play and 1 simulate, while 2 and 3 belong to finished games and are
    // not counted. The state is the side that holds at least half, with a tie going to 1, and
    // set_choices writes the opposite: two of four simulated gives 1, so all four become 0. With
    // no open game the state is -1 and nothing changes.
    const Case cases[] = {
        {"half and half flips to play", {0, 1, 0, 1}, 1, {0, 0, 0, 0}},
        {"more to play: all simulate", {0, 0, 1}, 0, {1, 1, 1}},
        {"more to simulate: all play", {1, 1, 0}, 1, {0, 0, 0}},
        {"played and simulated games keep 2 and 3", {2, 0, 3, 0}, 0, {2, 1, 3, 1}},
        {"nothing open", {2, 3, 2}, -1, {2, 3, 2}},
    };
    for (const Case& c : cases) {
        std::memset(season_record.game_choice_flags, 0, sizeof season_record.game_choice_flags);
        // The range starts at slot 5, not 0, so that slot 4 can show whether anything is written
        // below it. The end is exclusive: three flags make the range 5 to 8.
        std::memcpy(season_record.game_choice_flags + 5, c.flags.data(), c.flags.size());
        const int to = 5 + static_cast<int>(c.flags.size());
        EXPECT_EQ(majority_state(5, to), c.state) << c.what;
        set_choices(5, to, c.state, 0);
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(season_record.game_choice_flags[5 + i], c.after[i]) << c.what << " slot " << i;
        EXPECT_EQ(season_record.game_choice_flags[4], 0) << c.what << ": outside the range";
    }
}

TEST_F(Calendar, TheAllStarBytesFollowInJulyAndForTheSeasonOf162Games) {
    struct Case {
        const char* what;
        int code, month, whole;
        uint8_t derby_before, derby_after;
    };
    // The derby byte changes only with season code 4, and then either in month 3 or when the whole
    // season is set. State 0 turns it to 1 just as it does for games, and a finished derby keeps
    // its 3.
    const Case cases[] = {
        {"July of 162 games", 4, 3, 0, 0, 1},
        {"the whole season", 4, 5, 1, 0, 1},
        {"another month", 4, 5, 0, 0, 0},
        {"52 games", 2, 3, 1, 0, 0},
        {"a finished derby", 4, 3, 0, 3, 3},
    };
    for (const Case& c : cases) {
        game_options.season_length = static_cast<uint8_t>(c.code);
        calendar_month = static_cast<uint8_t>(c.month);
        game_options.all_star_derby_choice = c.derby_before;
        set_choices(0, 1, 0, c.whole);
        EXPECT_EQ(game_options.all_star_derby_choice, c.derby_after) << c.what;
    }
}

TEST_F(Calendar, MonthRangesCoverTheRegularSeasonAndThePlayOffRound) {
    game_options.season_length = 2;  // 52 games
    int total = 0, from, to;
    // The end of each range is exclusive, so the seven lengths must add up to exactly the 52
    // games, with no slot counted twice or left out.
    for (int m = 0; m < 7; ++m) {
        month_slot_range(m, &from, &to);
        EXPECT_LE(from, to);
        total += to - from;
    }
    EXPECT_EQ(total, 52);
    EXPECT_EQ(month_first_slot(7), 52) << "the bound of the regular season";
    // The play-offs: from today's game to the end of the round.
    for (int t = 0; t < CLUB_COUNT; ++t) season_record.games_played[t] = 52;
    ASSERT_TRUE(regular_season_complete());
    season_record.current_day = 183;
    // With the regular season complete, month 6 stands for the play-off round: the five slots from
    // 52 up to 57, which is then also the bound of the whole season.
    month_slot_range(6, &from, &to);
    EXPECT_EQ(from, 52);
    EXPECT_EQ(to, 57);
    EXPECT_EQ(season_slot_bound(), 57);
}

TEST_F(Calendar, TheButtonsDoNothingPastTheirEnds) {
    calendar_month = 0;
    calendar_previous_month();
    EXPECT_EQ(calendar_month, 0);
    calendar_month = 6;
    calendar_next_month();
    EXPECT_EQ(calendar_month, 6);
    game_options.season_length = 4;
    // The derby closes at day 98 and the game at day 100. Each choice starts from a different
    // value, 0 and 1, and must still hold it after its button is pressed.
    season_record.current_day = 98;
    game_options.all_star_derby_choice = 0;
    toggle_all_star_derby_choice();
    EXPECT_EQ(game_options.all_star_derby_choice, 0) << "the derby mark stops at day 98";
    season_record.current_day = 100;
    game_options.all_star_game_choice = 1;
    toggle_all_star_game_choice();
    EXPECT_EQ(game_options.all_star_game_choice, 1) << "the game's at day 100";
}

}  // namespace
