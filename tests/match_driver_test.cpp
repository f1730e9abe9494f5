// The match driver: when a match is decided, and the camera table of fielding practice.
#include <gtest/gtest.h>

#include <cstring>

#include "league/match_stats.h"
#include "match/match_driver.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"

namespace {

enum Lead { HOME_AHEAD, HOME_BEHIND, TIED };

void SetScore(int home_side, Lead lead) {
    std::memset(team_game_records, 0, sizeof team_game_records);
    team_game_records[home_side].runs_by_inning[0] = 2;
    team_game_records[home_side ^ 1].runs_by_inning[1] = 1;
    team_game_records[home_side ^ 1].runs_by_inning[9] = lead == HOME_AHEAD ? 0 : lead == TIED ? 1 : 2;
}

}  // namespace

TEST(MatchDriver, GameOverTest) {
    struct Case {
        uint8_t inning, half, outs;
        Lead lead;
        uint32_t decided;
    };
    const Case cases[] = {
        // Never before the third inning.
        {2, 0, 3, HOME_AHEAD, 0}, {2, 1, 2, HOME_AHEAD, 0}, {2, 1, 3, HOME_BEHIND, 0},
        // Top half: only once it is over with the home side ahead.
        {3, 0, 3, HOME_AHEAD, 1}, {3, 0, 2, HOME_AHEAD, 0}, {3, 0, 3, TIED, 0}, {3, 0, 3, HOME_BEHIND, 0},
        {4, 0, 3, HOME_AHEAD, 1}, {9, 0, 2, HOME_BEHIND, 0},
        // Bottom half: the home side ahead at any moment, the visitors ahead after three outs.
        {3, 1, 2, HOME_AHEAD, 1}, {4, 1, 0, HOME_AHEAD, 1}, {9, 1, 2, HOME_BEHIND, 0},
        {9, 1, 3, HOME_BEHIND, 1}, {9, 1, 3, TIED, 0}, {9, 1, 2, TIED, 0},
        {10, 1, 3, TIED, 0}, {10, 1, 3, HOME_BEHIND, 1}, {99, 0, 3, HOME_AHEAD, 1}, {99, 1, 3, TIED, 0},
    };
    for (uint8_t visitors : {0, 1}) {
        visiting_side = visitors;
        for (const Case& c : cases) {
            SetScore(visitors ^ 1, c.lead);
            inning = c.inning;
            half_inning = c.half;
            outs = c.outs;
            game_over = 0;
            EXPECT_EQ(game_over_test(), c.decided)
                << "visitors " << int(visitors) << " inning " << int(c.inning) << " half " << int(c.half) << " outs "
                << int(c.outs) << " lead " << c.lead;
            game_over = 1;  // already decided: the test says no more
            EXPECT_EQ(game_over_test(), 0u);
        }
    }
    game_over = 0;
    visiting_side = 0;
}

TEST(MatchDriver, TheChecksSplitOnAHomeRunOutOfThePark) {
    visiting_side = 1;  // side 0 at home
    SetScore(0, HOME_AHEAD);
    inning = 9;
    half_inning = 1;
    outs = 0;
    game_over = 0;
    reset_event_lists();
    EXPECT_EQ(game_over_check_b(), 1u);
    EXPECT_EQ(game_over_check_a(), 0u);
    post_event_next(90);
    swap_event_lists();
    EXPECT_EQ(game_over_check_b(), 0u);
    EXPECT_EQ(game_over_check_a(), 1u);
    reset_event_lists();
    visiting_side = 0;
}

TEST(MatchDriver, FieldingPracticeCameras) {
    // The view option's table looks on from behind home plate for the infield
    // and from shallow ground for the outfield; the other stands by the fielder.
    EXPECT_EQ(fielding_practice_cameras[0][0].fov, 45);
    EXPECT_EQ(fielding_practice_cameras[0][8].yaw, 15);
    EXPECT_EQ(fielding_practice_cameras[1][2].x, 1439);
    EXPECT_EQ(fielding_practice_cameras[1][2].yaw, 270);
    EXPECT_EQ(fielding_practice_cameras[1][6].x, 3810);
    for (const auto& table : fielding_practice_cameras)
        for (const CameraView& v : table) EXPECT_EQ(v.roll, 0);
}
