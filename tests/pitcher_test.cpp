// The pitcher: his stance sets, idle fidgets, deliveries, warm-up levels, the
// mound's height and the view of the next pitch.
#include <gtest/gtest.h>

#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"
#include "onfield/random.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

// Puts the pitcher through single calls and short runs of frames, from his stance and idle moves
// through the delivery to stepping off, walking back and catching the ball on the mound. His state
// is the action number in his motion, which the tests often set directly before one update and
// read back after it. Which sprite sets are loaded and which view is on steer many of the results,
// so tests empty sets or call View. Events work through two lists: what is posted for the next
// frame can be read only after swap_event_lists.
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
    // Emptying the first class's two sets makes the pitcher fall to class 1, whose stance is 55 in
    // the pitching view and 49 in the batting view.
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
    // Any earlier stance stays as it was until it is taken again, hence the second call.
    PlaceRunner(0, 2);
    pitcher_take_stance(pitcher_actor);
    EXPECT_EQ(pitcher_actor->render->frame, 23) << "the stretch with runners on";
}

// The fidgets draw from the generator only in the batting view, so the camera
// feeds the random stream.
TEST_F(Pitcher, IdleFidgetsOnlyInTheBattingViewAfterFortyFiveFrames) {
    ActorMotion& m = *pitcher_actor->motion;
    View(1);
    // Sixty steps are well past the 45 a fidget waits for, so the flag staying 0 is due to the
    // view and not to a short wait.
    for (int i = 0; i < 60; ++i) pitcher_idle_step();
    EXPECT_EQ(pitcher_idle_flag(m), 0);
    ExpectNoDraws();
    // Starts the count afresh, so the 45 steps below are measured from zero.
    pitcher_idle_reset();
    View(0);
    for (int i = 0; i < 45; ++i) pitcher_idle_step();
    EXPECT_EQ(pitcher_idle_flag(m), 0);
    ExpectNoDraws();
    const uint16_t looks = looks_random.seed;
    // The 46th step is the first to start a fidget, and it takes one draw to choose between
    // animations 103 and 104.
    pitcher_idle_step();
    EXPECT_EQ(pitcher_idle_flag(m), 1);
    ExpectNoDraws();  // the fidget only shows: the looks generator's draw
    EXPECT_EQ(looks_random.seed, lfsr16_step(looks));
    const uint8_t a = pitcher_actor->sequence->animation;
    EXPECT_TRUE(a == 103 || a == 104) << int(a);
    EXPECT_EQ(pitcher_actor->render->sprite_set, 45);
    // The fidget plays until its event 112.
    for (int i = 0; i < 200 && pitcher_idle_flag(m); ++i) {
        // An event posted by the animation becomes readable only after the swap; without it the
        // fidget would never see its own end. The limit of 200 keeps a fidget that does not end
        // from hanging the test.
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
    // A choice is drawn in one situation only: the computer pitching with the bases empty, which
    // picks 41 or 42. With a runner on it uses 34 and the generator is left alone.
    const Case cases[] = {
        {GM_EXHIBITION, PS_HUMAN_FIELDS, 0, false, {25}}, {GM_EXHIBITION, PS_TWO_HUMANS, 1, false, {25}},
        {GM_EXHIBITION, PS_HUMAN_BATS, 0, true, {41, 42}}, {GM_EXHIBITION, PS_HUMAN_BATS, 1, false, {34}},
        {GM_DERBY, PS_HUMAN_BATS, 0, false, {30}},         {GM_PITCHING_PRACTICE, PS_HUMAN_FIELDS, 0, false, {30}},
    };
    for (const Case& c : cases) {
        // A fresh start for each case also puts the generator back to the settings' seed, which
        // the last check compares against.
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

// After the meter a human's delivery runs to its release with only the
// pitcher's sets the match loads in that state: from the mound for one human,
// from behind the plate for two.
TEST_F(Pitcher, AHumansDeliveryReleasesThePitchWithTheSetsOfItsView) {
    constexpr GameEvent METER_SET = 100;
    uint16_t frames_loaded[SPRITE_SETS];
    // Taken before the loop empties anything, because the second state may need sets that the
    // first one emptied.
    for (int i = 0; i < SPRITE_SETS; ++i) frames_loaded[i] = sprite_sets[i].loaded;
    for (uint8_t state : {PS_HUMAN_FIELDS, PS_TWO_HUMANS}) {
        Start(GM_EXHIBITION, state);
        // The list depends on the state just started and ends with SET_LIST_END.
        const int16_t* loaded = pitcher_sprite_list();
        for (uint8_t set : pitcher_stance_sets) {
            bool listed = false;
            for (const int16_t* l = loaded; *l != SET_LIST_END; ++l) listed |= *l == set;
            // An unlisted stance set is emptied, so a delivery that relies on one cannot play
            // through to its release. Listed sets are refilled from the saved counts.
            sprite_sets[set].loaded = listed ? frames_loaded[set] : 0;
        }
        set_actor_position(pitcher_actor, 513, 0, 513);
        pitcher_actor->motion->action = 92;
        // The release needs a real pitch type, so the first one in the repertoire is used.
        pitch_request.type = pitch_repertoire[0];
        // Posted for the next frame, since RunUntil moves on to a new frame before the pitcher
        // looks for it.
        post_event_next(METER_SET);
        RunUntil([] { return pitch_in_flight(); }, fieldrig::STEP_1, 300);
        // The run stops after 300 steps at the latest, so a stuck delivery fails here and the
        // message tells where he stopped.
        EXPECT_TRUE(pitch_in_flight()) << "program_state " << int(state) << ": the pitcher still in action "
                             << pitcher_actor->motion->action << ", animation "
                             << int(pitcher_actor->sequence->animation);
    }
}

// A position player on the mound has no line of his own: warming "his" line would
// warm the empty line every such player shares.
TEST_F(Pitcher, WarmUpLevelsRiseOnlyForPitchers) {
    TeamGameRecord& bat = team_game_records[0];
    PitchingLine* current = current_pitcher_record();
    ASSERT_NE(current, nullptr);
    // Two levels short of warm: two of the nine calls bring him to 8 and the rest must leave him
    // there.
    current->warm_up = 6;
    PitchingLine* warming = nullptr;
    PitchingLine* cold = nullptr;
    for (int slot = 0; slot < 25; ++slot) {
        if (!bat.pitching[slot] || bat.pitching[slot]->warm_up == 8) continue;
        (warming ? cold : warming) = bat.pitching[slot];
        if (cold) break;
    }
    // cold is filled only after warming, so this one check covers both pointers.
    ASSERT_NE(cold, nullptr);
    warming->warm_up = 1;
    cold->warm_up = 0;
    // From level 1 seven calls reach 8, and two more show that the level stops there. A level of 0
    // means nobody has told him to warm up, so it does not move.
    for (int i = 0; i < 9; ++i) advance_pitcher_counters();
    EXPECT_EQ(current->warm_up, 8);
    EXPECT_EQ(warming->warm_up, 8) << "a reliever is warm after seven pitches";
    EXPECT_EQ(cold->warm_up, 0);

    // A fielder on the mound.
    const uint16_t fielder = Fielder(8)->motion->player_id;
    ASSERT_FALSE(has_pitcher_profile(fielder));
    // Only the id changes: the same actor now stands for a player without a pitcher's profile.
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
    // The height falls evenly from 10 at the centre to 0 about 108 inches out. At 54 inches, z =
    // 567, half is left, and at 107 the remainder rounds down to 0. A point 87 off on both axes is
    // 123 inches away in a straight line, already on flat ground.
    const Case cases[] = {{513, 513, 10}, {513, 567, 5}, {513, 620, 0}, {600, 600, 0}, {405, 513, 0}, {1080, 0, 0}};
    for (const Case& c : cases) {
        // The starting height of 40 shows that the old height is replaced, also by 0 away from the
        // mound.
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
    // A runner standing on his base has not counted so far; the changed base code makes him one
    // who is running.
    r->motion->base_code = 3;
    EXPECT_EQ(runners_running(), 1);
    r->motion->action = 66;
    EXPECT_EQ(runners_running(), 0) << "one leaving the field does not count";
    // The runner is still leaving the field, so the 1 below comes from the batter, who counts once
    // he is in action 165.
    batter_actor->motion->action = 165;
    EXPECT_EQ(runners_running(), 1);

    EXPECT_EQ(line_score_showing(), 0);
    line_score_actor->motion->action = 82;
    EXPECT_EQ(line_score_showing(), 1);
    Start(GM_DERBY, PS_HUMAN_BATS);
    // Start has made new actors, so the action is set again; the derby answers 0 even so.
    line_score_actor->motion->action = 82;
    EXPECT_EQ(line_score_showing(), 0);
}

TEST_F(Pitcher, TheViewOfTheNextPitch) {
    pitch_camera(1);
    EXPECT_TRUE(camera_at_preset(2));
    Start(GM_EXHIBITION, PS_HUMAN_FIELDS);
    // With 1 the view is cut to at once, so the preset can be checked straight after the call.
    // With 0, further down, the camera starts moving and has not arrived yet.
    pitch_camera(1);
    EXPECT_TRUE(camera_at_preset(8));
    Start(GM_EXHIBITION, PS_HUMAN_BATS);
    pitch_camera(0);
    EXPECT_TRUE(camera_moving);
}

TEST_F(Pitcher, CatchAnimationBySets) {
    EXPECT_EQ(pitcher_catch_animation(), 31);
    // Set 49 is still loaded here and gives 127; emptying it as well leads to the last choice,
    // 128. Each step builds on the sets emptied before it.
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
    // The first point is about 22 inches from the mound, sqrt(20 * 20 + 10 * 10), and he is put on
    // it directly. The second is 30 away, past the limit, so he has to walk.
    const Case cases[] = {{513 + 20, 513 + 10, 39}, {513 + 30, 513, 227}};
    for (const Case& c : cases) {
        // Fewer than three outs, or the reset would leave the field as it is.
        outs = 1;
        ActorMotion& p = *pitcher_actor->motion;
        p.x = c.x;
        p.z = c.z;
        p.action = 131;
        ball_actor->motion->action = BALL_BATTED;
        Actor* shortstop = Fielder(5);
        // Far from his position, so that being sent back is a real change.
        shortstop->motion->x = 900;
        shortstop->motion->z = 900;
        end_of_play_reset();
        EXPECT_EQ(p.action, c.action) << c.x;
        EXPECT_EQ(p.sub_state, 30);
        EXPECT_EQ(ball_actor->motion->action, BALL_WITH_PITCHER);
        // The ball is placed on the mound in both cases, even while the pitcher is still walking
        // there.
        EXPECT_EQ(ball_actor->motion->x, 513);
        EXPECT_EQ(ball_owner_role, ROLE_PITCHER);
        EXPECT_EQ(play_phase, 0);
        EXPECT_EQ(shortstop->motion->action, 67) << "every fielder goes back";
        // The reset posts event 137 for the next frame; the second swap drops it, so that it
        // cannot count for the next case.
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
    // The same three outs are set again after the start, so the mode is the difference that lets
    // the reset run.
    Start(GM_DERBY, PS_HUMAN_BATS);
    outs = 3;
    pitcher_actor->motion->action = 131;
    end_of_play_reset();
    EXPECT_NE(pitcher_actor->motion->action, 131) << "the derby resets whatever the outs";
}

}  // namespace

namespace {

// After the release the pitcher steps off the mound, 30 inches towards home on
// each axis, once the camera has left the pitch's views (the batting and
// pitching views, the high centre and overhead views, or a move to either).
TEST_F(Pitcher, AfterTheReleaseHeStepsOffOnceTheCameraLeavesThePitchsViews) {
    struct Case {
        int preset;
        bool steps_off;
    };
    // Preset 2 is the same row as 10.
    const Case cases[] = {{0, false}, {1, false}, {8, false}, {10, false}, {2, false}, {3, true}, {9, true}};
    for (const Case& c : cases) {
        Start(GM_EXHIBITION, PS_HUMAN_BATS);
        View(c.preset);
        ActorMotion& m = *pitcher_actor->motion;
        set_actor_position(pitcher_actor, 513, 0, 513);
        // The action he is in after letting the ball go, from which he may step off.
        m.action = 71;
        // With no path there is nothing for him to field, so a change of action can come only from
        // the camera test.
        ball_path_count = 0;  // no ball to catch
        pitcher_update(pitcher_actor);
        EXPECT_EQ(m.action, c.steps_off ? 131 : 71) << "preset " << c.preset;
        EXPECT_EQ(m.x, c.steps_off ? 483 : 513) << "preset " << c.preset;
        EXPECT_EQ(m.z, c.steps_off ? 483 : 513) << "preset " << c.preset;
    }
}

// Walking back to the mound he says he is on the way every frame, and stands
// on it at once when the view of the next pitch is set.
TEST_F(Pitcher, WalkingBackToTheMoundEndsOnArrivalOrWhenTheViewIsSet) {
    for (bool view_set : {false, true}) {
        Start(GM_EXHIBITION, PS_HUMAN_BATS);
        ActorMotion& m = *pitcher_actor->motion;
        set_actor_position(pitcher_actor, 513 + 300, 0, 513);
        // The last argument is the action he walks in, and the loop runs for as long as he keeps
        // it.
        send_actor_to(20 * 256, pitcher_actor, 513, 513, 227);
        int frames = 0;
        for (; frames < 400 && m.action == 227; ++frames) {
            // Drops what the last frame posted. The view event is posted after this swap, so it is
            // current when the update reads it.
            swap_event_lists();
            // Three updates have run by now, so the fourth sees the event and ends the walk, and
            // the loop's count finishes at 4.
            if (view_set && frames == 3) post_event_now(147);
            pitcher_update(pitcher_actor);
            if (m.action == 227) {
                // He posts event 55 for the next frame, so it takes a swap to see it and another
                // to clear it before the next update.
                swap_event_lists();
                EXPECT_TRUE(event_is_set(55)) << "frame " << frames;
                swap_event_lists();
            }
        }
        EXPECT_EQ(m.action, 39);
        EXPECT_EQ(m.x, 513);
        EXPECT_EQ(m.z, 513);
        if (view_set) {
            EXPECT_EQ(frames, 4) << "the view set";
        } else {
            EXPECT_GT(frames, 5) << "the walk";
        }
    }
}

// The pitcher catching the ball back at the mound (150): the glove closing, or
// the ball reaching him, gives him the ball and, with no runner moving, ends
// the play's phase; the catch's end puts him on the mound with the ball and
// ends the play, unless the computer pitches with runners running, when he
// holds it (the ball held, the play's phase too).
TEST_F(Pitcher, TheCatchAtTheMoundEndsThePlayUnlessTheComputerHoldsForRunners) {
    constexpr uint16_t CATCHING_BACK = 150, HOLDING = 69;
    constexpr GameEvent GLOVE_CLOSES = 106, CATCH_ENDS = 107, END_OF_PLAY = 152;
    struct Case {
        uint8_t state;
        bool glove_closes, ball_arrives, catch_ends, runner_running;
        bool with_pitcher;
        uint8_t play_phase;
        bool on_mound, play_ended, holding;
        const char* what;
    };
    // The phase tells the paths apart. It starts at 3; taking the ball sets it to 0 unless a
    // runner is moving, and then it stays 3. When the catch ends with a runner going, the
    // computer's pitcher holds the ball and sets 4, while the user's pitcher ends the play and
    // leaves 3.
    const Case cases[] = {
        {PS_HUMAN_BATS, false, false, false, false, false, 3, false, false, false, "the ball on its way"},
        {PS_HUMAN_BATS, true, false, false, false, true, 0, false, false, false, "the glove closes"},
        {PS_HUMAN_BATS, false, true, false, false, true, 0, false, false, false, "the ball reaches him"},
        {PS_HUMAN_BATS, true, false, false, true, true, 3, false, false, false, "caught with a runner running"},
        {PS_HUMAN_BATS, true, false, true, false, true, 0, true, true, false, "the catch ends: the play ends"},
        {PS_HUMAN_BATS, true, false, true, true, true, 4, true, false, true,
         "the computer pitches with a runner running: he holds the ball"},
        {PS_HUMAN_FIELDS, true, false, true, true, true, 3, true, true, false,
         "the user pitches: the play ends whoever runs"},
    };
    for (const Case& c : cases) {
        Start(GM_EXHIBITION, c.state);
        ActorMotion& m = *pitcher_actor->motion;
        // Twenty inches off on each axis, so standing at exactly 513, 513 afterwards means the
        // code put him there.
        set_actor_position(pitcher_actor, 513 - 20, 0, 513 - 20);
        m.action = CATCHING_BACK;
        play_phase = 3;
        if (c.runner_running) run_to_next_base(PlaceRunner(1, 1), 79);
        // A throw coming to him along its recorded path: at the glove's point by
        // the next step, or still far away.
        ActorMotion& b = *ball_actor->motion;
        const int16_t back = c.ball_arrives ? 10 : 600;
        // The ball starts 130 or 720 inches short of him on each axis. With him at 493 the near
        // ball begins at 363 and its path goes on to 383. The far one begins at -227 and its
        // twenty points end at 173, so it never comes close.
        const int16_t x0 = static_cast<int16_t>(m.x - 120 - back), z0 = static_cast<int16_t>(m.z - 120 - back);
        set_actor_position(ball_actor, x0, 40, z0);
        // The velocity matches the 20 inches between the path's points, and the fractions are
        // zeroed, so moving by either gives the same place.
        b.vel_x = b.vel_z = 20;
        b.vel_y = 0;
        b.vel_frac_x = b.vel_frac_y = b.vel_frac_z = 0;
        b.action = BALL_THROWN;
        ball_path_count = 0;
        for (int i = 1; i <= 20; ++i)
            ball_path[ball_path_count++] = {static_cast<int16_t>(x0 + 20 * i), 40, static_cast<int16_t>(z0 + 20 * i)};
        // Puts the flight at the start of the path just written.
        flight_tick = 0;
        // Clears events left from setting the case up; those posted below are for the current
        // frame, so the single update sees them.
        swap_event_lists();
        if (c.glove_closes) post_event_now(GLOVE_CLOSES);
        if (c.catch_ends) post_event_now(CATCH_ENDS);
        pitcher_update(pitcher_actor);
        EXPECT_EQ(b.action == BALL_WITH_PITCHER, c.with_pitcher) << c.what;
        EXPECT_EQ(play_phase, c.play_phase) << c.what;
        EXPECT_EQ(m.x == 513 && m.z == 513, c.on_mound) << c.what;
        // No swap is needed here: the end of the play is posted into the current frame's list.
        EXPECT_EQ(event_is_set(END_OF_PLAY) != 0, c.play_ended) << c.what;
        EXPECT_EQ(m.action == HOLDING, c.holding) << c.what;
        // The owner is compared only in the cases where the catch has run to its end.
        if (c.on_mound) {
            EXPECT_EQ(ball_owner_role, ROLE_PITCHER) << c.what;
        }
    }
}

}  // namespace
