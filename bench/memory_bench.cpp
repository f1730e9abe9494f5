// MEM_Alloc/MEM_Free against malloc/free on one allocation pattern: a ring of
// live blocks of mixed sizes, each step freeing the oldest and allocating anew.
#include <benchmark/benchmark.h>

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

template <typename A>
void BM_Ring(benchmark::State& state) {
    const TagWord opts[] = {0x1000301, 64 * 0x100000, 0};
    if (MEM_SetUp(opts) != ENG_OK) {
        state.SkipWithError("MEM_SetUp failed");
        return;
    }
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

}  // namespace
