// modeprobe run whole on the stand-in's default machine, headless: the survey
// of four modes, and the five-pass benchmark of every acceptable mode with the
// program's test model at 20 frames a pass. Wall seconds a run; for the
// benchmark also its modes and their mean rendering rate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/mode_report.h"
#include "tests/support/app_hooks.h"
#include "tools/modeprobe/probe.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ProbeFolder {
    std::string path;
    bool ok = false;
    ProbeFolder() {
        unsetenv("QM_MACHINE_FILE");
        char tmpl[] = "/tmp/qmprobeXXXXXX";
        if (!mkdtemp(tmpl)) return;
        path = tmpl;
        std::error_code ec;
        std::filesystem::copy_file(QM_BENCH_GAME_DIR "/probe.dv", path + "/probe.dv", ec);
        ok = !ec;
    }
    ~ProbeFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The program with this command line in the folder: its exit code.
int Run(const ProbeFolder& folder, const std::string& args) {
    char old[4096];
    if (!getcwd(old, sizeof old) || chdir(folder.path.c_str()) != 0) return -2;
    testapp::window_hook = [](WNDCLASSA* wc, HostWindowParams* p) {
        return probe_app_config(nullptr, nullptr, nullptr, 0, wc, p);
    };
    testapp::main_fn = probe_main;
    std::vector<char> line(args.begin(), args.end());
    line.push_back('\0');
    const int code = WinMain(nullptr, nullptr, line.data(), SW_SHOW);
    testapp::Reset();
    return chdir(old) == 0 ? code : -2;
}

void Measure(benchmark::State& state, const char* args, bool rated) {
    ProbeFolder folder;
    if (!folder.ok) {
        state.SkipWithError("no test model: make the game folder first");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int code = Run(folder, args);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        if (code != 0) {
            state.SkipWithError("modeprobe failed");
            return;
        }
    }
    state.counters["seconds"] = seconds / static_cast<double>(state.iterations());
    const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
    if (!rated || MEM_SetUp(mem) != ENG_OK) return;
    ModeReport report{};
    transfer_mode_file(1, (folder.path + "/Output.INI").c_str(), &report);
    MEM_ShutDown();
    double fps = 0;
    for (uint32_t i = 0; i < report.count; ++i) fps += report.records[i].mode.ratings[MR_RENDER_RATING];
    state.counters["modes"] = report.count;
    state.counters["render_fps"] = report.count ? fps / report.count : 0;
}

void BM_Survey(benchmark::State& state) { Measure(state, "", false); }
BENCHMARK(BM_Survey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BenchmarkTestModel(benchmark::State& state) { Measure(state, "-v20 probe", true); }
BENCHMARK(BM_BenchmarkTestModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
