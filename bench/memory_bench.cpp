// MEM_Alloc/MEM_Free against malloc/free on one allocation pattern: a ring of
// live blocks of mixed sizes, each step freeing the oldest and allocating anew.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/platform/memory.h"

namespace {

struct Heaps {
    static void* Alloc(size_t n) { return MEM_Alloc(n, 0); }
    static void Free(void* p) { MEM_Free(p); }
};

struct Runtime {
    static void* Alloc(size_t n) { return std::malloc(n); }
    static void Free(void* p) { std::free(p); }
};

// Sizes 8..4096 from a fixed generator, so both variants see the same sequence.
std::vector<size_t> Sizes(size_t count) {
    std::vector<size_t> sizes(count);
    uint32_t x = 0x2545F491u;
    for (size_t& s : sizes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s = 8 + x % 4089;
    }
    return sizes;
}

// Heap 1 of 64 MB for the heaps variant; both variants run with it set up.
bool SetUpHeaps(benchmark::State& state) {
    const TagWord opts[] = {0x1000301, 64 * 0x100000, 0};
    if (MEM_SetUp(opts) == ENG_OK) return true;
    state.SkipWithError("MEM_SetUp failed");
    return false;
}

template <typename A>
void BM_Ring(benchmark::State& state) {
    if (!SetUpHeaps(state)) return;
    const size_t ring = static_cast<size_t>(state.range(0));
    const std::vector<size_t> sizes = Sizes(4096);
    std::vector<void*> live(ring, nullptr);
    size_t slot = 0;
    size_t next = 0;
    size_t failed = 0;
    for (void*& p : live) p = A::Alloc(sizes[next++ % sizes.size()]);
    for (auto _ : state) {
        A::Free(live[slot]);
        // Kept live in the ring, so the allocation cannot be dropped.
        live[slot] = A::Alloc(sizes[next++ % sizes.size()]);
        failed += live[slot] == nullptr;
        slot = (slot + 1) % ring;
    }
    for (void* p : live) A::Free(p);
    MEM_ShutDown();
    if (failed) state.SkipWithError("an allocation failed");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_Ring, Heaps)->Arg(64)->Arg(1024);
BENCHMARK_TEMPLATE(BM_Ring, Runtime)->Arg(64)->Arg(1024);

// Seconds for `steps` ring steps with allocator A; false when an allocation failed.
template <typename A>
bool TimeRing(size_t ring, size_t steps, const std::vector<size_t>& sizes, double* seconds) {
    std::vector<void*> live(ring, nullptr);
    size_t next = 0;
    bool ok = true;
    for (void*& p : live) p = A::Alloc(sizes[next++ % sizes.size()]);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < steps; ++i) {
        void*& slot = live[i % ring];
        A::Free(slot);
        slot = A::Alloc(sizes[next++ % sizes.size()]);
        ok = ok && slot != nullptr;
    }
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(live.data());
    for (void* p : live) A::Free(p);
    return ok;
}

// Both allocators on the same sequence in each iteration; the counter
// heaps_per_malloc is MEM_Alloc/MEM_Free time over malloc/free time.
void BM_RingRatio(benchmark::State& state) {
    if (!SetUpHeaps(state)) return;
    const size_t ring = static_cast<size_t>(state.range(0));
    const std::vector<size_t> sizes = Sizes(4096);
    constexpr size_t kSteps = 4096;
    double heaps = 0, runtime = 0;
    bool ok = true;
    for (auto _ : state) {
        double h = 0, r = 0;
        ok = TimeRing<Heaps>(ring, kSteps, sizes, &h) && ok;
        ok = TimeRing<Runtime>(ring, kSteps, sizes, &r) && ok;
        heaps += h;
        runtime += r;
    }
    MEM_ShutDown();
    if (!ok) state.SkipWithError("an allocation failed");
    state.counters["heaps_per_malloc"] = runtime > 0 ? heaps / runtime : 0;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSteps));
}

BENCHMARK(BM_RingRatio)->Arg(64)->Arg(1024);

}  // namespace
