// Profile files the size of a full mode report: 64 sections of 30 keys.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sysapi/win_profile.h"

namespace {

constexpr int kModes = 64;
constexpr int kKeys = 30;

// Writes the report directly and returns its path (in a fresh folder).
std::string MakeReport() {
    char tmpl[] = "/tmp/profile_bench.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    std::string path = std::string(tmpl) + "/vid.INI";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "[MODE_FILE]\nVERSION=1\nDATA_SIZE=3344\nDURATION=100\nMODE_TABLE_INDEX=%d\n", kModes);
    for (int m = 0; m < kModes; ++m) {
        std::fprintf(f, "[MODE_%d]\n", m);
        for (int k = 0; k < kKeys; ++k) std::fprintf(f, "KEY_%d=%d\n", k, m * k);
    }
    std::fclose(f);
    return path;
}

void RemoveReport(const std::string& path) {
    unlink(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

// Every key of every mode once, as the game reads the report at start-up.
void BM_ReadWholeReport(benchmark::State& state) {
    std::string path = MakeReport();
    for (auto _ : state) {
        UINT sum = 0;
        for (int m = 0; m < kModes; ++m) {
            std::string section = "MODE_" + std::to_string(m);
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "KEY_" + std::to_string(k);
                sum += GetPrivateProfileIntA(section.c_str(), key.c_str(), 0, path.c_str());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kModes * kKeys);
    RemoveReport(path);
}
BENCHMARK(BM_ReadWholeReport)->Unit(benchmark::kMillisecond);

// One key rewritten in place: read, edit, write beside, sync and rename.
void BM_WriteOneKey(benchmark::State& state) {
    std::string path = MakeReport();
    int n = 0;
    for (auto _ : state) {
        std::string value = std::to_string(n++);
        benchmark::DoNotOptimize(WritePrivateProfileStringA("MODE_63", "KEY_29", value.c_str(), path.c_str()));
    }
    RemoveReport(path);
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMicrosecond);

}  // namespace
