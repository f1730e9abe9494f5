// The decision scripts of one pitch, as the game folder holds them: the
// pitcher's, the batter's, the steals and the runner's lead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "onfield/count.h"
#include "onfield/scripts.h"

namespace {

// The library may call the benchmark function repeatedly, so the set-up runs once and later calls
// return at once. Any failure aborts, so a return means the scripts are loaded.
void MountGameFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    const TagWord mem[] = {0x1000301, 16u << 20, TAG_END};
    if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) abort();
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(QM_BENCH_GAME_DIR "/"), TAG_END};
    if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, tags)) abort();
    if (!bullpen_script_load() || !Load_3DGame_AI()) abort();
    set_strike_zone();
}

void BM_OnePitchOfScripts(benchmark::State& state) {
    MountGameFolder();
    uint8_t count = 0;
    for (auto _ : state) {
        // Walks through all twelve counts: 6 gives two balls and one strike. The byte wraps from
        // 255 to 0, where the four no-strike counts come up twice running.
        balls = count % 4;
        strikes = count / 4 % 3;
        ++count;
        // Fresh zeroed decisions each pass, so no script sees an earlier pitch's result.
        PitcherDecision p{};
        BatterDecision b{};
        LeadoffDecision l{};
        run_pitcher_script(nullptr, nullptr, &p);
        run_batter_script(nullptr, &b);
        benchmark::DoNotOptimize(run_steals_script());
        run_leadoff_script(nullptr, nullptr, &l);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_OnePitchOfScripts);

}  // namespace
