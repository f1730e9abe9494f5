// The simulation step's whole ticks, the ground distance the cameras and
// fielders use, and game_frame's input in a running match.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "onfield/actors.h"
#include "onfield/interception.h"
#include "tests/support/game_run.h"
#include "tests/support/test_env.h"
#include "tools/scriptpad/scriptpad.h"

TEST(GameFrame, WholeTicksAddThePreviousFraction) {
    struct Case {
        PhysicsStep step;
        int16_t ticks;
    };
    const Case cases[] = {
        {{1, 0, 1, 0}, 1},   {{2, 128, 1, 0}, 2},  {{2, 128, 2, 128}, 3}, {{2, 200, 1, 55}, 2},
        {{2, 200, 1, 56}, 3}, {{7, 0, 7, 0}, 7},   {{6, 255, 6, 255}, 7},
    };
    for (const Case& c : cases) {
        physics_step = c.step;
        EXPECT_EQ(frame_ticks(), c.ticks) << c.step.ticks << "+" << c.step.fraction << "/256, previous "
                                          << c.step.prev_fraction;
    }
    reset_sim_steps();
    EXPECT_EQ(physics_step.ticks, 1);
    EXPECT_EQ(physics_step.fraction, 0);
    EXPECT_EQ(physics_step.prev_ticks, 1);
    EXPECT_EQ(physics_step.prev_fraction, 0);
}

TEST(GameFrame, GroundDistance) {
    EXPECT_EQ(distance_2d(3, 4), 5);
    EXPECT_EQ(distance_2d(5, 5), 7);
    EXPECT_EQ(distance_2d(-3, 4), 5);
    EXPECT_EQ(distance_2d(-32768, -32768), 46340);  // the sum is computed unsigned
    EXPECT_EQ(distance_2d(32767, 0), 32767);
}

TEST(GameFrame, TheStepFollowsTheFrameTime) {
    struct Case {
        int32_t elapsed;
        int16_t ticks;
        uint16_t fraction;
    };
    const Case cases[] = {
        {0, 1, 0},   {33, 1, 0},  {34, 1, 0},    {35, 1, 7},   {68, 2, 0},     {100, 2, 240},
        {237, 6, 248}, {238, 7, 0}, {1000, 7, 0}, {40000, 7, 0}, {-5, 1, 0},
    };
    tape_state = TAPE_NONE;
    for (const Case& c : cases) {
        physics_step = {3, 40, 0, 0};
        set_sim_step(c.elapsed);
        EXPECT_EQ(physics_step.ticks, c.ticks) << c.elapsed << " ms";
        EXPECT_EQ(physics_step.fraction, c.fraction) << c.elapsed << " ms";
        EXPECT_EQ(physics_step.prev_ticks, 3);  // the step before is kept
        EXPECT_EQ(physics_step.prev_fraction, 40);
    }
    // A tape gives the step of every frame: only the previous step moves on.
    tape_state = TAPE_PLAYING;
    physics_step = {2, 9, 1, 0};
    set_sim_step(200);
    EXPECT_EQ(physics_step.ticks, 2);
    EXPECT_EQ(physics_step.fraction, 9);
    EXPECT_EQ(physics_step.prev_ticks, 2);
    EXPECT_EQ(physics_step.prev_fraction, 9);
    tape_state = TAPE_NONE;
    reset_sim_steps();
}

namespace {

// What the actor pass saw of player one's pad: the frame and the pressed bits.
struct Seen {
    uint32_t frame, pressed;
};
std::vector<Seen> seen;
uint32_t frames_polled;
ActorUpdate line_score_update;

void Probe(Actor* a) {
    seen.push_back({frames_polled - 1, player_one_pad ? player_one_pad->pressed : 0u});
    if (line_score_update) line_score_update(a);
}

}  // namespace

// In an exhibition with the game started in its folder, outside network
// games: a press at frame n's poll is what the actors of frame n read, and a
// press lasts that one frame.
TEST(GameFrame, InputPolledInAFrameReachesThatFramesActorPass) {
    constexpr uint32_t PRESS_AT = 30, LEAVE_AT = 40;
    seen.clear();
    frames_polled = 0;
    const int result = gamerun::WithGame(testenv::BinaryDir() + "/game", [] {
        matchrun::PrepareMatch(matchrun::MatchSettings{});
        scriptpad::Driver driver(scriptpad::Script{});
        driver.on_poll = [](uint32_t) -> uint32_t {
            if (!matchrun::ClockAtPoll()) return 0;
            const uint32_t frame = frames_polled++;
            if (frame == 0) {
                line_score_update = line_score_actor->update;
                line_score_actor->update = Probe;
            }
            return frame == PRESS_AT ? scriptpad::BIT_RIGHT : frame == LEAVE_AT ? scriptpad::BIT_LEAVE : 0u;
        };
        driver.Attach();
        start_3d_game(GM_EXHIBITION, NEW_GAME);
        driver.Detach();
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(frames_polled, LEAVE_AT + 1) << "the leave ends the match in its frame";
    ASSERT_GE(seen.size(), size_t{LEAVE_AT});
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.frame == PRESS_AT; }));
    for (const Seen& s : seen)
        EXPECT_EQ((s.pressed & scriptpad::BIT_RIGHT) != 0, s.frame == PRESS_AT) << "the actor pass of frame " << s.frame;
}
