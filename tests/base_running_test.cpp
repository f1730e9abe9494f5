// Who is on base: the runner slots' actors by base code, done runners, the derby and
// the practices, and the batter after a catch on the fly.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "league/match_stats.h"
#include "onfield/actors.h"
#include "onfield/base_running.h"
#include "tests/support/actor_fixture.h"

namespace {

class BaseRunning : public testenv::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        game_mode = GM_SEASON;
        play_record.caught_fly = 0;
        play_record.batter = 7;
    }
    Actor* runner(int slot, uint16_t player, uint8_t base_code, uint16_t action = 80) {
        Actor* a = add_actor(ROLE_RUNNER, action, nullptr);
        a->motion->player_id = player;
        a->motion->base_code = base_code;
        runner_slots[slot] = a;
        return a;
    }
};

TEST_F(BaseRunning, ARunnerIsOnHisBaseCodeUntilHeIsDone) {
    Actor* first = runner(0, 1, 2);
    runner(1, 2, 5, 79);  // running from second
    Actor* found = nullptr;
    EXPECT_EQ(runner_on_base(2, &found), 1);
    EXPECT_EQ(found, first);
    EXPECT_EQ(runner_on_base(5, nullptr), 1);
    EXPECT_EQ(runner_on_base(4, nullptr), 0);
    for (uint16_t done : {RUNNER_WALKING_OFF, RUNNER_OFF_FIELD, RUNNER_OUT_SLIDING, RUNNER_OUT_STOPPING,
                          RUNNER_OUT_ON_SLIDE}) {
        first->motion->action = done;
        EXPECT_EQ(runner_is_done(first), 1) << done;
        EXPECT_EQ(runner_on_base(2, nullptr), 0) << done;
    }
    first->motion->action = 112;  // stopped between bases
    EXPECT_EQ(runner_on_base(2, nullptr), 1);
    for (uint8_t mode : {GM_DERBY, GM_BATTING_PRACTICE, GM_PITCHING_PRACTICE, GM_FIELDING_PRACTICE}) {
        game_mode = mode;
        EXPECT_EQ(runner_on_base(2, nullptr), 0) << int(mode);
        EXPECT_EQ(count_runners_on(), 0) << int(mode);
    }
}

TEST_F(BaseRunning, RunnersOnCountsFirstToThirdAndNotTheBatterCaughtOnTheFly) {
    runner(0, 7, 3);   // the batter-runner, past first
    runner(1, 2, 4);
    runner(2, 3, 8, 66);  // scored, walking off
    runner(3, 4, 7);
    EXPECT_EQ(count_runners_on(), 3);
    play_record.caught_fly = 1;
    EXPECT_EQ(count_runners_on(), 2);
    play_record.batter = 7 | LINEUP_MARK;  // ids compare on their low bits
    EXPECT_EQ(count_runners_on(), 2);
}

}  // namespace
