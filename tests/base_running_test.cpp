// Who is on base: the runner slots' actors by base code, done runners, the derby and
// the practices, and the batter after a catch on the fly; the runners by base, the
// lead runner, settled runners, the plays on the runners at a base and base codes.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "league/match_stats.h"
#include "onfield/actors.h"
#include "onfield/base_running.h"
#include "onfield/events.h"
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
    Actor* runner(int slot, uint16_t player, uint8_t base_code, uint16_t action = 80, int16_t x = 0, int16_t z = 0) {
        Actor* a = add_actor(ROLE_RUNNER, action, nullptr);
        a->motion->player_id = player;
        a->motion->base_code = base_code;
        a->motion->x = x;
        a->motion->z = z;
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

TEST_F(BaseRunning, TheRunnersByBaseEachInTheSlotOfHisBase) {
    Actor* batter = runner(0, 7, 1, 79, 300, 0);      // on his way to first
    Actor* third = runner(1, 3, 6);                   // standing on third
    Actor* second = runner(2, 2, 5, 79, 700, 1080);  // running from second
    runner(3, 4, 8, 66);                              // home already, walking off
    RunnersByBase rb{};
    EXPECT_EQ(steal_candidates(&rb), 3);
    EXPECT_EQ(rb.count, 3);
    EXPECT_EQ(rb.slot[0], batter);
    EXPECT_EQ(rb.slot[1], nullptr);
    EXPECT_EQ(rb.slot[2], second);
    EXPECT_EQ(rb.slot[3], third);
    EXPECT_EQ(lead_runner_up_to(8), third);
    EXPECT_EQ(lead_runner_up_to(5), second);
    EXPECT_EQ(lead_runner_up_to(0), nullptr);

    // Two leaving first: the one farther up the path goes ahead, into the higher
    // slot; the out one not at all.
    reset_actors();
    Actor* a = runner(0, 1, 3, 79, 1080, 200);
    Actor* b = runner(1, 2, 3, 79, 1080, 600);
    Actor* out = runner(2, 3, 2);
    out->motion->out = 1;
    EXPECT_EQ(steal_candidates(&rb), 2);
    EXPECT_EQ(rb.slot[0], a);
    EXPECT_EQ(rb.slot[1], b);
    EXPECT_EQ(rb.slot[2], nullptr);
    EXPECT_EQ(rb.slot[3], nullptr);
}

TEST_F(BaseRunning, SettledRunnersAndTheWayLeftToTheNextBase) {
    Actor* first = runner(0, 1, 2);
    Actor* second = runner(1, 2, 4);
    EXPECT_EQ(runners_settled(1), 1);
    first->motion->off_base = 1;
    EXPECT_EQ(runners_settled(0), 1);
    EXPECT_EQ(runners_settled(1), 0) << "leading off his base";
    first->motion->off_base = 0;
    second->motion->action = 79;
    second->motion->base_code = 5;
    second->motion->x = 900;
    second->motion->z = 1080;
    EXPECT_EQ(runners_settled(0), 0);
    int32_t d = 0;
    EXPECT_EQ(runner_distance_to_base(second, &d), 1);
    EXPECT_EQ(d, 900) << "to third";
    EXPECT_EQ(runner_distance_to_base(first, &d), 0);
    EXPECT_EQ(d, 1080);
    EXPECT_EQ(runner_distance_to_base(nullptr, &d), 0);
    second->motion->out = 1;
    EXPECT_EQ(runners_settled(0), 1) << "an out runner no longer counts";
    game_mode = GM_DERBY;
    second->motion->out = 0;
    EXPECT_EQ(runners_settled(1), 1);

    for (uint8_t& f : runner_may_run) f = 0;
    reset_runner_flags();
    for (uint8_t f : runner_may_run) EXPECT_EQ(f, 1);
}

TEST_F(BaseRunning, PlaysOnTheRunnersAtABase) {
    Actor* batter = runner(0, 7, 1, 79, 300, 0);
    Actor* r1 = nullptr;
    Actor* r2 = batter;
    EXPECT_EQ(play_on_runners_at_base(1, &r1, &r2), 1) << "forced at first";
    EXPECT_EQ(r1, batter);
    EXPECT_EQ(r2, nullptr);

    reset_actors();
    Actor* in = runner(0, 2, 5, 79, 500, 1080);  // from second to third
    Actor* back = runner(1, 3, 6);               // leading off third
    back->motion->off_base = 1;
    EXPECT_EQ(play_on_runners_at_base(3, &r1, &r2), 2) << "tag plays: the one coming in, then the one going back";
    EXPECT_EQ(r1, in);
    EXPECT_EQ(r2, back);
    back->motion->off_base = 0;
    EXPECT_EQ(play_on_runners_at_base(3, &r1, &r2), 2);
    EXPECT_EQ(r2, nullptr) << "standing on his base";
    for (int base : {0, 5}) {
        EXPECT_EQ(play_on_runners_at_base(base, &r1, &r2), 0);
        EXPECT_EQ(r1, nullptr);
    }
    game_mode = GM_DERBY;
    EXPECT_EQ(play_on_runners_at_base(3, &r1, &r2), 0);
}

TEST_F(BaseRunning, ANewBaseCodeRunsAStealerOnAndIsAnnounced) {
    reset_event_lists();
    Actor* r = runner(0, 2, 2, 219);
    set_runner_base_code(r, 2);
    swap_event_lists();
    EXPECT_FALSE(event_is_set(28)) << "the same code changes nothing";
    set_runner_base_code(r, 3);
    EXPECT_EQ(r->motion->base_code, 3);
    EXPECT_EQ(r->motion->action, 79) << "the stealer runs";
    EXPECT_FALSE(event_is_set(28));
    swap_event_lists();
    EXPECT_TRUE(event_is_set(28)) << "next frame";
}

}  // namespace
