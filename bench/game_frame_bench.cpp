// game_frame in a running exhibition, headless on the stepped clock (no frame
// wait): a frame that restores the saved background, and one that redraws the
// stadium. The game starts once inside WinMain in the default game folder;
// each run sets up a match, times its frames after the opening, then leaves.
#include <benchmark/benchmark.h>
#include "foundation/frame.h"
#include "foundation/options.h"
#include "match/match_driver.h"
#include "tests/support/game_run.h"
#include "tools/matchrun/matchrun_lib.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

constexpr uint32_t OPENING_FRAMES = 60;  // the players at their spots, the batter in the box

// One match: every frame after the opening is an iteration (from one frame's
// poll to the next's); then the leave button.
void TimeFrames(benchmark::State& state, bool redraw) {
    matchrun::MatchSettings settings;
    settings.mode = GM_EXHIBITION;
    matchrun::PrepareMatch(settings);
    scriptpad::Driver driver(scriptpad::Script{});
    uint32_t frames = 0, redrawn = 0, timed = 0;
    bool done = false;
    driver.on_poll = [&](uint32_t poll) -> uint32_t {
        const bool frame = matchrun::ClockAtPoll();
        if (done) return poll % 2 ? scriptpad::BIT_LEAVE : 0u;
        if (!frame) return 0;
        if (++frames <= OPENING_FRAMES) return 0;
        if (timed++ && prev_frame_redrew) ++redrawn;
        if (!state.KeepRunning()) {
            done = true;
            return scriptpad::BIT_LEAVE;
        }
        if (redraw) redraw_all = 1;
        return 0;
    };
    driver.Attach();
    start_3d_game(GM_EXHIBITION, NEW_GAME);
    driver.Detach();
    if (timed > 1) state.counters["redrawn"] = static_cast<double>(redrawn) / (timed - 1);
}

void BM_GameFrameRestoringTheBackground(benchmark::State& state) { TimeFrames(state, false); }
void BM_GameFrameRedrawingTheStadium(benchmark::State& state) { TimeFrames(state, true); }

BENCHMARK(BM_GameFrameRestoringTheBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameRedrawingTheStadium)->Unit(benchmark::kMicrosecond);

}  // namespace

// The benchmarks run inside the game, started once.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int result = gamerun::WithGame(QM_BENCH_GAME_DIR, [] { benchmark::RunSpecifiedBenchmarks(); });
    benchmark::Shutdown();
    return result;
}
