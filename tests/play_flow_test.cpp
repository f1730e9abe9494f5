// The play and half-inning flow on the field rig: its states and their marks,
// what a finished play means for the at-bat, the shows, and the speech it
// waits on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "match/commentary.h"
#include "match/game_frame.h"
#include "match/match_setup.h"
#include "match/match_driver.h"
#include "match/match_state.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "league/match_stats.h"
#include "onfield/base_running.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/play_flow.h"
#include "onfield/scripts.h"
#include "sysapi/sysapi_kernel_test.h"
#include "tests/support/field_rig.h"

namespace {

class PlayFlow : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        saved_tape_ = tape_state;
    }
    void TearDown() override {
        tape_state = saved_tape_;
        FieldRig::TearDown();
    }
    static bool Posted(GameEvent ev) {
        const GameEvent* next = game_events.list[(game_events.current & 1) ^ 1];
        for (int i = 0; i < game_events.count_next; ++i)
            if (next[i] == ev) return true;
        return false;
    }
    uint8_t saved_tape_ = TAPE_NONE;
};

TEST_F(PlayFlow, SpeechIsWaitedOnOnlyWhereNoPeerOrTapeMustKeepStep) {
    struct Case {
        uint8_t mode, tape;
        uint32_t waits;
    };
    const Case cases[] = {
        {GM_EXHIBITION, TAPE_NONE, 1}, {GM_SEASON, TAPE_NONE, 1},    {GM_NETWORK, TAPE_NONE, 0},
        {GM_EXHIBITION, TAPE_PLAYING, 0}, {GM_EXHIBITION, TAPE_ENDED, 1}, {GM_DERBY, TAPE_NONE, 1},
    };
    for (const Case& c : cases) {
        game_mode = c.mode;
        tape_state = c.tape;
        EXPECT_EQ(play_waits_for_speech(), c.waits) << int(c.mode) << " " << int(c.tape);
    }
}

TEST_F(PlayFlow, TheHalfBreakIsNinetyTicksOnlyWithTwoHumans) {
    program_state = PS_TWO_HUMANS;
    set_half_break_timer();
    EXPECT_EQ(play_state_timer, 90);
    for (uint8_t ps : {PS_HUMAN_BATS, PS_HUMAN_FIELDS}) {
        program_state = ps;
        set_half_break_timer();
        EXPECT_EQ(play_state_timer, 0);
    }
}

TEST_F(PlayFlow, TheFieldIsStillMovingWhileARunnerRunsOrTheStruckOutBatterWalks) {
    EXPECT_EQ(play_still_moving(), 0);
    Actor* r = PlaceRunner(0, 1);
    EXPECT_EQ(play_still_moving(), 0) << "standing on first";
    r->motion->base_code = 3;
    EXPECT_EQ(play_still_moving(), 1) << "running to second";
    r->motion->base_code = 8;
    EXPECT_EQ(play_still_moving(), 1) << "at home";
    r->motion->action = RUNNER_WALKING_OFF;
    EXPECT_EQ(play_still_moving(), 0) << "leaving the field";
    strikes = 3;
    for (uint16_t a : {198, 66, 164, 187}) {
        batter_actor->motion->action = a;
        EXPECT_EQ(play_still_moving(), 1) << a;
    }
    batter_actor->motion->action = 100;
    EXPECT_EQ(play_still_moving(), 0);
    strikes = 2;
    batter_actor->motion->action = 198;
    EXPECT_EQ(play_still_moving(), 0) << "no strikeout";
}

TEST_F(PlayFlow, TheRunsShowTurnsTheLineScoreOnAndCallsTheRun) {
    play_state = 23;
    commentary_clip_ring = CommentaryClipRing{};
    show_runs_scored();
    EXPECT_EQ(play_state, 6);
    EXPECT_EQ(play_state_timer, 60);
    EXPECT_TRUE(Posted(78));
}

TEST_F(PlayFlow, AFoulBuntOnStrikeThreeBringsTheNextBatterAnyOtherFoulKeepsHim) {
    game_mode = GM_EXHIBITION;
    predicted_landing = {-200, 0, 300};  // down in foul ground
    predicted_wall_or_rest = {-250, 0, 320};
    struct Case {
        uint8_t bunt, strikes, caught;
        int16_t state;
    };
    const Case cases[] = {{1, 3, 0, 9}, {1, 2, 0, 23}, {0, 2, 0, 23}, {0, 1, 1, 9}};
    for (const Case& c : cases) {
        reset_play_record();
        play_record.bunt = c.bunt;
        play_record.caught_fly = c.caught;
        strikes = c.strikes;
        batter_actor->motion->action = 80;
        play_state = 23;
        resolve_end_of_play();
        EXPECT_EQ(play_state, c.state) << int(c.bunt) << " " << int(c.strikes) << " " << int(c.caught);
        EXPECT_EQ(at_bat_continues, 0);
        EXPECT_EQ(ball_view_state, 1);
        EXPECT_EQ(batter_choice_armed, 1);
    }
    strikes = 0;
}

TEST_F(PlayFlow, AStealOfHomeKeepsTheBatterUpAHitThatScoresBringsTheNext) {
    game_mode = GM_EXHIBITION;
    reset_play_record();
    play_record.runs = 1;
    play_record.stealers[0] = 5;  // the runner who stole home
    hit_by_pitch = 0;
    play_state = 23;
    resolve_end_of_play();
    EXPECT_EQ(play_state, 6) << "the runs show";
    EXPECT_EQ(at_bat_continues, 1);

    reset_play_record();
    play_record.runs = 1;
    play_record.in_play = 1;
    play_record.batter_reached = 1;
    play_state = 23;
    resolve_end_of_play();
    EXPECT_EQ(play_state, 6);
    EXPECT_EQ(at_bat_continues, 0);
}

TEST_F(PlayFlow, ADerbyPlayEndsUnfieldedAndTheTurnOnlyWhenTheHitterHasNoOutsLeft) {
    game_mode = GM_DERBY;
    program_state = PS_SETTING_UP;  // no match in play
    derby_outs = 3;
    for (const uint8_t left : {uint8_t(2), uint8_t(1), uint8_t(0)}) {
        reset_play_record();
        derby_outs_left = left;
        batter_actor->motion->action = 80;
        play_state = 23;
        play_record.chance = 6;  // the last swing was fielded
        resolve_end_of_play();
        EXPECT_EQ(play_record.chance, NO_PLAYER) << int(left);
        EXPECT_EQ(play_state == 9, left == 0) << int(left);
        EXPECT_EQ(batter_actor->motion->action == 100, left == 0) << int(left);
    }
    derby_outs = derby_outs_left = 0;
}

// The flow one step at a time at a chosen simulation step, the events it posts collected.
class FlowSteps : public PlayFlow {
protected:
    void SetUp() override {
        PlayFlow::SetUp();
        game_mode = GM_EXHIBITION;
        program_state = PS_HUMAN_BATS;
        inning = 2;
        half_inning = 0;
        batting_side = 0;
        balls = strikes = outs = 0;
        reset_play_record();
    }
    // One flow step at the whole ticks: the events it posted for the next frame.
    std::vector<GameEvent> Step(int16_t ticks) {
        physics_step = PhysicsStep{ticks, 0, ticks, 0};
        game_events.count_next = 0;
        play_flow_step();
        const GameEvent* next = game_events.list[(game_events.current & 1) ^ 1];
        return std::vector<GameEvent>(next, next + game_events.count_next);
    }
    static int Count(const std::vector<std::vector<GameEvent>>& frames, GameEvent ev) {
        int n = 0;
        for (const auto& f : frames) n += static_cast<int>(std::count(f.begin(), f.end(), ev));
        return n;
    }
};

TEST_F(FlowSteps, TheSideChangeShowFiresEachMarkOnceAtSevenTicksAFrame) {
    play_state = 5;
    play_state_timer = 60;
    std::vector<std::vector<GameEvent>> frames;
    int moves_to_far_view = 0;
    while (play_state == 5 && frames.size() < 40) {
        const int16_t before = play_state_timer;
        frames.push_back(Step(7));
        if (before > 4 && play_state_timer <= 4) moves_to_far_view += camera_target.x == 1450 && camera_target.z == 1450;
    }
    EXPECT_EQ(play_state, 1);
    EXPECT_EQ(half_inning_over, 1u);
    EXPECT_EQ(Count(frames, 79), 1) << "line score off at mark 14";
    EXPECT_EQ(Count(frames, 159), 1) << "the DUE UP of the next side at mark 4";
    EXPECT_EQ(moves_to_far_view, 1);
    EXPECT_EQ(outs, 0);
    half_inning_over = 0;
}

TEST_F(FlowSteps, ARunStillPendingAtTheThirdOutIsNotScored) {
    play_state = 2;
    pending_run = PendingRun{batter_actor->motion->player_id, 0, 0};
    post_event_now(166);
    post_event_next(166);
    const uint16_t runs_before = team_game_records[0].runs_by_inning[1];
    Step(1);
    EXPECT_EQ(play_state, 5);
    EXPECT_EQ(play_state_timer, 60);
    EXPECT_FALSE(event_is_set(166));
    const GameEvent* next = game_events.list[(game_events.current & 1) ^ 1];
    for (int i = 0; i < game_events.count_next; ++i) EXPECT_NE(next[i], 166);
    EXPECT_EQ(pending_run.player, NO_PLAYER);
    EXPECT_EQ(team_game_records[0].runs_by_inning[1], runs_before);
    EXPECT_EQ(balls + strikes, 0);
}

TEST_F(FlowSteps, AfterAStealOfHomeTheRunsShowEndsWithTheSameBatterUp) {
    reset_play_record();
    play_record.runs = 1;
    play_record.stealers[0] = 5;
    hit_by_pitch = 0;
    play_state = 23;
    resolve_end_of_play();
    EXPECT_EQ(play_state, 6) << "the runs show";
    EXPECT_EQ(at_bat_continues, 1);
    // The show ends in the next batter step, which keeps the same one up.
    const uint16_t order = team_game_records[0].batting_order;
    while (play_state == 6) Step(3);
    EXPECT_EQ(play_state, 9);
    Step(1);
    EXPECT_EQ(team_game_records[0].batting_order, order);

}

TEST_F(FlowSteps, TwoHumansGetTheDueUpBreakBeforeEveryHalfButTheFirst) {
    for (uint8_t ps : {PS_TWO_HUMANS, PS_HUMAN_BATS}) {
        program_state = ps;
        set_half_break_timer();
        play_state = 1;
        Step(1);
        EXPECT_EQ(play_state, ps == PS_TWO_HUMANS ? 4 : 21) << int(ps);
        EXPECT_EQ(ball_view_state, 1);
        EXPECT_EQ(batter_choice_armed, 1);
    }
    program_state = PS_TWO_HUMANS;
    play_state = 4;
    play_state_timer = 90;
    int frames = 0;
    while (play_state == 4 && frames < 200) {
        Step(1);
        ++frames;
    }
    EXPECT_EQ(frames, 91);
}

TEST_F(FlowSteps, TheOpeningFlightRunsOnlyWithTheSmoothCamera) {
    inning = 1;
    for (uint8_t speed : {0, 1, 2}) {
        game_options.camera_speed = speed;
        play_state = 1;
        play_state_timer = 0;
        Step(1);
        EXPECT_EQ(play_state, 7);
        EXPECT_EQ(pitcher_intro_pending, 1u);
        int flight = 0;
        std::vector<std::vector<GameEvent>> frames;
        while ((play_state == 7 || play_state == 8) && flight < 1000) {
            frames.push_back(Step(1));
            ++flight;
        }
        EXPECT_EQ(play_state, 4) << int(speed);
        EXPECT_EQ(play_state_timer, 90);
        EXPECT_EQ(Count(frames, 158), 1);
        if (speed == 2)
            EXPECT_GT(flight, 100) << "the flight takes its frames";
        else
            EXPECT_LE(flight, 2);
    }
    game_options.camera_speed = 0;
}

TEST_F(FlowSteps, AWalkOffHomeRunEndsTheGameAfterTheTrotAndTheCrowd) {
    // The favoured side's home run shows the video board: its camera flight waits
    // on frames, so the clock runs on by a millisecond a read.
    static uint32_t running_clock = 2000000;
    sysapi::SetTimeSource([] { return ++running_clock; });
    inning = 9;
    half_inning = 1;
    batting_side = 1;
    visiting_side = 0;
    team_game_records[0].runs_by_inning[0] = 2;
    team_game_records[1].runs_by_inning[0] = 2;
    play_state = 23;
    post_event_now(90);
    Step(1);
    EXPECT_EQ(play_state, 12);
    EXPECT_EQ(ball_view_state, 3);
    Step(1);
    EXPECT_EQ(play_state, 12) << "the batter has not reached first yet";
    play_record.batter_reached = 1;
    team_game_records[1].runs_by_inning[8] = 1;  // the run is in
    auto events = Step(1);
    EXPECT_EQ(play_state, 13);
    EXPECT_NE(std::find(events.begin(), events.end(), 164), events.end());
    Step(1);
    EXPECT_EQ(play_state, 10);
    EXPECT_EQ(game_over, 1u);
    Step(1);
    EXPECT_EQ(play_state, 11);
    int frames = 0;
    while (!half_inning_over && frames < 100) {
        Step(7);
        ++frames;
    }
    EXPECT_EQ(frames, 61) << "sixty frames, whatever the step";
    EXPECT_EQ(play_state, 11);
    game_over = half_inning_over = 0;
}

}  // namespace
