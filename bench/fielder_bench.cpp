// Whole plays through the fielders' state machine on the field scene,
// headless, from contact to the end of the play: a ground ball to the
// shortstop thrown to first, and a fly ball caught by the centre fielder.
// Each iteration is one play; the pitch before it is set-up, not timed.
#include <benchmark/benchmark.h>

#include <exception>

#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"
#include "tests/support/field_scene.h"

namespace {

class Plays : public fieldrig::FieldScene {
public:
    // A new play: the actors of a match, the pitch until the pitcher stands on
    // the mound with the ball again, then the contact.
    void Contact(bool ground_ball) {
        Configure(fieldrig::Settings{});
        CreateMatchActors();
        View(0);
        play_state = 23;
        const ActorMotion& p = *pitcher_actor->motion;
        PitchFrames([&] { return p.action == 39; });
        if (ground_ball) BallAtFielder(5, 40, 3, 0, true);
        else BallAtFielder(8, 47, 40);
    }
    // Frames to the end of the play: the ground ball's force out and reset,
    // the fly's catch and the ball back with the pitcher.
    int Play(bool ground_ball) {
        if (ground_ball) return RunUntil([] { return event_is_set(152) != 0; }) + (Frame(), 1);
        return RunUntil([] { return ball_actor->motion->action == BALL_WITH_PITCHER; });
    }
};

void TimePlays(benchmark::State& state, bool ground_ball) {
    Plays scene;
    try {
        scene.Open();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    int64_t frames = 0, outs_made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Contact(ground_ball);
        state.ResumeTiming();
        frames += scene.Play(ground_ball);
        outs_made += outs;
    }
    state.counters["plays/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["outs"] = static_cast<double>(outs_made) / static_cast<double>(state.iterations());
    scene.Close();
}

void BM_PlayGroundBallToShortstopThrownToFirst(benchmark::State& state) { TimePlays(state, true); }
void BM_PlayFlyCaughtInCentre(benchmark::State& state) { TimePlays(state, false); }

BENCHMARK(BM_PlayGroundBallToShortstopThrownToFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFlyCaughtInCentre)->Unit(benchmark::kMicrosecond);

}  // namespace
