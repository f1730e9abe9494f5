// The season's days: one game a club a day, the user's own games left to him, the end
// of the regular season, the all-star break, and whole seasons to a champion, the same
// every run, with real baseball's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "league/record_book.h"
#include "league/season.h"
#include "league/season_days.h"
#include "league/season_sim.h"
#include "onfield/random.h"
#include "tests/support/test_env.h"
#include "tools/scriptpad/scriptpad.h"
#include "tools/seasonsim/seasonsim.h"

namespace {

class SeasonDays : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(seasonsim::start(testenv::BinaryDir() + "/game/")); }
    void TearDown() override { seasonsim::stop(); }
    void new_season(int code, int human) {
        rng_seed = 1997;
        seasonsim::new_season(code, human);
    }
    int total_played() const {
        int n = 0;
        for (uint8_t g : season_record.games_played) n += g;
        return n;
    }
};

// Clubs play on their own days; catching up three rounds takes a call for each game,
// since no club plays twice in one call.
TEST_F(SeasonDays, AnOverdueGameIsPlayedOnePerDay) {
    new_season(1, 0);
    season_record.current_day = 30;
    int due[CLUB_COUNT] = {};
    for (int t = 0; t < CLUB_COUNT; ++t)
        for (int s = 0; s < season_length(); ++s) due[t] += schedule_day_entry(t)[s].day <= 30;
    uint8_t before[CLUB_COUNT];
    for (int call = 0; call < 6; ++call) {
        std::copy(std::begin(season_record.games_played), std::end(season_record.games_played), before);
        simulate_unplayed_games();
        for (int t = 0; t < CLUB_COUNT; ++t) EXPECT_LE(season_record.games_played[t], before[t] + 1) << t;
    }
    for (int t = 0; t < CLUB_COUNT; ++t) EXPECT_EQ(season_record.games_played[t], due[t]) << t;
    EXPECT_EQ(game_options.team1, 0);  // the borrowed options are put back
}

TEST_F(SeasonDays, TheUsersOwnGameIsNeverSimulated) {
    new_season(1, 4);
    season_record.game_choice_flags[0] = 0;  // the user plays his first game
    const int opponent = schedule_day_entry(4)[0].opponent & 0x7F;
    simulate_until_human_game("pix\\qkmow.pcx");
    EXPECT_EQ(season_record.current_day, schedule_day_entry(4)[0].day);
    simulate_day(1, "pix\\qkmow.pcx", 1);
    EXPECT_EQ(season_record.season_results[4][0], NOT_PLAYED);
    EXPECT_EQ(season_record.season_results[opponent][schedule_index_of_day(opponent, 0)], NOT_PLAYED);
    EXPECT_EQ(season_record.games_played[4], 0);
    EXPECT_GT(total_played(), 20);
}

TEST_F(SeasonDays, TheLeadersAreRebuiltOnceAndTheCalendarJumpsToTheFirstPlayOffDay) {
    new_season(1, 0);
    while (!regular_season_complete()) {
        const uint8_t before = season_record.current_day;
        simulate_day(1, "pix\\simulatn.pcx", 0);
        if (regular_season_complete()) {
            EXPECT_EQ(season_record.current_day, 183);
            EXPECT_LT(before, 183);
        }
    }
    // A later step never rebuilds them: a mark in a slot stays.
    record_book.leaders[0] = 5;
    simulate_day(1, "pix\\simulatn.pcx", 0);
    simulate_day(1, "pix\\simulatn.pcx", 0);
    EXPECT_EQ(record_book.leaders[0], 5);
    EXPECT_GT(season_record.current_day, 183);
}

TEST_F(SeasonDays, TheAllStarBreakPlaysNothing) {
    new_season(4, 0);
    season_record.current_day = 97;
    for (int day = 97; day <= 99; ++day) {
        const int played = total_played();
        simulate_unplayed_games();
        EXPECT_EQ(total_played(), played) << day;
        ++season_record.current_day;
    }
    EXPECT_EQ(game_options.all_star_derby_choice, 3);
    EXPECT_EQ(game_options.all_star_game_choice, 3);
}

TEST_F(SeasonDays, WholeSeasonsEndWithAChampionTheSameEveryRun) {
    for (int code : {1, 2}) {
        SCOPED_TRACE(code);
        std::string first;
        for (int run = 0; run < 2; ++run) {
            new_season(code, 7);
            seasonsim::play_season();
            EXPECT_NE(season_record.playoff_bracket.final_winner, NO_TEAM);
            EXPECT_EQ(season_record.playoff_bracket.season_over, 1);
            const std::string report = seasonsim::report();
            if (run == 0) first = report;
            else EXPECT_EQ(report, first);
        }
        // A second season in a row starts afresh and ends too.
        seasonsim::new_season(code, 7);
        EXPECT_EQ(total_played(), 0);
        seasonsim::play_season();
        EXPECT_NE(season_record.playoff_bracket.final_winner, NO_TEAM);
    }
}

// A press of player one's button stops the loop at its next look, though the
// simulated games' own polls see it newly pressed first; a button held since
// before the loop does not stop it. The season goes on at the next call.
TEST_F(SeasonDays, ANewlyPressedButtonStopsTheLoop) {
    struct Case {
        bool held_from_the_start;
        bool stops;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        new_season(1, 0);
        Pad pad{};
        pad.magic = GPAD_MAGIC;
        if (c.held_from_the_start) pad.current = scriptpad::BIT_PITCH;
        const ControllerPort saved = controller_ports[0];
        controller_ports[0] = ControllerPort{nullptr, &pad, 0, 1};
        player_one_pad = &pad;
        scriptpad::Script script;
        // Held for 1,000 polls (a few days of games, each polling) from the 21st, or all along.
        const uint32_t from = c.held_from_the_start ? 0 : 20, to = c.held_from_the_start ? 100000 : 1020;
        for (uint32_t p = from; p < to; ++p) script.presses.push_back({p, scriptpad::BIT_PITCH});
        scriptpad::Driver driver(script);
        driver.Attach();
        simulate_season(0);
        const uint32_t polls = driver.polls();
        driver.Detach();
        controller_ports[0] = saved;
        player_one_pad = nullptr;
        if (c.stops) {
            EXPECT_EQ(season_record.playoff_bracket.final_winner, NO_TEAM);
            EXPECT_GT(polls, 20u);
            EXPECT_LT(polls, 1020u) << "stopped at a look while the button was held";
            seasonsim::play_season();
        }
        EXPECT_NE(season_record.playoff_bracket.final_winner, NO_TEAM) << c.held_from_the_start;
    }
}

TEST_F(SeasonDays, AFullSeasonHasRealBaseballsFigures) {
    new_season(3, 0);
    seasonsim::play_season();
    const seasonsim::Figures f = seasonsim::figures();
    EXPECT_GE(f.runs, 4.5);
    EXPECT_LE(f.runs, 5.0);
    EXPECT_GE(f.average, 0.250);
    EXPECT_LE(f.average, 0.270);
    EXPECT_GE(f.home_runs, 0.85);
    EXPECT_LE(f.home_runs, 1.15);
}

}  // namespace
