// The all-star derby of day 97: eight hitters by home runs, the user's best first.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "frontend/next_game.h"
#include "tests/support/league_env.h"

namespace {

class AllStarDerby : public testenv::StatsTest {};

TEST_F(AllStarDerby, EightHittersByHomeRunsTheUsersBestFirst) {
    game_options.team1 = 3;
    // Home runs 40 down to 31 for hitters of clubs 5..14, and 12 for the user's club's second player.
    const uint16_t own = player_at(3, POS_1B);
    bat(own).home_runs = 12;
    uint16_t top[10];
    for (int k = 0; k < 10; ++k) {
        top[k] = player_at(5 + k, POS_CF);
        bat(top[k]).home_runs = static_cast<uint8_t>(40 - k);
    }
    derby_setup(1);
    EXPECT_EQ(derby_players, 8);
    EXPECT_EQ(derby_rounds, 2);
    EXPECT_EQ(derby_innings, 1);
    EXPECT_EQ(derby_outs, 5);
    EXPECT_EQ(derby_hitters[0][0], own) << "the user's club's leader first";
    EXPECT_EQ(human_hitter[0], 1);
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(derby_hitters[0][k], top[k - 1]) << k;
        EXPECT_EQ(human_hitter[k], 0) << k;
    }
    EXPECT_EQ(round_counts[0], 8);
}

}  // namespace
