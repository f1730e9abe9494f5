// The play and half-inning flow on the field rig: its states and their marks,
// what a finished play means for the at-bat, the shows, and the speech it
// waits on.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "match/commentary.h"
#include "match/match_driver.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "league/match_stats.h"
#include "onfield/base_running.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/play_flow.h"
#include "onfield/scripts.h"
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

}  // namespace
