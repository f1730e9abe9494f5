// The main of a benchmark that runs inside the game: the game starts once
// inside WinMain in the default game folder on the stepped clock, then the
// benchmarks run, each setting up its own matches.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "tests/support/app_hooks.h"
#include "tools/matchrun/matchrun_lib.h"

namespace benchgame {

inline int RunInGame(int argc, char** argv) {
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

}  // namespace benchgame
