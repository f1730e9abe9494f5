// Movement: straight runs and their arrival, the roles' spots, turning to the
// play, the start of a throw, the pads of the two sides and the fielder the
// human steers, round the wall and off the screen's edge.
#include <gtest/gtest.h>

#include <string>

#include "foundation/intmath.h"
#include "foundation/pc_input.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitcher.h"
#include "onfield/sequence.h"
#include "onfield/walls.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

// These tests place actors by hand, call one movement function or run whole frames, and read the
// result back from the actor's motion, render and sequence data. The earlier tests call the
// functions directly, many of them through a table of cases. The PadFielder tests set a pad, then
// run frames so that pad_fielder_update turns the held bits into a step relative to the camera.
// Actors must exist before anything is placed, so the fixtures create them in SetUp, and again
// whenever the settings change. Steps inside one test often build on the state left by the step
// before.
constexpr uint32_t RIGHT = 1u << 25, UP = 1u << 26, LEFT = 1u << 27, DOWN = 1u << 28;
constexpr uint32_t BURST = 1u << 15, DIVE = 1u << 9;

// Joins a whole part and its 256ths into one number, so a speed can be compared in one go: 12 and
// 128 give 3200, which is 12.5. The fraction counts upwards for negative values too: -1 and 128
// give -128, or -0.5.
int32_t Join(int16_t i, uint16_t f) { return int32_t{i} * 256 + f; }

class Movement : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    // The actors made in SetUp belong to the default settings, so they are created again after
    // Configure.
    void Start(const Settings& s) {
        Configure(s);
        CreateMatchActors();
    }
    ActorMotion& M(Actor* a) { return *a->motion; }
};

TEST_F(Movement, ARunTakesWholeTicks) {
    Actor* f = Fielder(3);
    set_actor_position(f, 0, 0, 0);
    // The tick count is rounded first and the speed is then worked out again from it. At 12 inches
    // a tick 100 inches need 8.33 ticks, so he gets 8 ticks of 12.5 inches and ends on the target.
    EXPECT_EQ(move_actor_to(12 * 256, f, 100, 0, 0), 8) << "8.33 ticks";
    EXPECT_EQ(Join(M(f).vel_x, M(f).vel_frac_x), 100 * 256 / 8) << "12.5 inches a tick";
    EXPECT_EQ(M(f).target_x, 100);
    EXPECT_EQ(M(f).move_clock, 0);
    EXPECT_EQ(f->render->facing, 2);
    // The call before set only a velocity, so he still stands at x 0 and has 110 inches to go: ten
    // ticks of 11 with nothing to round.
    EXPECT_EQ(run_at_mph(20, 51, f, 110, 0, 0), 10) << "20 mph is 11 inches a tick";
    EXPECT_EQ(Join(M(f).vel_x, M(f).vel_frac_x), 11 * 256);
    EXPECT_EQ(M(f).action, 51);
    // A speed of zero must not end in a division by zero; the count becomes 1 and the whole 300
    // inches go into a single tick.
    EXPECT_EQ(move_actor_to(0, f, 300, 0, 40), 1) << "no speed: one tick";
    EXPECT_EQ(M(f).vel_x, 300);
    set_actor_position(f, 10, 0, 10);
    // Only the height differs here. The tick count comes from the ground distance, which is zero,
    // so vel_y must take the 50 inches undivided.
    EXPECT_EQ(move_actor_to(12 * 256, f, 10, 50, 10), 0);
    EXPECT_EQ(M(f).vel_y, 50) << "no ticks: the whole difference at once";
}

TEST_F(Movement, SendingAnActorWhereHeStandsKeepsHimIdle) {
    Actor* f = Fielder(4);
    set_actor_position(f, 500, 0, 600);
    M(f).action = 131;
    M(f).vel_x = 0;
    // The target equals his position, so neither the action nor the velocity may change, though
    // the target is still stored.
    send_actor_to(3072, f, 500, 600, 67);
    EXPECT_EQ(M(f).action, 131);
    EXPECT_EQ(M(f).vel_x, 0);
    EXPECT_EQ(M(f).target_x, 500);
    send_actor_to(3072, f, 900, 600, 67);
    EXPECT_EQ(M(f).action, 67);
    EXPECT_GT(M(f).vel_x, 0);
    // A diving fielder asked to idle only takes the target; the dive plays out.
    start_sequence_in_set(f, 65, 30, 31, 1);
    // He stands at x 500 with the velocity of the run towards 900. The new target at x 20 lies
    // behind him, so a fresh move would turn vel_x negative; a positive one shows that the old
    // motion goes on.
    send_actor_to(3072, f, 20, 30, 131);
    EXPECT_EQ(M(f).action, 209);
    EXPECT_EQ(M(f).target_x, 20);
    EXPECT_GT(M(f).vel_x, 0) << "no new move";
}

TEST_F(Movement, ArrivalByTargetOvershootAndDistance) {
    struct Case {
        const char* what;
        // Position before the last step, position now, and the target, all on the ground plane.
        int16_t sx, sz, x, z, tx, tz;
        int arrived;
    };
    // The 24 inch limit is exclusive: a gap of exactly 24 has not arrived. The last two cases end
    // on the same spot, about 28 inches from the same target, and differ only in where the step
    // began. From (95, -5), some 7 inches off, the step led away from the target, which counts as
    // having reached it.
    const Case cases[] = {
        {"on the target", 0, 0, 100, 100, 100, 100, 1},
        {"two inches past it", 0, 0, 102, 0, 100, 0, 1},
        {"past it on z only", 0, 0, 100, 51, 100, 50, 1},
        {"short, far off", 0, 0, 60, 0, 100, 0, 0},
        {"within 24", 0, 0, 80, 5, 100, 10, 1},
        {"just 24 away", 0, 0, 100, -14, 100, 10, 0},
        {"the last step took him away", 95, -5, 80, -20, 100, 0, 1},
        {"as far as before the step", 80, -18, 80, -20, 100, 0, 0},
    };
    Actor* f = Fielder(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The motion is filled in directly and no tick runs. The same fielder serves for each
        // case, so all six values are written anew.
        ActorMotion& m = M(f);
        m.start_x = c.sx;
        m.start_z = c.sz;
        m.x = c.x;
        m.z = c.z;
        m.target_x = c.tx;
        m.target_z = c.tz;
        EXPECT_EQ(arrived(f), c.arrived);
    }
}

TEST_F(Movement, SpotsOfTheRolesAndOfTheAlignment) {
    struct Case {
        int role;
        int16_t x, z;
    };
    for (const Case c : {Case{1, -72, -72}, Case{2, 513, 513}, Case{3, 1080, 0}, Case{5, 540, 1080},
                         Case{7, 3600, 400}, Case{11, -32, -32}, Case{32, -84, -102}, Case{35, -48, 1128}}) {
        // Starts from values that are no case's answer, so an output left unwritten fails the
        // comparison.
        int16_t x = 1, z = 1;
        get_role_home_spot(*actor_role(c.role)->global, &x, &z);
        EXPECT_EQ(x, c.x) << c.role;
        EXPECT_EQ(z, c.z) << c.role;
    }
    // The alignment's entries: first, second, third, short, left, centre, right.
    const int entry_of_role[] = {0, 0, 0, 0, 1, 3, 2, 6, 5, 4};
    // The same spot is asked for in two ways, by the fielder's role and by the alignment's own
    // entry number. The first three places of the table only fill the gap below role 3.
    for (int role = 3; role <= 9; ++role) {
        int16_t x = 0, z = 0, ax = 0, az = 0;
        fielder_home_spot(Fielder(role), &x, &z);
        fielder_alignment_spot(static_cast<uint8_t>(entry_of_role[role]), &ax, &az);
        EXPECT_EQ(x, ax) << role;
        EXPECT_EQ(z, az) << role;
    }
    int16_t x = 7, z = 7;
    fielder_home_spot(Fielder(2), &x, &z);
    EXPECT_EQ(x, 513);
    // The batter has no fielding spot, so the 513 expected next is what the catcher's call left in
    // x.
    fielder_home_spot(batter_actor, &x, &z);
    EXPECT_EQ(x, 513) << "others are left as they are";
}

TEST_F(Movement, FacingThePlayBySituation) {
    Actor* f = Fielder(4);  // second base, at his spot
    ActorMotion& b = M(ball_actor);
    Actor* runner = PlaceRunner(1, 1);
    runner->motion->action = 79;  // running
    set_actor_position(f, 1200, 0, 1200);
    stop_at_position(f);
    camera_place(100, 100, 100, 0, 0, 45, 0, 0, 0, 50, 0);  // at no preset
    set_actor_position(ball_actor, 2000, 50, 900);
    b.target_x = 2500;
    b.target_z = 1200;
    auto faced = [&] { return f->render->facing; };
    // The expected facing is computed from (1200, 1200), so it holds only while the fielder stays
    // on that spot.
    auto facing_to = [&](int16_t x, int16_t z) {
        return facing_of_heading(fixed_atan2(static_cast<int16_t>(x - 1200), static_cast<int16_t>(z - 1200)));
    };
    b.action = BALL_BATTED;
    face_the_play(f);
    EXPECT_EQ(faced(), facing_to(2000, 900)) << "a batted ball: the ball";
    b.action = BALL_THROWN;
    face_the_play(f);
    EXPECT_EQ(faced(), facing_to(2500, 1200)) << "a throw elsewhere: its target";
    // The throw now ends on his own spot. There is no direction from a point to itself, so he must
    // look at the ball instead.
    b.target_x = 1200;
    b.target_z = 1200;
    face_the_play(f);
    EXPECT_EQ(faced(), facing_to(2000, 900)) << "a throw to him: the ball";
    b.action = BALL_HELD;
    set_actor_position(runner, 1080, 0, 300);
    face_the_play(f);
    EXPECT_EQ(faced(), facing_to(1080, 300)) << "a held ball: the lead runner";
    // His target is now the very spot of the lead runner, which is what moves his look on to home
    // plate.
    f->motion->target_x = 1080;
    f->motion->target_z = 300;
    face_the_play(f);
    EXPECT_EQ(faced(), facing_to(0, 0)) << "heading for the lead runner: home plate";
    runner->motion->action = 80;
    b.action = BALL_BATTED;
    face_the_play(f);
    EXPECT_EQ(faced(), facing_to(0, 0)) << "nobody running: home plate";
    // The ball is still batted and the runner is running again, yet in this mode home plate is
    // expected.
    game_mode = GM_FIELDING_PRACTICE;
    runner->motion->action = 79;
    face_the_play(f);
    EXPECT_EQ(faced(), facing_to(0, 0));
    EXPECT_EQ(f->sequence->animation, 58) << "and he stands";
}

TEST_F(Movement, AThrowStartsByItsLength) {
    Actor* ss = Fielder(5);
    set_actor_position(ss, 540, 0, 1080);
    // From (540, 1080) to (1080, 0) is about 1207 inches, which takes the long throw's animation
    // and sprite set. The second throw, to (700, 1000), covers about 179 and takes the short
    // one's.
    start_throw_motion(ss, 1080, 0);
    EXPECT_EQ(M(ss).action, 169);
    EXPECT_EQ(ss->sequence->animation, 60);
    EXPECT_EQ(ss->sequence->sprite_set, 32);
    // The event raised by the throw is looked up only after the lists have been swapped.
    swap_event_lists();
    EXPECT_EQ(event_is_set(28), 1);
    start_throw_motion(ss, 700, 1000);
    EXPECT_EQ(ss->sequence->animation, 70);
    EXPECT_EQ(ss->sequence->sprite_set, 34);
    int16_t x = 5, z = 5;
    lead_runner_spot(&x, &z);
    EXPECT_EQ(x, 5) << "no runner: unchanged";
    // With two men on, the one farther along is the lead runner, so the answer is third base at
    // (0, 1080).
    PlaceRunner(1, 1);
    PlaceRunner(2, 3);
    lead_runner_spot(&x, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 1080);
}

TEST_F(Movement, PadDirectionsPreferUpAndLeft) {
    struct Case {
        uint32_t held;
        uint16_t dir;
    };
    // Directions count clockwise from up in steps of 45 degrees. When opposite keys are held
    // together, up beats down and left beats right: up with down gives 0, left with right gives 6.
    // Buttons that are not directions do not count.
    const Case cases[] = {
        {UP, 0},           {UP | RIGHT, 1},    {RIGHT, 2},         {DOWN | RIGHT, 3},    {DOWN, 4},
        {DOWN | LEFT, 5},  {LEFT, 6},          {UP | LEFT, 7},     {UP | DOWN, 0},       {LEFT | RIGHT, 6},
        {0, PAD_NO_DIRECTION}, {BURST, PAD_NO_DIRECTION},
    };
    for (const Case c : cases) {
        SetPad(pad_one_, c.held);
        EXPECT_EQ(pad_direction(&pad_one_), c.dir) << std::hex << c.held;
    }
    EXPECT_EQ(pad_direction(nullptr), PAD_NO_DIRECTION);
}

// Each side's pads, and none for fielding where nobody fields.
TEST_F(Movement, ThePadsOfTheFieldingAndTheBattingSide) {
    struct Case {
        uint8_t mode;
        uint8_t half;
        Pad* fielding;
        Pad* batting;
    };
    Pad* one = &pad_one_;
    Pad* two = &pad_two_;
    // In an exhibition the half inning decides who fields. The practice and network cases with
    // half 0 give the field to pad one all the same, and the derby and batting practice have no
    // fielding pad.
    const Case cases[] = {
        {GM_EXHIBITION, 0, two, one}, {GM_EXHIBITION, 1, one, two}, {GM_PITCHING_PRACTICE, 0, one, two},
        {GM_FIELDING_PRACTICE, 1, one, two}, {GM_DERBY, 0, nullptr, one}, {GM_BATTING_PRACTICE, 1, nullptr, one},
        {GM_NETWORK, 0, one, two},
    };
    for (const Case& c : cases) {
        game_mode = c.mode;
        half_inning = c.half;
        // Both outputs start at a pad that is never the answer, so a null result must have been
        // written by the call.
        Pad* f = &idle_pad;
        Pad* b = &idle_pad;
        get_player_pads(&f, &b);
        EXPECT_EQ(f, c.fielding) << int(c.mode) << "/" << int(c.half);
        EXPECT_EQ(b, c.batting) << int(c.mode) << "/" << int(c.half);
        // Either output may be null when the caller wants just the other.
        get_player_pads(nullptr, &b);  // one output alone
        EXPECT_EQ(b, c.batting);
    }
}

class PadFielder : public Movement {
protected:
    // Start creates the actors anew, so the camera, the centre fielder and his update function are
    // set only after it.
    void SetUp() override {
        Movement::SetUp();
        Settings s;
        s.program_state = PS_HUMAN_FIELDS;
        s.camera_speed = 2;
        Start(s);
        // The camera stands at (-500, -500) with a yaw of 45 degrees, so its line of sight runs
        // over the fielder at (2000, 2000), and up on the pad moves him equally on x and z.
        camera_set_second(-500, 300, -500, 10, 0, 45, 0, 0, 0, 60, 0);
        cf_ = Fielder(8);
        cf_->update = pad_fielder_update;
        set_actor_position(cf_, 2000, 0, 2000);
    }
    Actor* cf_ = nullptr;
};

TEST_F(PadFielder, HeRunsAwayFromTheCameraUntilTheWallStopsHim) {
    SetPad(pad_two_, UP);  // the fielding side's pad: side 1 fields in the top half
    Frame();
    const ActorMotion& m = *cf_->motion;
    // The run speed is in 256ths of an inch; the shift leaves whole inches a frame. Along 45
    // degrees each axis gets 0.707 of that.
    const int32_t step = static_cast<int32_t>(run_speed_of(cf_) >> 8);
    EXPECT_NEAR(m.x - 2000, step * 0.707, 1);
    EXPECT_EQ(m.x - 2000, m.z - 2000) << "straight away from the camera";
    EXPECT_EQ(m.vel_x, m.x - 2000) << "the step of the frame";
    SetPad(pad_two_, UP | BURST);
    const int16_t before = m.x;
    Frame();
    EXPECT_GT(m.x - before, step * 0.707 * 1.2);
    // A blocked step leaves him without velocity, which is how the wall shows here. The bound
    // keeps a fielder who never stops from passing.
    const int n = RunUntil([&] { return m.vel_x == 0; });
    EXPECT_LT(n, 400);
    EXPECT_TRUE(spot_is_clear(m.x, m.z));
    // These two checks bracket the stopping place: 36 inches farther on x is still inside, 80
    // farther on both axes is outside.
    EXPECT_FALSE(beyond_wall(static_cast<int16_t>(m.x + 36), m.z));
    EXPECT_TRUE(beyond_wall(static_cast<int16_t>(m.x + 80), static_cast<int16_t>(m.z + 80))) << "up at the wall";
    RunFrames(5);
    EXPECT_TRUE(spot_is_clear(m.x, m.z)) << "held there";
    ExpectTrace(0x526818bffdafc03full);
    ExpectNoDraws();
}

TEST_F(PadFielder, ADiagonalRunsAtFortyFiveDegreesToTheCamerasLine) {
    SetPad(pad_two_, UP | RIGHT);
    Frame();
    EXPECT_GT(cf_->motion->x, 2000);
    EXPECT_EQ(cf_->motion->z, 2000) << "the camera looks along 45 degrees: up and right is 90";
    EXPECT_EQ(cf_->render->facing, 2);
}

// A step into the wall is tried at its full length and at seven halvings, each
// half as far from the fielder; the first clear one is taken.
TEST_F(PadFielder, AStepIntoTheWallIsHalvedUpToSevenTimes) {
    // Walks outwards an inch at a time, so the halving test needs no fixed number for the wall.
    int16_t edge = 1440;  // the farthest clear spot out along x from the park centre
    while (spot_is_clear(static_cast<int16_t>(edge + 1), 1440)) ++edge;
    // Guards against a scan that stopped early for a reason other than the wall.
    ASSERT_GT(edge, 3000);
    set_actor_position(cf_, static_cast<int16_t>(edge - 15), 0, 1440);
    // The tries are 1280, 640, 320 and so on down to 10. From 15 inches short of the edge a step
    // of 20 would end 5 beyond it, so only the last try, 10, is clear.
    EXPECT_EQ(pad_step_towards(cf_, static_cast<int16_t>(edge - 15 + 1280), 1440, 0), 1);
    EXPECT_EQ(cf_->motion->x, edge - 15 + 10) << "1280 halved seven times";
    set_actor_position(cf_, static_cast<int16_t>(edge - 5), 0, 1440);
    // From 5 inches short even the smallest step, 10, ends 5 beyond the edge, so the call reports
    // 0 and does not move him.
    EXPECT_EQ(pad_step_towards(cf_, static_cast<int16_t>(edge - 5 + 1280), 1440, 0), 0);
    EXPECT_EQ(cf_->motion->x, edge - 5) << "no clear spot: he stays";
}

TEST_F(PadFielder, ADiveWithoutADirectionIsAJumpInPlace) {
    SetPad(pad_two_, 0, DIVE);
    Frame();
    EXPECT_EQ(cf_->sequence->animation, 64);
    EXPECT_EQ(cf_->motion->action, 170);
    EXPECT_EQ(cf_->motion->vel_x, 0);
    EXPECT_EQ(cf_->motion->x, 2000);
    // Takes him out of the jump just started, so that the next press is judged afresh.
    cf_->motion->action = 82;
    SetPad(pad_two_, UP, DIVE);
    Frame();
    EXPECT_EQ(cf_->sequence->animation, 65);
    EXPECT_EQ(cf_->motion->action, 171);
    // A dive goes at one and a half times the run speed. The product is taken before the shift to
    // keep the fraction: 11.5 inches gives 17, while shifting first would give 16.
    const int16_t d = static_cast<int16_t>((run_speed_of(cf_) * 3 / 2) >> 8);
    EXPECT_EQ(cf_->motion->vel_z, fixed_cos_mul(45, d));
    EXPECT_EQ(cf_->motion->vel_x, fixed_sin_mul(45, d));
    cf_->motion->action = 89;  // carrying the ball: no dive
    SetPad(pad_two_, UP, DIVE);
    Frame();
    EXPECT_NE(cf_->motion->action, 171);
}

// Without a 3D view no ground point projects, so no spot is on screen: with the
// camera on its presets (or without the SMOOTH camera) he stands and faces the play.
TEST_F(PadFielder, OffTheScreenHeStands) {
    const CameraView& p = camera_presets[4];
    camera_set_second(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    // The rest of the test depends on the camera counting as on its preset, so it stops here if
    // that fails.
    ASSERT_TRUE(camera_at_preset(4));
    SetPad(pad_two_, UP);
    RunFrames(3);
    EXPECT_EQ(cf_->motion->x, 2000);
    EXPECT_EQ(cf_->motion->z, 2000);
    EXPECT_EQ(cf_->sequence->animation != ANIM_NONE, true) << "standing facing the play";
    // He is standing on this very spot inside the park, so it is the view and not the wall that
    // makes it unclear.
    EXPECT_FALSE(spot_is_clear(2000, 2000));
    game_options.camera_speed = 0;
    EXPECT_FALSE(spot_is_clear(1000, 1000));
}

}  // namespace
