// The renderer's per-frame cache work: transforms composed and purged each
// frame, and state look-ups in a hashed registry.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/registry.h"

namespace {

struct Key {
    uint32_t id;
};

struct Payload {
    uint32_t id;
    // Not filled in here; it gives the entry the size of a real transform, 64 bytes beside the id.
    float matrix[16];
};

// Copies the key's id into the new entry, which is what Compare later matches against.
int Init(RegistryEntry* e, const void* key, void*) {
    REG_PayloadAs<Payload>(e)->id = static_cast<const Key*>(key)->id;
    return 1;
}

int Compare(RegistryEntry* e, const void* key, void*) {
    return REG_PayloadAs<Payload>(e)->id == static_cast<const Key*>(key)->id;
}

// The mask works as a remainder only when buckets is a power of two: id 263 in 256 buckets gives
// 7.
uint32_t Hash(const void* key, uint32_t buckets, void*) { return static_cast<const Key*>(key)->id & (buckets - 1); }

struct Heap {
    Heap() {
        const TagWord tags[] = {0x1000301, 16 << 20, TAG_END};
        MEM_SetUp(tags);
    }
    ~Heap() { MEM_ShutDown(); }
};

// One frame: insert n entries into a single bucket, then purge them all.
void BM_TransformFrame(benchmark::State& state) {
    // Declared before the registry is made, so the heap is shut down last, after REG_Destroy has
    // run.
    Heap heap;
    RegistryDesc d{"Transform", 64, sizeof(Payload), 1, nullptr, nullptr, Init, nullptr, nullptr, nullptr, nullptr,
                   nullptr};
    Registry* reg = nullptr;
    REG_Create(&reg, &d);
    const int n = static_cast<int>(state.range(0));
    std::vector<Key> keys(n);
    for (int i = 0; i < n; i++) keys[i].id = i;
    for (auto _ : state) {
        RegistryEntry* e;
        for (int i = 0; i < n; i++) REG_Insert(&e, nullptr, reg, &keys[i]);
        // Purging inside the loop means each frame starts from an empty registry and the bucket
        // never holds more than n entries.
        REG_Purge(reg, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * n);
    REG_Destroy(&reg);
}
BENCHMARK(BM_TransformFrame)->Arg(64)->Arg(1024);

// Finding held states among n entries spread over 256 buckets.
void BM_StateLookup(benchmark::State& state) {
    Heap heap;
    RegistryDesc d{"State", 32, sizeof(Payload), 256, Hash, nullptr, Init, nullptr, nullptr, nullptr, Compare,
                   nullptr};
    Registry* reg = nullptr;
    REG_Create(&reg, &d);
    const int n = static_cast<int>(state.range(0));
    std::vector<Key> keys(n);
    RegistryEntry* e;
    for (int i = 0; i < n; i++) {
        // Since 7 is odd, multiples of it spread evenly over 256 buckets: 256 keys land one to a
        // bucket, 4096 keys sixteen to a bucket.
        keys[i].id = i * 7;
        REG_Insert(&e, nullptr, reg, &keys[i]);
    }
    int i = 0;
    for (auto _ : state) {
        // All keys were inserted above, so this measures the finding path and not insertion.
        benchmark::DoNotOptimize(REG_FindOrInsert(&e, nullptr, reg, &keys[i]));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    // Unlike the transform benchmark, the loop leaves its entries in place, so they are emptied
    // before the registry is destroyed.
    REG_Empty(reg);
    REG_Destroy(&reg);
}
BENCHMARK(BM_StateLookup)->Arg(256)->Arg(4096);

}  // namespace
