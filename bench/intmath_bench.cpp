// A million calls each of the angle, distance and square-root functions on-field play uses every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/intmath.h"

namespace {

constexpr int kCalls = 1000000;

// Vectors spread over every quadrant, as fielders and the ball produce them.
const std::vector<int16_t>& Coordinates() {
    // Filled on the first call and then shared, so all four benchmarks work on the same numbers.
    static const std::vector<int16_t> v = [] {
        std::vector<int16_t> out(4096);
        uint32_t x = 12345;
        for (int16_t& c : out) {
            // Unsigned arithmetic wraps at 32 bits, and the fixed seed makes each run repeat the
            // same sequence.
            x = x * 1103515245u + 12345u;
            // The upper half of x gives 0 to 65535, reduced to -3000 to 2999. The first x is
            // 3554416254: shifted it is 54236, modulo 6000 it is 236, and the stored value is
            // -2764.
            c = static_cast<int16_t>(static_cast<int32_t>(x >> 16) % 6000 - 3000);
        }
        return out;
    }();
    return v;
}

template <class F>
void Calls(benchmark::State& state, F f) {
    const std::vector<int16_t>& c = Coordinates();
    for (auto _ : state) {
        // The mask wraps the index over the 4096 entries, so entry 4095 is paired with entry 0.
        for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(f(c[i & 4095], c[(i + 1) & 4095]));
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_FixedAtan2(benchmark::State& s) { Calls(s, [](int16_t y, int16_t x) { return fixed_atan2(y, x); }); }
void BM_FixedAtan2Fine(benchmark::State& s) { Calls(s, [](int16_t y, int16_t x) { return fixed_atan2_fine(y, x); }); }
void BM_Isqrt(benchmark::State& s) {
    // With inputs within 3000 of zero the sum is at most 18000000, which fits an int before the
    // cast.
    Calls(s, [](int16_t a, int16_t b) { return isqrt(static_cast<uint32_t>(a * a + b * b)); });
}
void BM_ApproxDistance(benchmark::State& s) { Calls(s, [](int16_t a, int16_t b) { return approx_distance(a, b); }); }

BENCHMARK(BM_FixedAtan2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedAtan2Fine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Isqrt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApproxDistance)->Unit(benchmark::kMillisecond);

}  // namespace
