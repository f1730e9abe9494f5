// The main of a benchmark that runs inside the game in the default game
// folder, started once.
#pragma once
#include <benchmark/benchmark.h>

#include "tests/support/game_run.h"

inline int RunBenchmarksInGame(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int result = gamerun::WithGame(QM_BENCH_GAME_DIR, [] { benchmark::RunSpecifiedBenchmarks(); });
    benchmark::Shutdown();
    return result;
}
