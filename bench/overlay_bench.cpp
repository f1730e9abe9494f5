// A frame of a running exhibition during a pitch at 640 x 400, split into its
// simulation step (every actor's update, the overlays' among them) and its
// drawing of the sprites and overlays; and the line score and the batter card
// drawn alone, as they are redrawn on a change. The game starts once inside
// WinMain in the default game folder; each run sets up a match and times at
// the first frame with a pitch in flight, then leaves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "foundation/actor_draw.h"
#include "foundation/options.h"
#include "match/batter_card.h"
#include "match/line_score.h"
#include "match/match_driver.h"
#include "onfield/actor_pass.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/events.h"
#include "onfield/random.h"
#include "tests/support/app_hooks.h"
#include "tools/matchrun/matchrun_lib.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

constexpr uint32_t FRAME_LIMIT = 3000;  // frames to wait for the first pitch

// Every actor's records and the frame's events, put back before each step.
class Snapshot {
public:
    Snapshot() {
        for (Actor* a = actor_list.head; a; a = a->next) saved_.push_back({a, *a->motion, *a->sequence, *a->render});
        events_ = game_events;
        seed_ = rng_seed;
    }
    void Restore() const {
        for (const Saved& s : saved_) {
            *s.actor->motion = s.motion;
            *s.actor->sequence = s.sequence;
            *s.actor->render = s.render;
        }
        game_events = events_;
        rng_seed = seed_;
    }

private:
    struct Saved {
        Actor* actor;
        ActorMotion motion;
        ActorSequence sequence;
        ActorRender render;
    };
    std::vector<Saved> saved_;
    GameEventLists events_{};
    uint16_t seed_ = 0;
};

// One match at 640 x 400; `timed` runs the benchmark's loop at the first frame
// whose poll finds a pitch in flight.
void AtAPitch(benchmark::State& state, const std::function<void()>& timed) {
    matchrun::MatchSettings settings;
    settings.mode = GM_EXHIBITION;
    settings.hi_res = 1;
    matchrun::PrepareMatch(settings);
    scriptpad::Driver driver(scriptpad::Script{});
    uint32_t frames = 0;
    bool done = false;
    driver.on_poll = [&](uint32_t poll) -> uint32_t {
        const bool frame = matchrun::ClockAtPoll();
        if (done) return poll % 2 ? scriptpad::BIT_LEAVE : 0u;
        if (!frame) return 0;
        if (++frames < FRAME_LIMIT && !pitch_in_flight()) return 0;
        if (frames >= FRAME_LIMIT) state.SkipWithError("no pitch was thrown");
        else timed();
        done = true;
        return scriptpad::BIT_LEAVE;
    };
    driver.Attach();
    start_3d_game(GM_EXHIBITION, NEW_GAME);
    driver.Detach();
}

void BM_PitchFrameSimulationStep(benchmark::State& state) {
    AtAPitch(state, [&] {
        const Snapshot snapshot;
        for (auto _ : state) {
            state.PauseTiming();
            snapshot.Restore();
            state.ResumeTiming();
            update_actors();
        }
        snapshot.Restore();
    });
}

void BM_PitchFrameDrawingSpritesAndOverlays(benchmark::State& state) {
    AtAPitch(state, [&] {
        for (auto _ : state) {
            project_visible_actors();
            render_actor_pass();
        }
    });
}

void BM_DrawLineScore(benchmark::State& state) {
    AtAPitch(state, [&] {
        if (!line_score_actor || !line_score_actor->render->buffer) {
            state.SkipWithError("the line score has no image");
            return;
        }
        for (auto _ : state) draw_line_score(line_score_actor);
    });
}

void BM_DrawBatterCard(benchmark::State& state) {
    AtAPitch(state, [&] {
        if (!batter_card_actor || !batter_card_actor->render->buffer) {
            state.SkipWithError("the batter card has no image");
            return;
        }
        for (auto _ : state) draw_batter_card(batter_card_actor);
    });
}

BENCHMARK(BM_PitchFrameSimulationStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PitchFrameDrawingSpritesAndOverlays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawLineScore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBatterCard)->Unit(benchmark::kMicrosecond);

}  // namespace

// The benchmarks run inside the game, started once.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (chdir(QM_BENCH_GAME_DIR) != 0) return 1;
    testapp::window_hook = matchrun::WindowParams;
    testapp::main_fn = [](int, char**) {
        matchrun::UseSteppedClock(33);
        matchrun::StartGame();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    };
    char line[] = "";
    return WinMain(nullptr, nullptr, line, SW_SHOW);
}
