// The pitcher: his stance sets, idle fidgets, deliveries, warm-up levels, the
// mound's height and the view of the next pitch.
#include <gtest/gtest.h>

#include "foundation/sprites.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_state.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"
#include "onfield/random.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

class Pitcher : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    void Start(uint8_t mode, uint8_t state) {
        Settings s;
        s.game_mode = mode;
        s.program_state = state;
        Configure(s);
        CreateMatchActors();
    }
};

TEST_F(Pitcher, StanceSetsByClassAndView) {
    EXPECT_EQ(pitcher_sprite_class(), 0);
    EXPECT_EQ(stance_set(0), 21);
    EXPECT_EQ(stance_set(1), 28);
    EXPECT_EQ(stance_set(2), 45);
    Start(GM_EXHIBITION, PS_HUMAN_FIELDS);
    EXPECT_EQ(stance_set(0), 22) << "the pitching view's set while the human pitches";
    for (int set : {21, 22}) sprite_sets[set].loaded = 0;
    EXPECT_EQ(pitcher_sprite_class(), 1);
    EXPECT_EQ(stance_set(0), 55);
    Start(GM_EXHIBITION, PS_HUMAN_BATS);
    for (int set : {21, 22}) sprite_sets[set].loaded = 0;
    EXPECT_EQ(stance_set(0), 49);
    EXPECT_EQ(stance_set(2), 46);
    pitcher_take_stance(pitcher_actor);
    EXPECT_EQ(pitcher_actor->render->sprite_set, 49);
    EXPECT_EQ(pitcher_actor->render->frame, 0);
    PlaceRunner(0, 2);
    pitcher_take_stance(pitcher_actor);
    EXPECT_EQ(pitcher_actor->render->frame, 23) << "the stretch with runners on";
}

// The fidgets draw from the generator only in the batting view, so the camera
// feeds the random stream.
TEST_F(Pitcher, IdleFidgetsOnlyInTheBattingViewAfterFortyFiveFrames) {
    ActorMotion& m = *pitcher_actor->motion;
    View(1);
    for (int i = 0; i < 60; ++i) pitcher_idle_step();
    EXPECT_EQ(pitcher_idle_flag(m), 0);
    ExpectNoDraws();
    pitcher_idle_reset();
    View(0);
    for (int i = 0; i < 45; ++i) pitcher_idle_step();
    EXPECT_EQ(pitcher_idle_flag(m), 0);
    ExpectNoDraws();
    pitcher_idle_step();
    EXPECT_EQ(pitcher_idle_flag(m), 1);
    EXPECT_NE(rng_seed, settings_.seed);
    const uint8_t a = pitcher_actor->sequence->animation;
    EXPECT_TRUE(a == 103 || a == 104) << int(a);
    EXPECT_EQ(pitcher_actor->render->sprite_set, 45);
    // The fidget plays until its event 112.
    for (int i = 0; i < 200 && pitcher_idle_flag(m); ++i) {
        swap_event_lists();
        pitcher_idle_step();
    }
    EXPECT_EQ(pitcher_idle_flag(m), 0);
    EXPECT_EQ(pitcher_idle_counter(m), 0);
}

TEST_F(Pitcher, DeliveriesByWhoBatsAndTheRunners) {
    struct Case {
        uint8_t mode, state;
        int runners;
        bool draws;
        std::vector<int> animations;
    };
    const Case cases[] = {
        {GM_EXHIBITION, PS_HUMAN_FIELDS, 0, false, {25}}, {GM_EXHIBITION, PS_TWO_HUMANS, 1, false, {25}},
        {GM_EXHIBITION, PS_HUMAN_BATS, 0, true, {41, 42}}, {GM_EXHIBITION, PS_HUMAN_BATS, 1, false, {34}},
        {GM_DERBY, PS_HUMAN_BATS, 0, false, {30}},         {GM_PITCHING_PRACTICE, PS_HUMAN_FIELDS, 0, false, {30}},
    };
    for (const Case& c : cases) {
        Start(c.mode, c.state);
        for (int i = 0; i < c.runners; ++i) PlaceRunner(i, i + 1);
        pitcher_start_delivery();
        EXPECT_EQ(pitcher_actor->motion->action, 126);
        const int a = pitcher_actor->sequence->animation;
        EXPECT_NE(std::find(c.animations.begin(), c.animations.end(), a), c.animations.end())
            << "mode " << int(c.mode) << " state " << int(c.state) << " gave " << a;
        EXPECT_EQ(rng_seed != settings_.seed, c.draws);
    }
}

// A position player on the mound has no line of his own: warming "his" line would
// warm the empty line every such player shares.
TEST_F(Pitcher, WarmUpLevelsRiseOnlyForPitchers) {
    TeamGameRecord& bat = team_game_records[0];
    PitchingLine* current = current_pitcher_record();
    ASSERT_NE(current, nullptr);
    current->warm_up = 6;
    PitchingLine* warming = nullptr;
    PitchingLine* cold = nullptr;
    for (int slot = 0; slot < 25; ++slot) {
        if (!bat.pitching[slot] || bat.pitching[slot]->warm_up == 8) continue;
        (warming ? cold : warming) = bat.pitching[slot];
        if (cold) break;
    }
    ASSERT_NE(cold, nullptr);
    warming->warm_up = 1;
    cold->warm_up = 0;
    for (int i = 0; i < 9; ++i) advance_pitcher_counters();
    EXPECT_EQ(current->warm_up, 8);
    EXPECT_EQ(warming->warm_up, 8) << "a reliever is warm after seven pitches";
    EXPECT_EQ(cold->warm_up, 0);

    // A fielder on the mound.
    const uint16_t fielder = Fielder(8)->motion->player_id;
    ASSERT_FALSE(has_pitcher_profile(fielder));
    pitcher_actor->motion->player_id = fielder;
    PitchingLine* shared = pitching_record_for_player(fielder);
    const uint8_t before = shared->warm_up;
    advance_pitcher_counters();
    EXPECT_EQ(shared->warm_up, before);
}

TEST_F(Pitcher, TheMoundRisesTenInches) {
    struct Case {
        int16_t x, z, y;
    };
    const Case cases[] = {{513, 513, 10}, {513, 567, 5}, {513, 620, 0}, {600, 600, 0}, {405, 513, 0}, {1080, 0, 0}};
    for (const Case& c : cases) {
        set_actor_position(pitcher_actor, c.x, 40, c.z);
        mound_height(pitcher_actor);
        EXPECT_EQ(pitcher_actor->motion->y, c.y) << c.x << ", " << c.z;
        EXPECT_EQ(pitcher_actor->motion->shown_y, c.y);
    }
}

TEST_F(Pitcher, RunnersRunningAndTheLineScore) {
    EXPECT_EQ(runners_running(), 0);
    Actor* r = PlaceRunner(0, 1);
    EXPECT_EQ(runners_running(), 0);
    r->motion->base_code = 3;
    EXPECT_EQ(runners_running(), 1);
    r->motion->action = 66;
    EXPECT_EQ(runners_running(), 0) << "one leaving the field does not count";
    batter_actor->motion->action = 165;
    EXPECT_EQ(runners_running(), 1);

    EXPECT_EQ(line_score_showing(), 0);
    line_score_actor->motion->action = 82;
    EXPECT_EQ(line_score_showing(), 1);
    Start(GM_DERBY, PS_HUMAN_BATS);
    line_score_actor->motion->action = 82;
    EXPECT_EQ(line_score_showing(), 0);
}

TEST_F(Pitcher, TheViewOfTheNextPitch) {
    pitch_camera(1);
    EXPECT_TRUE(camera_at_preset(2));
    Start(GM_EXHIBITION, PS_HUMAN_FIELDS);
    pitch_camera(1);
    EXPECT_TRUE(camera_at_preset(8));
    Start(GM_EXHIBITION, PS_HUMAN_BATS);
    pitch_camera(0);
    EXPECT_TRUE(camera_moving);
}

TEST_F(Pitcher, CatchAnimationBySets) {
    EXPECT_EQ(pitcher_catch_animation(), 31);
    for (int set : {21, 22, 55, 56, 57}) sprite_sets[set].loaded = 0;
    EXPECT_EQ(pitcher_catch_animation(), 127);
    sprite_sets[49].loaded = 0;
    EXPECT_EQ(pitcher_catch_animation(), 128);
}

}  // namespace

namespace {

TEST_F(Pitcher, TheEndOfPlayResetWithinAndBeyondTwentyFourInches) {
    struct Case {
        int16_t x, z;
        uint16_t action;
    };
    const Case cases[] = {{513 + 20, 513 + 10, 39}, {513 + 30, 513, 227}};
    for (const Case& c : cases) {
        outs = 1;
        ActorMotion& p = *pitcher_actor->motion;
        p.x = c.x;
        p.z = c.z;
        p.action = 131;
        ball_actor->motion->action = BALL_BATTED;
        Actor* shortstop = Fielder(5);
        shortstop->motion->x = 900;
        shortstop->motion->z = 900;
        end_of_play_reset();
        EXPECT_EQ(p.action, c.action) << c.x;
        EXPECT_EQ(p.sub_state, 30);
        EXPECT_EQ(ball_actor->motion->action, BALL_WITH_PITCHER);
        EXPECT_EQ(ball_actor->motion->x, 513);
        EXPECT_EQ(ball_owner_role, ROLE_PITCHER);
        EXPECT_EQ(play_phase, 0);
        EXPECT_EQ(shortstop->motion->action, 67) << "every fielder goes back";
        swap_event_lists();
        EXPECT_TRUE(event_is_set(137));
        swap_event_lists();
        if (c.action == 39) {
            EXPECT_EQ(p.x, 513);
            EXPECT_EQ(p.z, 513);
            EXPECT_EQ(p.vel_x, 0);
        } else {
            EXPECT_EQ(p.target_x, 513);
        }
    }
}

TEST_F(Pitcher, ThreeOutsLeaveTheFieldAlone) {
    outs = 3;
    pitcher_actor->motion->action = 131;
    ball_actor->motion->action = BALL_BATTED;
    end_of_play_reset();
    EXPECT_EQ(pitcher_actor->motion->action, 131);
    EXPECT_EQ(ball_actor->motion->action, BALL_BATTED);
    Start(GM_DERBY, PS_HUMAN_BATS);
    outs = 3;
    pitcher_actor->motion->action = 131;
    end_of_play_reset();
    EXPECT_NE(pitcher_actor->motion->action, 131) << "the derby resets whatever the outs";
}

}  // namespace
