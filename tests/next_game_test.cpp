// The road into a match from the menus: the all-star teams from the ballot,
// the pitch-type limit of pitching practice, and play_next_game for every
// kind of start, in the game's folder on the stepped clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "foundation/options.h"
#include "foundation/teams.h"
#include "frontend/ballot.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/season_slots.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"
#include "league/season_days.h"
#include "league/season_sim.h"
#include "match/match_driver.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/count.h"
#include "onfield/play_flow.h"
#include "tests/support/game_run.h"
#include "tests/support/league_env.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

// The ballot is filled after the base fixture has set up the league. Every list holds its own
// range of ids, so an expected roster entry can be worked out from the list and the candidate
// alone.
class AllStars : public testenv::LeagueTest {
protected:
    // A ballot whose lists hold players of the league: list k the ids 100k + 0..14.
    void SetUp() override {
        LeagueTest::SetUp();
        FillBallot();
    }
    // Also called between the cases of a loop, to undo what the previous case changed in the
    // ballot.
    static void FillBallot() {
        for (int k = 0; k < BALLOT_CATEGORIES; ++k)
            for (int c = 0; c < BALLOT_CANDIDATES; ++c)
                ballot_state.ballot_candidates[k][c] = static_cast<uint16_t>(k * 60 + c);
        // Pick p chooses from list p % 12. Picks 0 to 11 take candidate 0 and the later ones
        // candidate 1, so no player is picked twice to begin with.
        for (int p = 0; p < BALLOT_PICKS; ++p) ballot_state.ballot_picks[p] = p < 12 ? 0 : 1;
    }
};

TEST_F(AllStars, TheTeamIsTheBallotsPicksWithTheFirstNineInTheLineUp) {
    ballot_state.ballot_picks[3] = 4;
    build_all_star_team(ALL_STAR_TEAM_1);
    const uint16_t* roster = season_record.season_rosters[ALL_STAR_TEAM_1];
    const TeamLineup& lineup = season_record.season_lineups[ALL_STAR_TEAM_1];
    // Expects 184. The mask is needed because the first nine entries also carry LINEUP_MARK; entry
    // 15 below is compared whole, which shows that it has no mark.
    EXPECT_EQ(roster[3] & PLAYER_ID_MASK, 3 * 60 + 4);
    EXPECT_EQ(roster[15], 3 * 60 + 1);  // pick 15: list 3, second choice
    EXPECT_EQ(roster[24], 8 * 60 + 2) << "the pitchers' first two are picked: the third is the spare";
    // The slot value expected for each of the first nine roster entries: entry 0 gets 2, entry 4
    // gets 0, and the pitcher in entry 8 gets 1.
    static constexpr uint8_t fielding[9] = {2, 3, 4, 5, 0, 6, 7, 8, 1};
    for (int e = 0; e < 9; ++e) {
        EXPECT_EQ(lineup.id[e], roster[e] & PLAYER_ID_MASK) << e;
        EXPECT_EQ(lineup.slot[e], fielding[e]) << e;
        EXPECT_TRUE(roster[e] & LINEUP_MARK) << e;
    }
    for (int s = 9; s < 25; ++s) EXPECT_FALSE(roster[s] & LINEUP_MARK) << s;
    EXPECT_EQ(lineup.id[9], NO_PLAYER);

    // Pick 20 is list 8's second pick, since 20 % 12 is 8. With candidates 0 and 5 taken, the
    // first one free is 1, so the spare becomes player 481.
    ballot_state.ballot_picks[20] = 5;  // the second pitcher pick elsewhere: candidate 1 is the spare
    build_all_star_team(ALL_STAR_TEAM_1 + 1);
    EXPECT_EQ(season_record.season_rosters[ALL_STAR_TEAM_1 + 1][24], 8 * 60 + 1);
}

// Saved ballots are outside input: a pick past the list or naming nobody takes
// the first player of its list not yet used, and no one plays twice.
TEST_F(AllStars, ABadPickTakesTheFirstUnusedPlayerOfItsList) {
    // pick is also the roster entry that is checked. Entry 24 is the spare, which is filled from
    // list 8 and not by a pick of its own.
    struct Case {
        const char* what;
        int pick;
        uint8_t value;
        int empty_candidate;  // -1 none
        uint16_t expected;
    };
    // Good picks keep their players even when they come later. With candidate 0 of list 5 empty,
    // pick 5 does not get candidate 1, which is pick 17's, but candidate 2: player 302.
    const Case cases[] = {
        {"a pick of 15", 2, 15, -1, 2 * 60 + 0},  // 1 is pick 14's
        {"a pick of 255", 12, 255, -1, 0 * 60 + 1},  // 0 is pick 0's
        {"a pick naming an empty entry", 5, 0, 0, 5 * 60 + 2},
        {"the spare's entry empty", 24, 0, -1, 8 * 60 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillBallot();
        if (c.pick < BALLOT_PICKS) ballot_state.ballot_picks[c.pick] = c.value;
        if (c.empty_candidate >= 0) ballot_state.ballot_candidates[c.pick % 12][c.empty_candidate] = NO_PLAYER;
        // The spare comes from list 8, while 24 % 12 would give list 0, so its case is set up
        // apart. Candidates 0 and 1 are picked and 2 is now empty, which leaves 3: player 483.
        if (c.pick == 24) ballot_state.ballot_candidates[8][2] = NO_PLAYER;
        build_all_star_team(ALL_STAR_TEAM_1);
        const uint16_t* roster = season_record.season_rosters[ALL_STAR_TEAM_1];
        EXPECT_EQ(roster[std::min(c.pick, 24)] & PLAYER_ID_MASK, c.expected);
        // The ids go in without their line-up marks; otherwise a player listed once with the mark
        // and once without would count as two.
        std::set<uint16_t> ids;
        for (int s = 0; s < 25; ++s) {
            EXPECT_NE(roster[s], NO_PLAYER) << s;
            ids.insert(roster[s] & PLAYER_ID_MASK);
        }
        EXPECT_EQ(ids.size(), 25u) << "nobody twice";
    }
}

TEST_F(AllStars, TheUsersLeagueIsTeamOneAndTheFirstLeagueIsAlwaysAtHome) {
    struct Case {
        uint8_t club, team1, team2, visiting;
    };
    // Team 29 visits in every case: as side 1 when the user has 28, as side 0 when the user has
    // 29. Club 28 is the all-star team itself and stays 28, although 14 and 20 lead to 29.
    for (const Case c : {Case{5, 28, 29, 1}, Case{28, 28, 29, 1}, Case{20, 29, 28, 0}, Case{14, 29, 28, 0}}) {
        game_options.team1 = c.club;
        enter_all_star_game();
        EXPECT_EQ(game_options.team1, c.team1) << int(c.club);
        EXPECT_EQ(game_options.team2, c.team2) << int(c.club);
        EXPECT_EQ(visiting_side, c.visiting) << int(c.club);
    }
}

TEST(PracticePitches, AtMostFourAreOnAndAnyGoesOff) {
    std::memset(game_options.practice_pitch_set, 0, 8);
    auto press = [](int i) {
        // toggle_practice_pitch works on the flag that menu_value points to, so the pointer has to
        // be set before each press.
        menu_value = &game_options.practice_pitch_set[i];
        toggle_practice_pitch();
    };
    for (int i = 0; i < 5; ++i) press(i);
    const uint8_t four_on[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(game_options.practice_pitch_set, four_on, 8)) << "the fifth stays off";
    // Switching pitch 2 off leaves three on, which makes room for pitch 6. Without this press the
    // limit of four would refuse it.
    press(2);
    press(6);
    const uint8_t swapped[8] = {1, 1, 0, 1, 0, 0, 1, 0};
    EXPECT_EQ(0, std::memcmp(game_options.practice_pitch_set, swapped, 8));
    // Leaves no pointer into the pitch flags behind for the tests that follow.
    menu_value = nullptr;
}

// What the match saw at its first frame.
struct FirstFrame {
    // Stays false when play_next_game returns without a match frame; the other fields then mean
    // nothing.
    bool seen = false;
    uint8_t team1 = 0, team2 = 0, park = 0, visiting = 0, mode = 0, program = 0;
};

// Runs play_next_game with menu_choice = mode; the pad leaves the match at
// frame `leave_at` (0: never), or ends every half after a few frames with a
// run for the side batting first, so that the match is decided.
FirstFrame run_next_game(uint8_t mode, uint32_t leave_at) {
    FirstFrame first;
    uint32_t frames = 0, half_frames = 0;
    scriptpad::Driver driver(scriptpad::Script{});
    driver.on_poll = [&](uint32_t poll) -> uint32_t {
        // Polls without a match clock are not counted as frames. Once the match is being left, the
        // button is down on odd polls only, so that it is let go between presses.
        if (!matchrun::ClockAtPoll()) return leave_at && frames > leave_at && poll % 2 ? scriptpad::BIT_LEAVE : 0u;
        if (frames++ == 0) {
            // Copied at the first counted frame, because play_next_game may change the clubs back
            // before it returns.
            first = FirstFrame{true,        game_options.team1, game_options.team2,         uint8_t(game_options.park_team),
                               visiting_side, game_mode,         program_state};
        }
        // frames has already been raised for this poll, so a leave_at of 5 presses the button from
        // the sixth frame on.
        if (leave_at) return frames > leave_at ? scriptpad::BIT_LEAVE : 0u;
        // Frames count only while a half is under way and half_inning is 0 or 1. After the fourth,
        // half_inning_over blocks this branch until the game clears it, so one half cannot be
        // given two runs.
        if (!half_inning_over && half_inning <= 1 && ++half_frames >= 4) {
            if (half_inning == 0) team_game_records[batting_side & 1].runs_by_inning[inning_slot()] += 1;
            outs = 3;
            half_inning_over = 1;
            half_frames = 0;
        }
        return 0u;
    };
    // on_poll holds references to this function's locals, so the driver is attached just for the
    // call and detached before they go out of scope.
    driver.Attach();
    menu_choice = mode;
    play_next_game();
    driver.Detach();
    return first;
}

void new_season(uint8_t length, uint8_t club) {
    game_options.season_length = length;
    game_options.team1 = club;
    // 0 leaves the all-star game and the derby still to be played. The cases set 1 to have one
    // skipped or simulated, and expect 2 after a played all-star game and 3 after a skipped derby.
    game_options.all_star_game_choice = 0;
    game_options.all_star_derby_choice = 0;
    Init_Stats_For_Season();
    setup_new_season();
}

// The sum over all clubs. It is compared before and after a run, where an equal sum shows that no
// result was posted.
int games_played() {
    int n = 0;
    for (uint8_t g : season_record.games_played) n += g;
    return n;
}

// The blocks run in order on shared globals, and several go on from the season, day or clubs that
// the one before left. Moving or removing a block can change what a later one starts from.
TEST(PlayNextGame, EveryKindOfStart) {
    const int result = gamerun::WithGame(testenv::BinaryDir() + "/game", [] {
        {
            SCOPED_TRACE("day 97 with the derby: its set-up opens, no match, no day passes");
            new_season(4, 5);
            // Puts the season straight on the day under test, without simulating the days before
            // it.
            season_record.current_day = 97;
            const FirstFrame f = run_next_game(GM_SEASON, 1);
            EXPECT_FALSE(f.seen);
            EXPECT_EQ(season_record.current_day, 97);
            EXPECT_EQ(next_action, nullptr);
        }
        {
            SCOPED_TRACE("day 97 with the derby skipped: days 97 and 98 pass");
            season_record.current_day = 97;
            game_options.all_star_derby_choice = 1;
            const FirstFrame f = run_next_game(GM_SEASON, 1);
            EXPECT_FALSE(f.seen);
            EXPECT_EQ(season_record.current_day, 99);
            EXPECT_EQ(game_options.all_star_derby_choice, 3);
        }
        {
            SCOPED_TRACE("day 99, the all-star game abandoned: the club back, nothing posted");
            new_season(4, 20);
            season_record.current_day = 99;
            // Spoils an entry first, so that the comparison with the built-in rosters after the
            // run can't pass merely because nothing had touched them.
            season_record.season_rosters[ALL_STAR_TEAM_1][0] = 0;
            const int played = games_played();
            const FirstFrame f = run_next_game(GM_SEASON, 20);
            ASSERT_TRUE(f.seen);
            EXPECT_EQ(f.team1, ALL_STAR_TEAM_1 + 1);
            EXPECT_EQ(f.team2, ALL_STAR_TEAM_1);
            EXPECT_EQ(f.visiting, 0);
            EXPECT_EQ(f.park, 12);
            EXPECT_EQ(match_abandoned, 1u);
            EXPECT_EQ(game_options.team1, 20);
            EXPECT_EQ(game_options.all_star_game_choice, 0);
            EXPECT_EQ(season_record.current_day, 99);
            EXPECT_EQ(games_played(), played);
            // 50 bytes are the 25 two-byte entries of one roster.
            EXPECT_EQ(0, std::memcmp(season_record.season_rosters[ALL_STAR_TEAM_1], all_star_rosters[0], 50))
                << "the built-in all-star rosters are back";
        }
        {
            SCOPED_TRACE("day 99, the all-star game played: the day passes, the rosters come back");
            // Same season and club 20 as above: the abandoned game left the day at 99 and the
            // choice at 0, so it is still to be played. With leave_at 0 the forced halves bring it
            // to its end.
            season_record.current_day = 99;
            const FirstFrame f = run_next_game(GM_SEASON, 0);
            ASSERT_TRUE(f.seen);
            EXPECT_EQ(f.team1, ALL_STAR_TEAM_1 + 1);
            EXPECT_EQ(match_abandoned, 0u);
            EXPECT_EQ(game_options.team1, 20);
            EXPECT_EQ(game_options.all_star_game_choice, 2);
            EXPECT_GT(season_record.current_day, 99);
            EXPECT_EQ(0, std::memcmp(season_record.season_rosters[ALL_STAR_TEAM_1 + 1], all_star_rosters[1], 50));
            EXPECT_EQ(next_action, return_to_season_menu);
        }
        {
            SCOPED_TRACE("day 99 with the all-star game simulated: the user's own game");
            new_season(4, 20);
            season_record.current_day = 99;
            game_options.all_star_game_choice = 1;
            // Puts the club's regular opponent into team2, which is read before the run so that
            // there is something to compare the match with.
            set_next_opponent();
            const uint8_t opponent = game_options.team2;
            const FirstFrame f = run_next_game(GM_SEASON, 5);
            ASSERT_TRUE(f.seen);
            EXPECT_EQ(f.team1, 20);
            EXPECT_EQ(f.team2, opponent);
        }
        {
            SCOPED_TRACE("a season game played: its slot flagged, the season on to the next");
            new_season(1, 3);
            simulate_until_human_game("pix\\qkmow.pcx");
            // Read before the match, since afterwards next_game_slot gives a later slot and the
            // flag to check would be out of reach.
            const uint8_t slot = next_game_slot(3);
            const FirstFrame f = run_next_game(GM_SEASON, 0);
            ASSERT_TRUE(f.seen);
            EXPECT_EQ(f.mode, GM_SEASON);
            EXPECT_EQ(season_record.game_choice_flags[slot], 2);
            EXPECT_EQ(season_record.games_played[3], 1);
            EXPECT_EQ(season_unsaved, 1u);
            EXPECT_GT(next_game_slot(3), slot);
        }
        {
            SCOPED_TRACE("mode 10: settled by the simulation, the mode back to 1");
            // Goes on with the season of the block above, which is why club 3 is expected to have
            // two games played, not one.
            const uint8_t slot = next_game_slot(3);
            const FirstFrame f = run_next_game(GM_SIMULATED, 0);
            EXPECT_FALSE(f.seen) << "no frame is drawn";
            EXPECT_EQ(game_mode, GM_SEASON);
            EXPECT_EQ(season_record.game_choice_flags[slot], 2);
            EXPECT_EQ(season_record.games_played[3], 2);
        }
        {
            SCOPED_TRACE("an exhibition with player one's club visiting: the clubs swapped back");
            game_options.team1 = 7;  // as the controller-sides screen leaves them
            game_options.team2 = 3;
            visiting_side = 0;
            load_match_rosters();
            // Changed after the rosters were loaded, so finding the club's first default player
            // there afterwards means the run put the defaults back.
            season_record.season_rosters[7][0] = 99;
            const FirstFrame f = run_next_game(GM_EXHIBITION, 5);
            ASSERT_TRUE(f.seen);
            EXPECT_EQ(f.team1, 7);
            EXPECT_EQ(f.mode, GM_EXHIBITION);
            EXPECT_EQ(game_options.team1, 3);
            EXPECT_EQ(game_options.team2, 7);
            EXPECT_EQ(season_record.season_rosters[7][0] & PLAYER_ID_MASK, 7 * CLUB_PLAYERS) << "the default rosters";
        }
        {
            SCOPED_TRACE("with player one at home nothing is swapped");
            // The clubs are still 3 and 7 from the swap above. Now side 1 visits, so the same two
            // numbers must come out in the same order.
            visiting_side = 1;
            program_state = PS_LINEUP;  // as the pre-match book leaves it
            run_next_game(GM_EXHIBITION, 5);
            EXPECT_EQ(game_options.team1, 3);
            EXPECT_EQ(game_options.team2, 7);
        }
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
