// The mixer's cost for the game's load: 6 looping voices of 22050 Hz 16-bit
// mono into a 22050 Hz mono output, in device-sized pieces. "share" is the
// time spent per second of sound: the fraction of real time the mixer takes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "sysapi/mixer.h"

namespace {

namespace mx = sysapi::mixer;

constexpr uint32_t kRate = 22050;
constexpr uint32_t kPiece = 512;  // frames per device callback

void BM_MixSixVoices(benchmark::State& state) {
    const bool resampled = state.range(0) != 0;
    mx::SetManualClock(true);
    mx::SetOutput(kRate, 1);
    std::vector<mx::Source*> sources;
    for (int v = 0; v < 6; ++v) {
        mx::Source* s = mx::NewSource({kRate, 1, 16}, 42368);
        uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(v + 1);
        std::vector<uint8_t> noise(42368);
        for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        std::memcpy(mx::Staging(s), noise.data(), noise.size());
        mx::StoreStaging(s, mx::Staging(s), static_cast<uint32_t>(noise.size()));
        mx::SetVolume(s, -300 * v);
        mx::SetPan(s, v * 1000 - 3000);
        if (resampled) mx::SetFrequency(s, kRate * (90 + v * 4) / 100);
        mx::Play(s, true);
        sources.push_back(s);
    }
    std::vector<int16_t> out(kPiece);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kRate; done += kPiece) mx::Render(out.data(), kPiece);
        benchmark::DoNotOptimize(out.data());
    }
    // One iteration is one second of sound.
    state.counters["share"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (mx::Source* s : sources) mx::FreeSource(s);
    mx::SetManualClock(false);
}
BENCHMARK(BM_MixSixVoices)->Arg(0)->Arg(1)->ArgName("resampled")->Unit(benchmark::kMillisecond);

}  // namespace
