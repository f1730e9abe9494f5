// The actor pass over a match's worth of actors, the recording of a whole
// 240-point ball path, the flight prediction with the fielders' candidate
// tests, the best interceptor and a throw decision with three runners on.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/options.h"
#include "foundation/intmath.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "match/game_frame.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/runner_ai.h"
#include "onfield/side_change.h"
#include "onfield/throws.h"
#include "onfield/umpires.h"
#include "tests/support/field_scene.h"

namespace {

std::vector<std::vector<SpriteImage>> sprite_frames;

// A batted ball leaving home plate, its flight recorded with physics.
void LaunchAndRecord() {
    fieldrig::LaunchBattedBall(30, 20, 35);
    record_ball_path(BALL_PATH_POINTS, 0, 0);
    flight_tick = 0;
}

// The players, the ball with its shadow and catch marker, the four umpires, the
// mitt, and overlays up to 60 actors; with fielding, the fielders and the mitt run
// their role entries, else they stand.
void CreateActors(bool fielding = false) {
    const TagWord mem[] = {0x1000301, 8u << 20, TAG_END};
    if (MEM_SetUp(mem) != ENG_OK) std::abort();
    reset_actors();
    reset_event_lists();
    fieldrig::LoadNominalSpriteSets(&sprite_frames);
    game_mode = GM_EXHIBITION;
    program_state = PS_HUMAN_BATS;
    game_options.ScreenMode = 1;
    for (Actor*& r : runner_slots) r = add_actor(ROLE_RUNNER, 100, runner_update);
    auto entry = [&](int role) { return fielding ? actor_role(role)->update : nullptr; };
    for (int role = 1; role <= 9; ++role)
        *actor_role(role)->global = add_actor(static_cast<uint16_t>(role), 82, entry(role));
    catcher_mitt_actor = add_actor(ROLE_CATCHER_MITT, 82, entry(ROLE_CATCHER_MITT));
    for (int u = 0; u < 4; ++u) umpire_actors[u] = add_actor(static_cast<uint16_t>(ROLE_UMPIRE_HOME + u), 82, umpire_update);
    batter_actor = add_actor(ROLE_BATTER, 83, batter_update);
    ball_actor = add_actor(ROLE_BALL, BALL_BATTED, ball_update);
    ball_shadow_actor = add_actor(ROLE_BALL_SHADOW, 82, ball_shadow_update);
    catch_marker_actor = add_actor(ROLE_CATCH_MARKER, 100, catch_marker_update);
    while (actor_count < 60) add_actor(static_cast<uint16_t>(15 + actor_count % 10), 100, nullptr);
    for (Actor* a = actor_list.head; a; a = a->next) {
        a->motion->player_id = 0xFFFF;
        a->render->sprite_set = 30;
    }
    for (int role = 1; role <= 9; ++role) set_actor_position(*actor_role(role)->global, 500, 0, 500);
    LaunchAndRecord();
    if (fielding) {
        // Every fielder goes for the ball, as after contact.
        ball_batted = 1;
        for (int role = 1; role <= 9; ++role)
            apply_fielder_assignment(*actor_role(role)->global, ASSIGN_GO_FOR_BALL, 0);
    }
}

void DestroyActors() {
    destroy_actors();
    MEM_ShutDown();
}

void BM_UpdateActors60(benchmark::State& state) {
    CreateActors();
    const int16_t ticks = static_cast<int16_t>(state.range(0));
    physics_step = {ticks, 0, ticks, 0};
    for (auto _ : state) {
        if (flight_tick >= static_cast<int16_t>(ball_path_count) - 1) {
            state.PauseTiming();
            LaunchAndRecord();
            physics_step = {ticks, 0, ticks, 0};
            state.ResumeTiming();
        }
        swap_event_lists();
        update_actors();
    }
    reset_sim_steps();
    DestroyActors();
}
BENCHMARK(BM_UpdateActors60)->Arg(1)->Arg(7);

// A live play: the nine fielders run their state machine after the batted ball;
// each time it comes to rest the play starts again.
void BM_UpdateActorsLivePlay60(benchmark::State& state) {
    CreateActors(true);
    physics_step = {1, 0, 1, 0};
    int frames = 0;
    for (auto _ : state) {
        if (++frames == 300) {
            state.PauseTiming();
            DestroyActors();
            CreateActors(true);
            physics_step = {1, 0, 1, 0};
            frames = 0;
            state.ResumeTiming();
        }
        swap_event_lists();
        update_actors();
    }
    reset_sim_steps();
    DestroyActors();
}
BENCHMARK(BM_UpdateActorsLivePlay60);

// Pitching practice: the fielders on their entries and 50 more balls in flight.
void BM_UpdateActorsPitchingPractice(benchmark::State& state) {
    CreateActors(true);
    game_mode = GM_PITCHING_PRACTICE;
    for (int i = 0; i < 50; ++i) {
        Actor* b = add_actor(ROLE_BALL, BALL_THROWN, ball_update);
        set_actor_position(b, static_cast<int16_t>(400 + i), 60, 400);
        b->motion->vel_x = -20;
        b->motion->vel_z = -20;
    }
    physics_step = {1, 0, 1, 0};
    for (auto _ : state) {
        swap_event_lists();
        update_actors();
    }
    reset_sim_steps();
    game_mode = GM_EXHIBITION;
    DestroyActors();
}
BENCHMARK(BM_UpdateActorsPitchingPractice);

// Four runners on their way round the bases: the batter-runner and one from each base.
void SendRunners() {
    for (int k = 0; k < 4; ++k) {
        Actor* r = runner_slots[k];
        ActorMotion& m = *r->motion;
        m.player_id = static_cast<uint16_t>(k + 1);
        set_actor_position(r, base_spots_x[k], 0, base_spots_z[k]);
        m.base_code = static_cast<uint8_t>(2 * k);
        m.start_base_code = m.base_code;
        m.out = m.must_return = 0;
        run_to_next_base(r, 79);
    }
}

// A batted ball with the batter's follow-through, four runners, the nine fielders
// on their entries and the four umpires, at 7 ticks a frame.
void BM_UpdateActorsBattedBallWithRunners(benchmark::State& state) {
    CreateActors(true);
    program_state = PS_HUMAN_FIELDS;
    batter_actor->motion->action = 154;
    SendRunners();
    physics_step = {7, 0, 7, 0};
    int frames = 0;
    for (auto _ : state) {
        if (++frames == 40) {
            state.PauseTiming();
            DestroyActors();
            CreateActors(true);
            program_state = PS_HUMAN_FIELDS;
            batter_actor->motion->action = 154;
            SendRunners();
            physics_step = {7, 0, 7, 0};
            frames = 0;
            state.ResumeTiming();
        }
        swap_event_lists();
        update_actors();
    }
    reset_sim_steps();
    program_state = PS_HUMAN_BATS;
    DestroyActors();
}
BENCHMARK(BM_UpdateActorsBattedBallWithRunners);

// The computer's base running with three runners off their bases on a fly ball
// a fielder can reach.
void BM_RunnerAiStepFlyThreeRunners(benchmark::State& state) {
    CreateActors();
    program_state = PS_HUMAN_FIELDS;
    play_phase = 3;
    outs = 0;
    for (int k = 1; k < 4; ++k) {
        Actor* r = runner_slots[k];
        r->motion->player_id = static_cast<uint16_t>(k + 1);
        set_actor_position(r, base_spots_x[k], 0, base_spots_z[k]);
        r->motion->base_code = static_cast<uint8_t>(2 * k);
        run_to_next_base(r, 79);
    }
    set_actor_position(*actor_role(8)->global, 2000, 0, 2000);
    set_actor_position(ball_actor, 1500, 300, 1500);
    ball_actor->motion->action = BALL_BATTED;
    ball_has_bounced = 0;
    catch_candidates[0] = {7, 2050, 60, 2050};
    catch_candidates[1] = {45, 0, 0, 0};
    predicted_landing = {2100, 0, 2100};
    for (auto _ : state) {
        runner_ai_step();
        benchmark::DoNotOptimize(fly_catch_expected);
    }
    program_state = PS_HUMAN_BATS;
    play_phase = 0;
    DestroyActors();
}
BENCHMARK(BM_RunnerAiStepFlyThreeRunners);

void BM_RecordBallPath240(benchmark::State& state) {
    CreateActors();
    for (auto _ : state) {
        set_actor_position(ball_actor, 0, 36, 0);
        ActorMotion& b = *ball_actor->motion;
        b.vel_x = 45;
        b.vel_y = 45;
        b.vel_z = 45;
        record_ball_path(BALL_PATH_POINTS, 0, 0);
        benchmark::DoNotOptimize(ball_path[BALL_PATH_POINTS - 1]);
    }
    DestroyActors();
}
BENCHMARK(BM_RecordBallPath240);

// The fielders on their spots, the ball leaving home plate.
void SpreadFielders() {
    for (int role = 1; role <= 9; ++role) {
        Actor* f = *actor_role(role)->global;
        int16_t x, z;
        get_role_home_spot(f, &x, &z);
        set_actor_position(f, x, 0, z);
        stop_at_position(f);
    }
}

void BM_PredictBallFlight(benchmark::State& state) {
    CreateActors();
    SpreadFielders();
    FlightPoint l, w, e;
    uint32_t ticks = 0;
    for (auto _ : state) {
        fieldrig::LaunchBattedBall(30, 40, 35);
        recording_path = 1;
        benchmark::DoNotOptimize(predict_ball_flight(ball_actor, &l, &w, &e, &ticks, 1));
        recording_path = 0;
    }
    state.counters["points"] = ball_path_count;
    DestroyActors();
}
BENCHMARK(BM_PredictBallFlight);

void BM_BestInterceptor240(benchmark::State& state) {
    CreateActors();
    SpreadFielders();
    fieldrig::LaunchBattedBall(45, 45, 45);
    record_ball_path(BALL_PATH_POINTS, 0, 0);
    flight_tick = 0;
    int16_t x, z;
    for (auto _ : state) benchmark::DoNotOptimize(best_interceptor(&x, &z, NO_INTERCEPTOR));
    DestroyActors();
}
BENCHMARK(BM_BestInterceptor240);

void BM_ChooseThrowThreeRunners(benchmark::State& state) {
    CreateActors();
    SpreadFielders();
    play_phase = 3;
    const int16_t spots[3][2] = {{1080, 500}, {600, 1080}, {0, 500}};
    for (int k = 1; k <= 3; ++k) {
        Actor* r = runner_slots[k];
        set_actor_position(r, spots[k - 1][0], 0, spots[k - 1][1]);
        r->motion->base_code = static_cast<uint8_t>(2 * k + 1);
        r->motion->action = 79;
    }
    Actor* ss = infielder_actors[2];
    set_actor_position(ss, 800, 0, 1300);
    for (auto _ : state) {
        ss->motion->action = 82;
        RunnersByBase rb;
        steal_candidates(&rb);
        choose_throw(&rb, ss);
        benchmark::DoNotOptimize(throw_target);
    }
    DestroyActors();
}
BENCHMARK(BM_ChooseThrowThreeRunners);

}  // namespace
