// The fielders' state machine and whole plays through the actors: the pitch and
// its return, a ground ball thrown to first, a caught fly, the hold that ends a
// play, the bobble's wait and the leap's catch loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "league/match_stats.h"
#include "match/banners.h"
#include "match/layout.h"
#include "match/match_setup.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/catcher.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/fielder.h"
#include "onfield/fielding.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"
#include "onfield/play_flow.h"
#include "frontend/derby.h"
#include "match/game_frame.h"
#include "onfield/random.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"
#include "onfield/scripts.h"
#include "tests/support/field_rig.h"
#include "tests/support/script_files.h"

namespace {

using fieldrig::Settings;

// The game generator's draws from `from` to where it is now.
int DrawsSince(uint16_t from) {
    int n = 0;
    for (uint16_t r = from; r != rng_seed && n < 1000; r = lfsr16_step(r)) ++n;
    return n;
}

class Plays : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        View(0);
        play_state = 23;
    }
    // Frames with the batter ready each frame (the batter's own update posts it).
    // A new match of the mode and state, the view at the preset, a pitch allowed.
    void Begin(uint8_t mode, uint8_t state, int preset) {
        Settings s;
        s.game_mode = mode;
        s.program_state = state;
        Configure(s);
        CreateMatchActors();
        View(preset);
        play_state = 23;
    }
    uint64_t ComputerPitch(int* draws);
    void GroundBallAtShortstop(uint16_t seed, double speed, double degrees = 0);
    uint64_t GroundBallToShortstop();
    uint64_t FlyToCentre();
    uint64_t DeepDrive();
    uint64_t DiveAtStepSeven();
};

// One pitch by the computer, from the walk back to the mound through the
// delivery, the catcher's call and return throw, to the pitcher back on the
// mound; the trace's hash.
uint64_t Plays::ComputerPitch(int* draws) {
    Begin(GM_EXHIBITION, PS_HUMAN_BATS, 0);
    // A pitcher script that keeps its pitch over the plate.
    scriptfiles::WriteScript(root_, SLOT_PITCHER, "start: keep_zone 100");
    bullpen_script_load();
    Load_3DGame_AI();
    const uint16_t seed = rng_seed;
    const ActorMotion& p = *pitcher_actor->motion;
    EXPECT_LT(PitchFrames([&] { return p.action == 126; }), 200) << "the delivery starts";
    EXPECT_TRUE(pitcher_actor->sequence->animation == 41 || pitcher_actor->sequence->animation == 42);
    EXPECT_LT(PitchFrames([&] { return catcher_actor->motion->action == 53; }), 200) << "the catcher returns the ball";
    EXPECT_EQ(strikes, 1) << "a pitch over the plate is a strike";
    EXPECT_LT(PitchFrames([&] { return p.action == 39 && ball_actor->motion->action == BALL_WITH_PITCHER; }), 200)
        << "the pitcher is back on the mound with the ball";
    EXPECT_EQ(p.x, 513);
    EXPECT_EQ(p.z, 513);
    EXPECT_EQ(catcher_actor->motion->action, 72);
    *draws = DrawsSince(seed);
    ai_scripts_free();
    bullpen_script_free();
    return trace_hash();
}

TEST_F(Plays, TheComputerPitchesAndTheCatcherReturnsTheBall) {
    int draws = 0, again = 0;
    const uint64_t first = ComputerPitch(&draws);
    EXPECT_EQ(ComputerPitch(&again), first) << "the same frames twice";
    EXPECT_EQ(draws, 5) << "the script's pitch (accuracy, keep-zone, target) and the wind-up's choice";
    EXPECT_EQ(again, 5);
    ExpectTrace(0x6141d3deee2ee915ull);
}

// The fielders' machine one action at a time, on still actors.
class Machine : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        Settings s;
        s.program_state = PS_HUMAN_FIELDS;  // the user fields: side 1, with player two's pad
        Configure(s);
        CreateMatchActors();
        for (int role = 1; role <= 9; ++role) {
            ActorMotion& m = *Fielder(role)->motion;
            m.action = 131;
            m.target_x = m.x;
            m.target_z = m.z;
        }
        ball_actor->motion->action = BALL_HELD;
    }
};

TEST_F(Machine, AHolderEndsThePlayAfterNinetyTicksUnlessADirectionIsHeld) {
    Actor* ss = Fielder(5);
    ActorMotion& m = *ss->motion;
    m.action = 89;
    give_ball_to(ss);
    fielder_update(ss);
    EXPECT_EQ(m.action, 140);
    EXPECT_EQ(m.sub_state, 90);
    int frames = 0;
    for (; frames < 200 && !event_is_set(152); ++frames) {
        swap_event_lists();
        physics_step.ticks = 2;
        fielder_update(ss);
    }
    EXPECT_EQ(frames, 45) << "90 ticks at two a frame";
    // A held direction keeps him holding.
    reset_event_lists();
    m.action = 89;
    SetPad(pad_two_, 1u << 26);  // the fielding side's pad: side 1 fields in the top half
    for (int i = 0; i < 300; ++i) {
        swap_event_lists();
        fielder_update(ss);
        ASSERT_FALSE(event_is_set(152)) << "frame " << i;
    }
    EXPECT_EQ(m.action, 89);
}

TEST_F(Machine, ABobbleWaitsMoreThanFourTicksBeforeTheChaseAgain) {
    Actor* ss = Fielder(5);
    ActorMotion& m = *ss->motion;
    m.action = 184;
    post_event_now(73);
    fielder_update(ss);
    EXPECT_EQ(m.action, 222);
    reset_event_lists();
    ball_actor->motion->action = BALL_BATTED;
    struct Step {
        int16_t ticks;
        bool waiting;
    };
    for (const Step st : {Step{2, true}, Step{2, true}, Step{1, false}}) {
        physics_step.ticks = st.ticks;
        fielder_update(ss);
        EXPECT_EQ(m.action == 222, st.waiting) << "sub-state " << m.sub_state;
    }
}

TEST_F(Machine, TheLeapsCatchLoopReadsOnlyRecordedSegments) {
    Actor* cf = Fielder(8);
    ActorMotion& m = *cf->motion;
    m.action = 170;
    ball_actor->motion->action = BALL_BATTED;
    ball_batted = 1;
    struct Case {
        uint32_t count;
        int16_t tick;
        int16_t ticks;
        bool caught;
    };
    // The ball's path passes the fielder between points 4 and 5.
    const Case cases[] = {
        {0, 0, 7, false},   // nothing recorded: no point is read
        {1, 0, 7, false},   // one point: no segment
        {10, 0, 7, true},   // from the first segment, seven ticks at once
        {10, 7, 7, false},  // already past him
        {4, 0, 7, false},   // the path ends before it reaches him
    };
    for (const Case& c : cases) {
        ball_path_count = c.count;
        for (int t = 0; t < 10; ++t)
            ball_path[t] = {static_cast<int16_t>(m.x - 450 + 100 * t), 100, m.z};
        flight_tick = c.tick;
        physics_step.ticks = c.ticks;
        ball_actor->motion->action = BALL_BATTED;
        m.action = 170;
        post_event_now(129);
        fielder_update(cf);
        EXPECT_EQ(ball_actor->motion->action == BALL_HELD, c.caught) << c.count << " points from " << c.tick;
        reset_event_lists();
    }
}

}  // namespace

namespace {

// Contact: a ground ball at the shortstop, who goes for it while the first
// baseman covers first and everyone else holds.
void Plays::GroundBallAtShortstop(uint16_t seed, double speed, double degrees) {
    Settings s;
    s.seed = seed;
    Configure(s);
    CreateMatchActors();
    View(0);
    play_state = 23;
    const ActorMotion& p = *pitcher_actor->motion;
    PitchFrames([&] { return p.action == 39; });
    BallAtFielder(5, speed, 3, degrees, true);
}

// A ground ball hit at the shortstop with the computer fielding: he fields it
// and throws to first, where the first baseman's catch forces the batter-runner
// out; the play ends and every fielder and the ball go back.
uint64_t Plays::GroundBallToShortstop() {
    GroundBallAtShortstop(0x5A5A, 40);
    Actor* ss = Fielder(5);
    Actor* first = Fielder(3);
    const ActorMotion& m = *ss->motion;
    bool fielded = false, thrown = false, caught_at_first = false, ended = false;
    RunUntil([&] {
        fielded |= m.action == 138;
        thrown |= m.action == 169;
        caught_at_first |= first->motion->action == 138;
        ended |= event_is_set(152) != 0;
        return ended;
    });
    EXPECT_TRUE(fielded && thrown && caught_at_first);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(Runner(0)->motion->out, 1) << "forced out at first";
    Frame();
    EXPECT_EQ(ball_actor->motion->action, BALL_WITH_PITCHER);
    EXPECT_EQ(ball_actor->motion->x, 513);
    EXPECT_EQ(ss->motion->action, 67) << "back to his spot";
    EXPECT_EQ(first->motion->action, 67);
    return trace_hash();
}

TEST_F(Plays, AGroundBallToTheShortstopIsThrownToFirstForAForceOut) {
    const uint64_t first = GroundBallToShortstop();
    EXPECT_EQ(GroundBallToShortstop(), first) << "the same frames twice";
    ExpectTrace(0x3e743b82af84815eull);
}

}  // namespace

namespace {
// A fly ball to the centre fielder, caught before it lands: one out, the
// batter-runner's.
uint64_t Plays::FlyToCentre() {
    Begin(GM_EXHIBITION, PS_HUMAN_BATS, 0);
    const ActorMotion& p = *pitcher_actor->motion;
    PitchFrames([&] { return p.action == 39; });
    BallAtFielder(8, 47, 40);
    EXPECT_LT(RunUntil([&] { return ball_actor->motion->action == BALL_HELD; }), 200);
    EXPECT_EQ(ball_owner_role, 8) << "the centre fielder has it";
    EXPECT_EQ(outs, 1) << "one out, not two";
    EXPECT_EQ(play_record.caught_fly, 1);
    EXPECT_EQ(batter_actor->motion->action, 100) << "the batter left the box as the runner";
    EXPECT_EQ(Runner(0)->motion->out, 1) << "the batter-runner is out";
    EXPECT_LT(RunUntil([&] { return ball_actor->motion->action == BALL_WITH_PITCHER; }), 200) << "the play ends";
    return trace_hash();
}

TEST_F(Plays, AFlyCaughtByTheCentreFielderIsOneOut) {
    const uint64_t first = FlyToCentre();
    EXPECT_EQ(FlyToCentre(), first) << "the same frames twice";
    ExpectTrace(0x8e70e230162db147ull);
}
}  // namespace

namespace {

TEST_F(Plays, TheUserChoosesAPitchNodsOrShakesOffAndRunsTheMeter) {
    struct Case {
        uint32_t button;
        uint16_t type;
        uint8_t sign_animation;
    };
    const Case cases[] = {{1u << 26, 1, 39}, {1u << 25, 6, 40}};
    for (const Case& c : cases) {
        Begin(GM_EXHIBITION, PS_HUMAN_FIELDS, 1);
        pitch_meter_actor->update = nullptr;  // the test gives the meter's readings itself
        signals_actor->update = nullptr;      // and the catcher's sign
        game_options.signals = 1;
        const uint8_t repertoire[4] = {1, 6, 2, 9};
        for (int i = 0; i < 4; ++i) pitch_repertoire[i] = repertoire[i];
        catcher_sign = 0;
        const ActorMotion& p = *pitcher_actor->motion;
        ASSERT_LT(RunUntil([&] { return p.action == 90; }), 300) << "his turn to choose";
        Frame();
        EXPECT_EQ(pitch_request.type, PITCH_NONE_CHOSEN) << "nothing chosen yet";
        SetPad(pad_two_, c.button, c.button);  // the fielding side's pad
        Frame();
        SetPad(pad_two_, 0);
        EXPECT_EQ(p.action, 91);
        EXPECT_EQ(pitch_request.type, c.type);
        EXPECT_EQ(pitcher_actor->sequence->animation, c.sign_animation) << "the nod or the shake-off";
        post_event_next(99);  // the target cursor is placed
        Frame();
        EXPECT_EQ(p.action, 97);
        SetPad(pad_two_, 1u << 10, 1u << 10);
        Frame();
        SetPad(pad_two_, 0);
        EXPECT_EQ(p.action, 92);
        game_options.pitch_power = 75;  // an accurate press: no location error, no draws
        game_options.pitch_accuracy = 19;
        post_event_next(100);  // the meter's delivery
        Frame();
        EXPECT_EQ(p.action, 126);
        EXPECT_LT(RunUntil([] { return pitch_in_flight(); }), 200);
        EXPECT_EQ(released_pitch.type, c.type);
        ExpectNoDraws();
    }
}

}  // namespace

namespace {

TEST_F(Plays, TheUsersPickOffOnlyWhenAPitchMayStartInTheBattingOrPitchingView) {
    struct Case {
        int preset;
        int16_t state;
        bool throws;
    };
    const Case cases[] = {{1, 23, true}, {0, 23, true}, {1, 24, false}, {3, 23, false}};
    for (const Case& c : cases) {
        Begin(GM_EXHIBITION, PS_HUMAN_FIELDS, 1);
        const ActorMotion& p = *pitcher_actor->motion;
        ASSERT_LT(RunUntil([&] { return p.action == 90; }), 300);
        PlaceRunner(1, 1);
        View(c.preset);
        play_state = c.state;
        play_phase = 0;
        play_record.kept15 = 0;
        SetPad(pad_two_, 1u | 1u << 25, 1u << 25);  // button 0 held, right pressed: first base
        Frame();
        SetPad(pad_two_, 0);
        EXPECT_EQ(p.action == 203, c.throws) << "preset " << c.preset << " state " << c.state;
        if (!c.throws) continue;
        EXPECT_EQ(play_phase, 2) << "the runner may go";
        EXPECT_EQ(play_record.kept15, 1);
        EXPECT_EQ(throw_target.x, 1080);
        EXPECT_EQ(throw_target.z, 0);
        EXPECT_EQ(pickoff_throw_running(), 1);
        EXPECT_EQ(ball_owner_role, ROLE_PITCHER);
    }
}

}  // namespace

namespace {

TEST_F(Plays, AThirdStrikeShowsThePitchersStrikeoutAnimation) {
    const ActorMotion& p = *pitcher_actor->motion;
    ASSERT_LT(PitchFrames([&] { return p.action == 126; }), 200);
    strikes = 2;
    bool shown = false;
    PitchFrames([&] {
        shown |= p.action == 71 && pitcher_actor->sequence->animation == 36;
        return shown;
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(play_record.strikeout, 1);
}

}  // namespace

namespace {

TEST_F(Plays, ABobbledGroundBallIsChasedAgainAfterTheWait) {
    prefs_head.errors = 1;
    // A seed whose first draw misplays a fast ground ball (97 safe in 100).
    uint16_t seed = 1;
    for (;; ++seed) {
        rng_seed = seed;
        if (rand16() % 100 > 97) break;
    }
    GroundBallAtShortstop(seed, 55);
    play_record.kept70 = 0xFFFF;  // no misplay yet in this play
    Actor* ss = Fielder(5);
    const ActorMotion& m = *ss->motion;
    ASSERT_LT(RunUntil([&] { return m.action == 184; }), 200) << "bobbled";
    EXPECT_EQ(play_record.error_fielder, m.player_id);
    const ActorMotion& b = *ball_actor->motion;
    EXPECT_GE(b.vel_y, 5) << "knocked loose upwards";
    int waited = 0;
    RunUntil([&] { return m.action == 222; });
    RunUntil([&] {
        ++waited;
        return m.action != 222;
    });
    EXPECT_EQ(waited, 5) << "more than 4 ticks";
    EXPECT_TRUE(m.action == 51 || m.action == 138) << "after the ball again: " << m.action;
}

}  // namespace

namespace {

TEST_F(Machine, AutoFieldingOnAndOffTouchedAndHandedBack) {
    Actor* cf = Fielder(8);
    ActorMotion& m = *cf->motion;
    LaunchBattedBall(30, 30, 30);
    RecordToRest();
    ball_batted = 1;
    // Off: the pad steers him at once.
    prefs_head.auto_fielding = 0;
    auto_fielding_cancelled = 0;
    user_takes_fielder(cf);
    EXPECT_EQ(m.action, 139);
    // On: the computer runs him to the ball until a direction is touched.
    prefs_head.auto_fielding = 1;
    user_takes_fielder(cf);
    EXPECT_EQ(m.action, 224);
    swap_event_lists();
    fielder_update(cf);
    EXPECT_EQ(m.action, 224);
    SetPad(pad_two_, 1u << 27);
    swap_event_lists();
    fielder_update(cf);
    EXPECT_EQ(m.action, 139) << "touched";
    EXPECT_EQ(auto_fielding_cancelled, 1);
    const Actor* banner = find_banner(14);
    ASSERT_NE(banner, nullptr) << "AUTO FIELDING OFF!";
    EXPECT_EQ(banner->motion->y, scale_y(275));
    EXPECT_EQ(banner->motion->x + banner->render->picture_w / 2, scale_x(320));
    user_takes_fielder(cf);
    EXPECT_EQ(m.action, 139) << "cancelled for the rest of the half inning";
    // The take-over button hands the fielding back once the script chose a fielder.
    chosen_fielder_role = 7;
    SetPad(pad_two_, 1u << 5);
    swap_event_lists();
    fielder_update(cf);
    EXPECT_EQ(chosen_fielder_role, NO_FIELDER_ROLE);
    SetPad(pad_two_, 0);
}

// When a throw ends, a fielder of the user's side who is not at a base looks
// for the next play: from the lead runner's slot down he passes over runners
// on a base and stops at the first running one; a free runner with the ball
// thrown near where the thrower was going sends him to back up the base of
// the fielder nearest the ball. Else he goes back to his spot.
TEST_F(Machine, AfterHisThrowAFielderBacksUpTheBaseOfTheNextPlay) {
    constexpr uint16_t THROWING = 169, STANDING = 131;
    constexpr GameEvent THROW_ENDS = 127;
    struct Case {
        int thrower;       // his role
        uint8_t state;     // who fields
        bool running;      // the runner on third runs home, else he stands on third
        bool near;         // the throw went near where the thrower was going
        uint8_t phase;
        bool backs_up;
        const char* what;
    };
    const Case cases[] = {
        {6, PS_HUMAN_FIELDS, true, true, 3, true, "the user fields: he backs up third"},
        {6, PS_HUMAN_BATS, true, true, 3, false, "the computer fields: back to his spot"},
        {6, PS_HUMAN_FIELDS, false, true, 3, false, "the runner stands on third: no play"},
        {6, PS_HUMAN_FIELDS, true, false, 3, false, "the ball went far from where he was going"},
        {8, PS_HUMAN_FIELDS, true, true, 3, false, "an outfielder goes back to his spot"},
        {2, PS_HUMAN_FIELDS, true, true, 3, true, "the pitcher during a play backs up too"},
        {2, PS_HUMAN_FIELDS, true, true, 0, false, "the pitcher between pitches does not"},
    };
    for (const Case& c : cases) {
        Settings s;
        s.program_state = c.state;
        Configure(s);
        CreateMatchActors();
        // The third baseman on third, the second baseman on second, the thrower
        // away from any base, going to where he stands.
        set_actor_position(Fielder(5), 0, 0, 1080);
        set_actor_position(Fielder(4), 1080, 0, 1080);
        Actor* f = Fielder(c.thrower);
        if (c.thrower != 2) set_actor_position(f, 700, 0, 700);
        ActorMotion& m = *f->motion;
        m.action = THROWING;
        m.target_x = m.x;
        m.target_z = m.z;
        Actor* r = PlaceRunner(1, 3);
        if (c.running) run_to_next_base(r, 79);
        ActorMotion& b = *ball_actor->motion;
        b.action = BALL_THROWN;
        b.target_x = c.near ? 0 : -2000;  // to third, or far beyond it
        b.target_z = 1080;
        play_phase = c.phase;
        swap_event_lists();
        post_event_now(THROW_ENDS);
        fielder_update(f);
        const bool backing_up = m.action == STANDING && m.target_x == -60 && m.target_z == 1140;
        EXPECT_EQ(backing_up, c.backs_up) << c.what << ": action " << m.action << " to " << m.target_x << ", "
                                          << m.target_z;
    }
}

TEST_F(Machine, FieldingPracticeGivesTheFielderToTheUserAndTheBallBackHome) {
    Settings s;
    s.game_mode = GM_FIELDING_PRACTICE;
    s.program_state = PS_HUMAN_FIELDS;
    Configure(s);
    CreateMatchActors();
    Actor* ss = Fielder(5);
    prefs_head.auto_fielding = 1;
    auto_fielding_cancelled = 0;
    ball_actor->motion->action = BALL_BATTED;
    user_takes_fielder(ss);
    EXPECT_EQ(ss->motion->action, 139) << "no AUTO FIELDING in practice";
    set_actor_position(ball_actor, 700, 10, 900);
    field_ball(ss);
    EXPECT_EQ(ss->motion->action, 139);
    EXPECT_EQ(ball_actor->motion->x, 0);
    EXPECT_EQ(ball_actor->motion->z, 0);
}

}  // namespace

namespace {

TEST_F(Plays, TheDerbyPitchesAfterThirtyFramesOrAtOnceOnUp) {
    for (bool press : {false, true}) {
        Begin(GM_DERBY, PS_HUMAN_BATS, 0);
        const ActorMotion& p = *pitcher_actor->motion;
        ASSERT_LT(RunUntil([&] { return p.action == 39; }), 300);
        EXPECT_EQ(p.sub_state, 30);
        if (press) SetPad(pad_one_, 1u << 26, 1u << 26);  // the batter's pad
        const int frames = RunUntil([&] { return p.action == 126; });
        SetPad(pad_one_, 0);
        EXPECT_EQ(frames, press ? 1 : 30) << (press ? "up pressed" : "the countdown");
        EXPECT_EQ(pitcher_actor->sequence->animation, 30);
        ASSERT_LT(RunUntil([] { return pitch_in_flight(); }), 200);
        EXPECT_EQ(released_pitch.type, 1) << "the derby throws fastballs";
        EXPECT_LE(std::abs(released_pitch.target_x), 6);
        EXPECT_EQ(released_pitch.target_z, -released_pitch.target_x);
        EXPECT_LE(std::abs(released_pitch.target_y - strike_zone.centre), 6);
    }
}

}  // namespace

namespace {

TEST_F(Plays, BallFourWalksTheBatterFirstOrAwardsTheBasesAtOnce) {
    for (uint8_t state : {PS_HUMAN_BATS, PS_HUMAN_FIELDS}) {
        Begin(GM_EXHIBITION, state, 0);
        const ActorMotion& p = *pitcher_actor->motion;
        if (state == PS_HUMAN_FIELDS) {
            // The user's pitch, chosen and delivered as the meter would.
            ASSERT_LT(RunUntil([&] { return p.action == 90; }), 300);
            pitch_request = {1, 0, static_cast<int16_t>(strike_zone.centre), 0};
            SetPad(pad_two_, 1u << 26, 1u << 26);
            Frame();
            SetPad(pad_two_, 0);
            post_event_next(99);
            Frame();
            SetPad(pad_two_, 1u << 10, 1u << 10);
            Frame();
            SetPad(pad_two_, 0);
            post_event_next(75);
        }
        ASSERT_LT(PitchFrames([&] { return pitch_in_flight(); }), 300);
        balls = 3;
        strike_zone.bottom = strike_zone.top = -1000;  // wherever it goes, it is outside
        ASSERT_LT(PitchFrames([&] { return catcher_actor->motion->action == 136; }), 200) << "ball four";
        if (state == PS_HUMAN_BATS) {
            EXPECT_EQ(batter_actor->motion->action, 186) << "the batter walks first";
            EXPECT_EQ(play_record.walk, 0);
        } else {
            EXPECT_NE(batter_actor->motion->action, 186) << "no walk to first";
            // The award waits only for the camera's move to the high view, which
            // the rig does not step: the camera is put there.
            View(10);
            EXPECT_LT(RunUntil([] { return play_record.walk == 1; }), 3) << "the bases awarded";
            EXPECT_EQ(Runner(0)->motion->player_id, batter_actor->motion->player_id);
        }
    }
}

}  // namespace

namespace {

// A derby inning whole: three pitches on the countdown, one the batter calls for
// at once, each caught and returned; then the inning's third out (the derby's
// outs are its driver's to count), the batter's walk off, the panel, and a
// press that goes on to the next inning or ends the derby. The trace's hash.
class Derby : public Plays {
protected:
    uint64_t Inning(uint8_t innings, uint8_t inning) {
        Begin(GM_DERBY, PS_HUMAN_BATS, 0);
        derby_innings = innings;
        derby_inning = inning;
        derby_over = 0;
        const ActorMotion& p = *pitcher_actor->motion;
        for (int pitch = 0; pitch < 4; ++pitch) {
            EXPECT_LT(RunUntil([&] { return p.action == 39 && ball_actor->motion->action == BALL_WITH_PITCHER; }),
                      400)
                << "pitch " << pitch << ": the pitcher has the ball on the mound";
            const bool press = pitch == 3;
            if (press) SetPad(pad_one_, 1u << 26, 1u << 26);
            const int frames = RunUntil([&] { return p.action == 126; });
            SetPad(pad_one_, 0);
            EXPECT_EQ(frames, press ? 1 : 30) << "pitch " << pitch;
            EXPECT_LT(RunUntil([] { return pitch_in_flight(); }), 200) << "pitch " << pitch;
            EXPECT_EQ(released_pitch.type, 1) << "pitch " << pitch;
            EXPECT_LT(RunUntil([&] { return catcher_actor->motion->action == 53; }), 200)
                << "pitch " << pitch << ": the catcher returns the ball";
            EXPECT_EQ(strikes, 0) << "the derby counts no strikes";
        }
        EXPECT_LT(RunUntil([&] { return p.action == 39 && ball_actor->motion->action == BALL_WITH_PITCHER; }), 400);
        outs = 3;
        batter_actor->motion->action = 66;
        move_actor_to(20 * 256, batter_actor, static_cast<int16_t>(batter_actor->motion->x - 300), 0,
                      static_cast<int16_t>(batter_actor->motion->z - 300));
        View(2);  // the walk waits while the camera is at the batting view
        EXPECT_LT(RunUntil([&] { return batter_actor->motion->action == 100; }), 400) << "the batter walks off";
        const ActorMotion& panel = *derby_status_actor->motion;
        EXPECT_EQ(panel.action, 192);
        const uint16_t sub = p.sub_state;
        RunFrames(40);
        EXPECT_EQ(panel.action, 192) << "the panel waits for a press";
        EXPECT_EQ(p.sub_state, sub) << "no countdown while the panel is up";
        EXPECT_FALSE(pitch_in_flight());
        SetPad(pad_one_, 1u << 4, 1u << 4);
        Frame();
        SetPad(pad_one_, 0);
        return trace_hash();
    }
};

TEST_F(Derby, AnInningEndsOnThePanelGoingOnOrEndingTheDerby) {
    const uint64_t first = Inning(3, 1);
    EXPECT_EQ(derby_status_actor->motion->action, 191) << "the next inning";
    EXPECT_TRUE(event_is_set(152)) << "the play ends";
    EXPECT_EQ(derby_over, 0u);
    EXPECT_EQ(Inning(3, 1), first) << "the same frames twice";
    ExpectTrace(0x708895ea4f7948eull);
    Inning(3, 3);
    EXPECT_EQ(derby_over, 1u) << "no inning left";
    EXPECT_EQ(derby_status_actor->motion->action, 192);
    EXPECT_FALSE(event_is_set(152));
}

}  // namespace

namespace {

// A drive to the gap between left and centre with a runner going from second:
// the centre fielder gets to it deep and throws towards second, beyond his arm,
// so the throw goes to the shortstop in the cut-off spot. He catches it with no
// runner moving and the play ends. The trace's hash.
uint64_t Plays::DeepDrive() {
    Begin(GM_EXHIBITION, PS_HUMAN_BATS, 0);
    const ActorMotion& p = *pitcher_actor->motion;
    PitchFrames([&] { return p.action == 39; });
    Actor* cf = Fielder(8);
    Actor* ss = Fielder(5);
    const ActorMotion& m = *cf->motion;
    Actor* second = PlaceRunner(1, 2);
    const double k = 80 / std::hypot(static_cast<double>(m.x), static_cast<double>(m.z));
    LaunchBattedBall(static_cast<int16_t>(m.x * k * 1.25), 9, static_cast<int16_t>(m.z * k * 0.7));
    Batted();
    fielder_assignment[7] = ASSIGN_GO_FOR_BALL;
    fielder_assignment[4] = ASSIGN_RELAY_FIRST;
    fielder_assignment[2] = ASSIGN_COVER_FIRST;
    fielder_assignment[3] = ASSIGN_COVER_FIRST + 1;
    fielder_assignment[1] = ASSIGN_COVER_HOME;
    // Once the ball is fielded the second assignments hold.
    for (int i = 0; i < 9; ++i) fielder_alt_assignment[i] = fielder_assignment[i];
    fielder_alt_assignment[7] = ASSIGN_HOLD;
    fielders_react_to_contact();
    run_to_next_base(second, 79);
    EXPECT_LT(RunUntil([&] { return ball_actor->motion->action == BALL_THROWN; }, fieldrig::STEP_1, 400), 400);
    EXPECT_EQ(ball_owner_role, 8) << "the centre fielder threw";
    EXPECT_GE(approx_distance(static_cast<int16_t>(1080 - m.x), static_cast<int16_t>(1080 - m.z)), throw_range(cf))
        << "second is beyond his arm";
    EXPECT_EQ(relay_throw, 1);
    EXPECT_EQ(relay_man_role, 5);
    EXPECT_EQ(throw_receiver_role, 5) << "to the shortstop";
    EXPECT_EQ(throw_target.x, ss->motion->x);
    EXPECT_EQ(throw_target.z, ss->motion->z);
    bool caught = false;
    EXPECT_LT(RunUntil(
                  [&] {
                      caught |= ss->motion->action == 138;
                      return ball_actor->motion->action == BALL_WITH_PITCHER;
                  },
                  fieldrig::STEP_1, 400),
              400);
    EXPECT_TRUE(caught) << "the cut-off man takes the throw";
    EXPECT_EQ(relay_throw, 0) << "the play ended, the throw set up no further";
    EXPECT_EQ(outs, 0);
    return trace_hash();
}

TEST_F(Plays, ADeepDriveIsRelayedThroughTheCutOffMan) {
    const uint64_t first = DeepDrive();
    EXPECT_EQ(DeepDrive(), first) << "the same frames twice";
    ExpectTrace(0x48704595216df312ull);
}

}  // namespace

namespace {

// A hard ground ball ten degrees to the shortstop's side, played at seven ticks
// a frame: he dives, and the catch loop over the seven ticks' segments finds
// the ball, so he has it; then the throw to first. The trace's hash.
uint64_t Plays::DiveAtStepSeven() {
    GroundBallAtShortstop(0x5A5A, 45, 10);
    const ActorMotion& m = *Fielder(5)->motion;
    bool dived = false;
    int caught_in_dive = 0;
    EXPECT_LT(RunUntil(
                  [&] {
                      dived |= m.action == 171;
                      if (dived && !caught_in_dive && ball_owner_role == 5) caught_in_dive = frames();
                      return ball_actor->motion->action == BALL_THROWN;
                  },
                  fieldrig::STEP_7, 200),
              200);
    EXPECT_TRUE(dived) << "he dives";
    EXPECT_GT(caught_in_dive, 0) << "and has the ball";
    EXPECT_EQ(ball_owner_role, 5);
    EXPECT_EQ(throw_receiver_role, 3) << "then throws to first";
    return trace_hash();
}

TEST_F(Plays, ADiveAtSevenTicksAFrameSkipsNoSegment) {
    const uint64_t first = DiveAtStepSeven();
    EXPECT_EQ(DiveAtStepSeven(), first) << "the same frames twice";
    ExpectTrace(0x23f64ade7346f437ull);
}

}  // namespace

namespace {

// Where the game's generator is drawn, scenario by scenario: from contact to
// the end of the play, or over the pitch. A draw that moves, or one more, shows.
TEST_F(Plays, TheGeneratorsDrawsByScenario) {
    // A seed whose first draw is (misplay) or is not (clean) a misplay of a fast ground ball.
    auto error_seed = [](bool misplay) {
        for (uint16_t seed = 1;; ++seed) {
            rng_seed = seed;
            if ((rand16() % 100 > 97) == misplay) return seed;
        }
    };
    // From contact to the end of the play.
    auto play = [&](const std::function<void()>& contact, const std::function<bool()>& ended) {
        contact();
        const uint16_t from = rng_seed;
        EXPECT_LT(RunUntil(ended), 2000);
        return DrawsSince(from);
    };
    auto ground_ball = [&](uint16_t seed, double speed, uint8_t errors) {
        return play(
            [&] {
                GroundBallAtShortstop(seed, speed);
                prefs_head.errors = errors;
                play_record.kept70 = 0xFFFF;  // no misplay yet in this play
            },
            [] { return event_is_set(152) != 0; });
    };
    auto fly = [&] {
        return play(
            [&] {
                Begin(GM_EXHIBITION, PS_HUMAN_BATS, 0);
                const ActorMotion& p = *pitcher_actor->motion;
                PitchFrames([&] { return p.action == 39; });
                BallAtFielder(8, 47, 40);
                prefs_head.errors = 1;
            },
            [] { return ball_actor->motion->action == BALL_WITH_PITCHER; });
    };
    // The pitcher's fidget only shows: it draws from the looks generator.
    int looks_draws[2] = {0, 0};
    auto idle = [&](int preset) {
        Begin(GM_EXHIBITION, PS_HUMAN_BATS, preset);
        const uint16_t from = rng_seed;
        looks_random.reseed(0x1234);
        for (int i = 0; i < 46; ++i) pitcher_idle_step();
        for (uint16_t r = 0x1234; r != looks_random.seed && looks_draws[preset] < 10; r = lfsr16_step(r))
            ++looks_draws[preset];
        return DrawsSince(from);
    };
    int pitch = 0;
    ComputerPitch(&pitch);
    struct Case {
        const char* what;
        int draws, expected;
    };
    const Case cases[] = {
        {"the computer's pitch: the script's three, the wind-up's choice and the delivery's", pitch, 5},
        {"a ground ball with errors off: none", ground_ball(0x5A5A, 40, 0), 0},
        {"a ground ball with errors on, fielded cleanly: the error test", ground_ball(error_seed(false), 55, 1), 1},
        {"a bobble: the error test, three to knock it loose, no second misplay", ground_ball(error_seed(true), 55, 1),
         4},
        {"a fly caught in centre with errors on: the catch's error test", fly(), 1},
        {"the pitcher idle in the batting view: none (the fidget's draw is the looks generator's)", idle(0), 0},
        {"the pitcher idle in the pitching view: none", idle(1), 0},
        {"the fidget in the batting view, from the looks generator", looks_draws[0], 1},
        {"no fidget in the pitching view", looks_draws[1], 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.draws, c.expected) << c.what;
}

}  // namespace
