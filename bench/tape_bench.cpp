// A demonstration game of the game folder played back headless on the stepped
// clock: the resumed game and its whole tape a run (frames a second of play).
// The game starts once inside WinMain in the default game folder.
#include <benchmark/benchmark.h>

#include "bench/support/game_main.h"
#include "foundation/options.h"
#include "match/match_driver.h"
#include "tests/support/game_run.h"
#include "tools/matchrun/matchrun_lib.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

void BM_DemonstrationPlayedBack(benchmark::State& state) {
    uint64_t frames_played = 0;
    for (auto _ : state) {
        scriptpad::Driver clock(scriptpad::Script{});
        uint32_t frames = 0;
        clock.on_poll = [&](uint32_t) -> uint32_t {
            if (matchrun::ClockAtPoll()) ++frames;
            return 0;
        };
        clock.Attach();
        tape_state = TAPE_PLAYING;
        demo_name = "demo1";
        start_3d_game(GM_EXHIBITION, 1);
        clock.Detach();
        tape_state = TAPE_NONE;
        frames_played += frames;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames_played), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemonstrationPlayedBack)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInGame(argc, argv); }
