// The batter at the plate: the computer's swing timer, the human's swings and
// bunts, the hit batsman, contact and the fungo hits of fielding practice.
#include <gtest/gtest.h>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "league/match_stats.h"
#include "match/game_frame.h"
#include "match/banners.h"
#include "onfield/ball.h"
#include "onfield/camera.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/launch.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/walls.h"
#include "tests/support/banner_probe.h"
#include "tests/support/field_rig.h"
#include "tests/support/wall_fixture.h"

namespace {

using fieldrig::Settings;

class Batting : public fieldrig::FieldRig {
protected:
    void Start(uint8_t mode, uint8_t state) {
        Settings s;
        s.game_mode = mode;
        s.program_state = state;
        Configure(s);
        CreateMatchActors();
        set_strike_zone();
    }
    void SetUp() override {
        FieldRig::SetUp();
        Start(GM_EXHIBITION, PS_HUMAN_FIELDS);  // the computer bats
    }
    // One batter update with `ticks` whole ticks this frame and the event in this frame's list.
    void Update(int16_t ticks, GameEvent ev = EV_NULL) {
        physics_step = {ticks, 0, ticks, 0};
        reset_event_lists();
        if (ev != EV_NULL) post_event_now(ev);
        batter_update(batter_actor);
    }
    ActorMotion& B() { return *batter_actor->motion; }
};

// A frame that passes more ticks than a countdown holds ends it in that frame.
TEST_F(Batting, CountdownsEndInTheFrameThatPassesThem) {
    struct Case {
        uint16_t action;
        uint16_t timer;
        int16_t ticks;
        uint16_t after;
    };
    const Case cases[] = {
        {215, 3, 7, 83},  // the swing delay: the stride starts
        {215, 7, 7, 83},
        {215, 8, 7, 215},
    };
    for (const Case& c : cases) {
        B().action = c.action;
        B().sub_state = c.timer;
        pitch_ticks = 20;
        Update(c.ticks);
        EXPECT_EQ(B().action, c.after) << c.timer << " less " << c.ticks;
        if (c.after == 83) {
            EXPECT_EQ(B().sub_state, 14) << "the swing comes 6 ticks before the plate";
        }
    }
    Start(GM_FIELDING_PRACTICE, PS_HUMAN_FIELDS);
    B().action = 86;
    B().sub_state = 3;
    hide_all_banners();
    Update(7);
    EXPECT_EQ(B().sub_state, 30) << "the fungo swing starts and the wait restarts";
    EXPECT_EQ(batter_actor->sequence->animation, 22);
    EXPECT_NE(find_banner(11), nullptr);
}

// The computer strides 11 ticks before the plate and swings 5 ticks later; a
// pitch with fewer ticks left strides at once and swings when the plate comes.
TEST_F(Batting, TheComputerStridesElevenTicksBeforeThePlate) {
    Start(GM_DERBY, PS_HUMAN_BATS);  // the computer's derby entry always swings
    B().action = 17;
    pitch_ticks = 30;
    Update(1, 25);
    ASSERT_EQ(B().action, 215);
    EXPECT_EQ(B().sub_state, 19);
    while (B().action == 215) {
        --pitch_ticks;
        Update(1);
    }
    EXPECT_EQ(B().action, 83);
    EXPECT_EQ(pitch_ticks, 11);
    int strides = 0;
    while (B().action == 83) {
        --pitch_ticks;
        ++strides;
        Update(1);
    }
    EXPECT_EQ(B().action, 85) << "the swing";
    EXPECT_EQ(pitch_ticks, 6);
    EXPECT_EQ(strides, 5);

    B().action = 17;
    pitch_ticks = 4;  // 4 - 11 and 4 - 6 would start below 0
    Update(1, 25);
    EXPECT_EQ(B().action, 83) << "no wait";
    EXPECT_EQ(B().sub_state, 0);
    Update(1);
    EXPECT_EQ(B().action, 85) << "the swing follows at once";
}

TEST_F(Batting, EachPitchMayBeSwungAtOnce) {
    Start(GM_EXHIBITION, PS_HUMAN_BATS);
    game_options.batter_skill_1 = game_options.batter_skill_2 = 2;
    View(0);
    play_state = 23;
    swing_allowed = 0;  // he swung at the last pitch
    B().action = 17;
    release_pitch(pitcher_actor, PITCH_FASTBALL, 0, 30, 0, 90, 0);
    EXPECT_EQ(swing_allowed, 1);
    SetPad(pad_one_, 1u << 11, 1u << 11);
    SetPad(pad_two_, 1u << 11, 1u << 11);
    Update(1);
    EXPECT_EQ(B().action, 85) << "the swing";
    EXPECT_EQ(swing_allowed, 0);
}

// A human's batter waiting at the plate (speech can hold the pitch for any
// number of frames) starts his idle moves from the looks generator only.
TEST_F(Batting, IdleMovesAtThePlateLeaveTheGamesGeneratorAlone) {
    Start(GM_EXHIBITION, PS_HUMAN_BATS);
    View(0);
    play_state = 23;
    B().action = 17;
    if (pitch_meter_actor) pitch_meter_actor->render->visible = 0;  // the pitcher has not chosen yet
    looks_random.reseed(0x2468);
    const uint16_t seed = rng_seed;
    int idles = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        const bool idle_done = batter_idle_delay == 0;  // the idle move played out
        Update(1, idle_done ? GameEvent{145} : EV_NULL);
        if (idle_done) {
            ++idles;
            EXPECT_GE(batter_idle_delay, 120);
            EXPECT_LE(batter_idle_delay, 360);
        }
    }
    EXPECT_GE(idles, 8);
    EXPECT_EQ(rng_seed, seed);
    EXPECT_NE(looks_random.seed, 0x2468);
}

TEST_F(Batting, AHumanSwingCheckedWithinFiveTicksIsNoOffer) {
    Start(GM_EXHIBITION, PS_HUMAN_BATS);
    game_options.batter_skill_1 = game_options.batter_skill_2 = 2;
    View(0);
    play_state = 23;
    swing_allowed = 1;
    B().action = 17;
    ball_actor->motion->action = 3;  // a pitch in flight
    SetPad(pad_one_, 1u << 11, 1u << 11);
    SetPad(pad_two_, 1u << 11, 1u << 11);
    Update(1);
    ASSERT_EQ(B().action, 85);
    EXPECT_EQ(swing_allowed, 0);
    EXPECT_EQ(swing_tick, match_ticks);
    match_ticks += 3;
    Update(1);
    EXPECT_EQ(B().action, 162) << "checked";
    EXPECT_EQ(swing_allowed, 1);
    EXPECT_EQ(batter_offered, 0);
    // A later check keeps the offer.
    B().action = 85;
    batter_offered = 1;
    swing_allowed = 0;
    swing_tick = match_ticks;
    match_ticks += 6;
    Update(1);
    EXPECT_EQ(B().action, 162);
    EXPECT_EQ(swing_allowed, 0);
    EXPECT_EQ(batter_offered, 1);
}

TEST_F(Batting, ThreeStrikesEndTheStatesThatWaitForThePitch) {
    strikes = 3;
    const struct {
        uint16_t from, to;
    } cases[] = {{17, 198}, {75, 198}, {215, 198}, {83, 198}, {156, 160}, {157, 160}, {158, 160}};
    for (const auto& c : cases) {
        B().action = c.from;
        B().sub_state = 50;
        Update(1);
        EXPECT_EQ(B().action, c.to) << c.from;
    }
}

// Struck out while a runner still runs, the batter waits in the box; once the
// runners settle the camera makes its first move and he walks off.
TEST_F(Batting, AStrikeoutDuringARunLeavesTheBoxOnceTheRunnersSettle) {
    View(1);
    Actor* runner = PlaceRunner(1, 1);
    runner->motion->action = 79;  // running
    camera_moving = 0;
    B().action = 198;
    Update(1);
    EXPECT_EQ(B().action, 198);
    EXPECT_EQ(camera_moving, 0) << "no move while he runs";
    runner->motion->action = 80;  // on his base
    Update(1);
    EXPECT_EQ(camera_moving, 1) << "the first move";
    EXPECT_LT(RunUntil([&] {
                  camera_update();  // the match frame's camera step
                  return B().action == 100;
              }),
              200)
        << "he walks off";
}

// A pitch crossing inside the batter's boxes hits him; a hit batsman makes no contact.
TEST_F(Batting, AHitBatsmanMakesNoContact) {
    bats_left_of(batter_actor) = 0;
    B().x = 26;
    B().z = -26;
    B().action = 85;
    View(0);
    plate_crossing_point = {32, 20, -32};  // inside box A of every body class
    plate_cross_new = 1;
    pitch_crossed_plate = 1;
    ball_actor->motion->action = 3;
    Update(1);
    EXPECT_EQ(B().action, 165);
    EXPECT_EQ(hit_by_pitch, 1);
    EXPECT_EQ(try_contact(batter_actor, 0), 0);
    // A crossing over the plate misses him.
    hit_by_pitch = 0;
    B().action = 17;
    plate_crossing_point = {-10, 30, 10};
    plate_cross_new = 1;
    Update(1);
    EXPECT_NE(B().action, 165);
    EXPECT_EQ(hit_by_pitch, 0);
}

// The batter-runner takes the first free slot; with every slot taken he stays off the field.
TEST_F(Batting, ABatterWithEverySlotTakenStaysOffTheField) {
    play_record.caught_fly = 0;
    batter_to_runner();
    EXPECT_EQ(B().action, 100);
    EXPECT_EQ(Runner(0)->motion->action, 79);
    EXPECT_EQ(Runner(0)->motion->role, ROLE_RUNNER);
    EXPECT_EQ(Runner(0)->motion->player_id, B().player_id);
    EXPECT_EQ(Runner(0)->motion->base_code, 1);
    EXPECT_EQ(Runner(0)->motion->charged_player, pitcher_actor->motion->player_id);
    for (int k = 1; k < 4; ++k) PlaceRunner(k, k < 4 ? k : 3);
    const ActorMotion before = *Runner(3)->motion;
    B().action = 17;
    batter_to_runner();
    EXPECT_EQ(B().action, 100);
    EXPECT_FALSE(batter_actor->render->visible);
    EXPECT_EQ(Runner(3)->motion->player_id, before.player_id) << "nobody's slot is taken";
}

// Contact launches the ball from the plate crossing at 1.5 times the contact's velocity.
TEST_F(Batting, ContactLaunchesTheBallFromThePlateCrossing) {
    plate_crossing_point = {-3, 30, 3};
    contact_result = ContactResult{1, 20, 9, 20, 0, 0, 0};
    launch_batted_ball(ball_actor, 0);
    const ActorMotion& b = *ball_actor->motion;
    EXPECT_EQ(b.action, BALL_BATTED);
    EXPECT_EQ(b.x, -3);
    EXPECT_EQ(b.y, 30);
    EXPECT_EQ(b.z, 3);
    EXPECT_EQ(b.vel_x, 30);
    EXPECT_EQ(b.vel_y, 13);
    EXPECT_EQ(b.vel_frac_y, 128);
    EXPECT_EQ(play_phase, 3);
    EXPECT_EQ(ball_phase, 11);
}

// Contact records the batted flight into the ball path: the play then plays
// back that flight, not the path of the pitch before it.
TEST_F(Batting, ContactRecordsTheBattedFlight) {
    // The pitch's path, on past the plate.
    ball_path_count = 49;
    for (int i = 0; i < 49; ++i) ball_path[i] = {static_cast<int16_t>(-18 * i), 30, static_cast<int16_t>(-18 * i)};
    flight_tick = 48;
    plate_crossing_point = {0, 30, 0};
    contact_result = ContactResult{1, 20, 9, 20, 0, 0, 0};
    hit_ball_into_play(batter_actor);
    EXPECT_EQ(recording_path, 0u);
    EXPECT_EQ(flight_tick, 0);
    ASSERT_GT(ball_path_count, 10u);
    const PathPoint& first = ball_path[0];
    const PathPoint& last = ball_path[ball_path_count - 1];
    EXPECT_GT(first.x, 0);
    EXPECT_GT(first.z, 0);
    EXPECT_GT(last.x + last.z, first.x + first.z) << "out into the field";
    // Played back, the ball comes down in the field and the play sees it land.
    bool landed = false;
    physics_step = {1, 0, 1, 0};
    for (uint32_t t = 0; t < ball_path_count && !landed; ++t) landed = actor_physics_step(ball_actor) == CONTACT_LANDED;
    EXPECT_TRUE(landed);
    EXPECT_GT(ball_actor->motion->x, 0);
    EXPECT_GT(ball_actor->motion->z, 0);
}

// The fungo hit redraws a point inside the park at most 64 times; then the ball
// goes to the practised position's spot.
TEST_F(Batting, AFungoBeyondEveryWallGoesToTheSpot) {
    Settings s;
    s.game_mode = GM_FIELDING_PRACTICE;
    s.program_state = PS_HUMAN_FIELDS;
    Configure(s);
    UseWalls(wallfix::Circle(100, 16));  // a tiny park: every point drawn lies beyond it
    CreateMatchActors();
    game_options.practice_position = 8;  // left field
    const int16_t sx = role_home_spots_x[9], sz = role_home_spots_z[9];
    ASSERT_TRUE(beyond_wall(sx, sz));
    B().action = 86;
    const uint16_t seed = rng_seed;
    int draws_expected = 0;
    uint16_t sim = seed;
    auto step = [&sim, &draws_expected] {
        sim = lfsr16_step(sim);
        ++draws_expected;
        return sim;
    };
    const int32_t up = approx_distance(sx, sz) / 100 + (step() & 7);
    for (int i = 0; i < 64 * 2; ++i) step();
    Update(1, 71);
    const ActorMotion& b = *ball_actor->motion;
    EXPECT_EQ(B().action, 88);
    EXPECT_EQ(b.vel_y, up);
    const int32_t t = up * 256 / 110;
    EXPECT_EQ(int32_t{b.vel_x} * 256 + b.vel_frac_x, sx * 256 / t);
    EXPECT_EQ(int32_t{b.vel_z} * 256 + b.vel_frac_z, sz * 256 / t);
    EXPECT_EQ(ball_holder, Fielder(9));
    EXPECT_EQ(rng_seed, sim) << "the upward draw and 64 pairs of point draws";
}

}  // namespace

namespace {

// Thirty plays from contact to the end, each launched from the game's generator:
// the same seed plays them the same, actor for actor and draw for draw.
class ThirtyPlays : public fieldrig::FieldRig {
protected:
    struct Result {
        uint64_t trace;
        uint16_t seed;
        int runs;
    };
    Result Play() {
        Settings s;
        s.program_state = PS_HUMAN_FIELDS;
        s.seed = 0x1D2B;
        Configure(s);
        CreateMatchActors();
        int runs = 0;
        for (int play = 0; play < 30; ++play) {
            ball_actor->motion->action = BALL_WITH_PITCHER;
            place_batter_in_box();
            View(2);
            plate_crossing_point = {0, 30, 0};
            contact_result = ContactResult{1, static_cast<int32_t>(rand16() % 40) + 5,
                                           static_cast<int32_t>(rand16() % 30), static_cast<int32_t>(rand16() % 40) + 5,
                                           0, 0, 0};
            hit_ball_into_play(batter_actor);
            batter_actor->motion->action = 187;
            contact_tick = match_ticks - 10;
            RunFrames(260, play % 3 == 0 ? fieldrig::STEP_7 : fieldrig::STEP_2_5);
            runs += play_record.runs;
            // Clear the field for the next play.
            for (Actor* r : runner_slots) {
                r->motion->action = 100;
                hide_actor(r);
            }
            reset_event_lists();
            play_record = PlayRecord{};
            for (uint16_t& sc : play_record.scorers) sc = NO_PLAYER;
            outs = 0;
            strikes = 0;
        }
        uint64_t h = trace_hash();
        for (Actor* a = actor_list.head; a; a = a->next) {
            const auto* p = reinterpret_cast<const uint8_t*>(a->motion);
            for (size_t i = 0; i < sizeof(ActorMotion); ++i) h = (h ^ p[i]) * 1099511628211ull;
        }
        return {h, rng_seed, runs};
    }
};

TEST_F(ThirtyPlays, TheSameSeedPlaysTheSame) {
    const Result a = Play();
    const Result b = Play();
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.runs, b.runs);
    EXPECT_NE(a.seed, 0x1D2B) << "the plays drew from the generator";
}

}  // namespace
