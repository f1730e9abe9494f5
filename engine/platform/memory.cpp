/*
 * Runs numbered heaps whose free blocks are linked in address order through the free memory
 * itself. MEM_SetUp collects regions, given by the caller or taken from malloc, and once all are
 * known turns them into free blocks. MEM_Alloc cuts blocks from those lists, and MEM_Free finds
 * the owning heap by looking the address up in the region table. Allocation chains and link pools
 * sit on top of MEM_Alloc and are released as a whole. All heap state lives in g_mem, so nothing
 * can be allocated before MEM_SetUp.
 */
#include "engine/platform/memory.h"

#include <cstdlib>
#include <cstring>

#include "engine/platform/pool.h"
#include "engine/platform/tags.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. That test sits in its
// own #if because a preprocessor without it could not parse the call.
#define MEM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEM_ASAN 1
#endif
#endif

#if defined(MEM_ASAN)
#include <sanitizer/asan_interface.h>
// Free memory and block headers stay poisoned so that stray accesses are reported. The heap code
// must therefore go through the Load, Store and Claim helpers, which lift the poison briefly.
#define MEM_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define MEM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define MEM_POISON(p, n) ((void)(p), (void)(n))
#define MEM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

[[maybe_unused]] static const char kMemId[] = "$ID Memory System V1.0 $";

namespace {

// A block is a header holding its usable size, then the caller's bytes.
// Sizes are multiples of 16 so every block stays 16-byte aligned.
constexpr size_t kHeader = 16;
constexpr size_t kAlign = 16;
constexpr size_t kMinBlock = 16;
// First fit splits when the rest can hold a header and a minimum block.
constexpr size_t kSplitMin = kHeader + kMinBlock;
// A top allocation leaves its block free when this much usable space remains.
constexpr size_t kTopRemainMin = 2 * kMinBlock;
// Larger requests would overflow the rounding or the header.
constexpr size_t kMaxRequest = SIZE_MAX - kHeader - (kAlign - 1);

constexpr uint32_t kRegionCaller = 0x400;
constexpr uint32_t kRegionSystem = 0x800;
constexpr TagWord kSizeAll = 0xFFFFFFFFu;

constexpr size_t kSysChunk = 0x2000000;
constexpr size_t kSysChunkMin = 2049;
constexpr int kSysSlots = 25;

// Kept at the start of a free block, over its header and first bytes.
struct FreeBlock {
    size_t size;
    FreeBlock* next;  // next free block, higher address
    uint8_t* end;     // just past the block
};
// The smallest block spans 32 bytes with its header. A larger record would spill into the block
// that follows once the smallest one is freed.
static_assert(sizeof(FreeBlock) <= kHeader + kMinBlock);

struct MemRegion {
    uint32_t flags;  // heap number | kRegionCaller / kRegionSystem
    uint8_t* first;
    uint8_t* last;  // inclusive
};

// Heap numbers start at 1, so heap n uses heads[n - 1]. Number 0 means any heap in the calls that
// take flags.
struct HeapTable {
    bool set_up;
    FreeBlock* heads[MEM_HEAPS];
    int region_count;
    MemRegion regions[MEM_MAX_REGIONS];
};

HeapTable g_mem;

// Works because kAlign is a power of two: 1 and 16 give 16, 17 gives 32.
size_t RoundUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

// Returns a copy, so callers can go on using the values after the block itself has been
// overwritten or claimed.
FreeBlock LoadFree(const FreeBlock* fb) {
    MEM_UNPOISON(fb, sizeof(FreeBlock));
    FreeBlock v;
    std::memcpy(&v, fb, sizeof v);
    MEM_POISON(fb, sizeof(FreeBlock));
    return v;
}

void StoreFree(FreeBlock* fb, const FreeBlock& v) {
    MEM_UNPOISON(fb, sizeof(FreeBlock));
    std::memcpy(fb, &v, sizeof v);
    MEM_POISON(fb, sizeof(FreeBlock));
}

size_t LoadSize(const uint8_t* hdr) {
    MEM_UNPOISON(hdr, sizeof(size_t));
    size_t size;
    std::memcpy(&size, hdr, sizeof size);
    MEM_POISON(hdr, kHeader);
    return size;
}

// The size stored here must be the block's full usable size, because MEM_Free later returns
// exactly that many bytes plus the header.
void* Claim(void* at, size_t size) {
    auto* hdr = static_cast<uint8_t*>(at);
    MEM_UNPOISON(hdr, sizeof(size_t));
    std::memcpy(hdr, &size, sizeof size);
    MEM_POISON(hdr, kHeader);
    MEM_UNPOISON(hdr + kHeader, size);
    return hdr + kHeader;
}

// Points the predecessor (or the heap head) at next.
void Relink(int heap, FreeBlock* prev, FreeBlock* next) {
    if (!prev) {
        g_mem.heads[heap] = next;
        return;
    }
    FreeBlock p = LoadFree(prev);
    p.next = next;
    StoreFree(prev, p);
}

void* FirstFit(int heap, size_t r) {
    FreeBlock* prev = nullptr;
    for (FreeBlock* cur = g_mem.heads[heap]; cur;) {
        const FreeBlock v = LoadFree(cur);
        if (v.size >= r) {
            FreeBlock* next = v.next;
            size_t size = v.size;
            // A free block of 160 asked for 32 leaves 128, so a new free block starts 48 bytes on
            // with 160 - 32 - 16 = 112 usable. With only 48 free, the remaining 16 could not hold
            // a block, and the caller gets all 48.
            if (v.size - r >= kSplitMin) {
                auto* rest = reinterpret_cast<FreeBlock*>(reinterpret_cast<uint8_t*>(cur) + kHeader + r);
                StoreFree(rest, {v.size - r - kHeader, v.next, v.end});
                next = rest;
                size = r;
            }
            // The list must be mended before Claim, which writes the size header over the free
            // record.
            Relink(heap, prev, next);
            return Claim(cur, size);
        }
        prev = cur;
        cur = v.next;
    }
    return nullptr;
}

// The list runs by address, so the last block that fits is the highest one.
void* TopFit(int heap, size_t r) {
    FreeBlock* prev = nullptr;
    FreeBlock* best = nullptr;
    FreeBlock* best_prev = nullptr;
    for (FreeBlock* cur = g_mem.heads[heap]; cur;) {
        const FreeBlock v = LoadFree(cur);
        if (v.size >= r) {
            best = cur;
            best_prev = prev;
        }
        prev = cur;
        cur = v.next;
    }
    if (!best) return nullptr;
    FreeBlock v = LoadFree(best);
    // Cutting from the high end leaves the free block at its address, so no link changes. From 160
    // usable bytes a request for 32 takes the last 48, header included, and leaves 112.
    if (v.size - r >= kHeader + kTopRemainMin) {
        uint8_t* hdr = v.end - r - kHeader;
        v.size -= r + kHeader;
        v.end = hdr;
        StoreFree(best, v);
        return Claim(hdr, r);
    }
    // Too little would remain, so the whole block leaves the list and is handed out at its full
    // size.
    Relink(heap, best_prev, v.next);
    return Claim(best, v.size);
}

// Puts a poisoned block into its heap's free list in address order,
// merging it with the neighbours it touches.
void Release(int heap, uint8_t* hdr, size_t size) {
    auto* blk = reinterpret_cast<FreeBlock*>(hdr);
    FreeBlock* prev = nullptr;
    FreeBlock* cur = g_mem.heads[heap];
    // Finds the free neighbours on both sides. Keeping address order here is what lets touching
    // blocks be recognised and lets TopFit take the last match.
    while (cur && reinterpret_cast<uint8_t*>(cur) < hdr) {
        prev = cur;
        cur = LoadFree(cur).next;
    }
    FreeBlock nb{size, cur, hdr + kHeader + size};
    if (cur && reinterpret_cast<uint8_t*>(cur) == nb.end) {
        const FreeBlock c = LoadFree(cur);
        // The swallowed header becomes usable space: blocks of 32 and 64 join into 32 + 16 + 64 =
        // 112.
        nb = {nb.size + kHeader + c.size, c.next, c.end};
    }
    if (prev) {
        FreeBlock p = LoadFree(prev);
        if (p.end == hdr) {
            // The upper neighbour was merged first, so this can join three blocks into one. The
            // lower one is already linked, hence the early return.
            StoreFree(prev, {p.size + kHeader + nb.size, nb.next, nb.end});
            return;
        }
        p.next = blk;
        StoreFree(prev, p);
    } else {
        g_mem.heads[heap] = blk;
    }
    StoreFree(blk, nb);
}

const MemRegion* FindRegion(const void* address) {
    if (!g_mem.set_up) return nullptr;
    auto* a = static_cast<const uint8_t*>(address);
    for (int i = 0; i < g_mem.region_count; ++i) {
        const MemRegion& rg = g_mem.regions[i];
        if (a >= rg.first && a <= rg.last) return &rg;
    }
    return nullptr;
}

// Starts at the entry that found no room. Earlier entries are already in the region table and are
// freed by MEM_ShutDown.
void SysRelease(const MemRegionSpec* entry) {
    for (; entry->size != 0; ++entry)
        if (entry->heap == 1) std::free(reinterpret_cast<void*>(entry->start));
}

EngineResult AddRegions(const MemRegionSpec* entry, uint32_t flag_bits) {
    if (!entry) return ENG_OK;
    for (; entry->size != 0; ++entry) {
        if (g_mem.region_count >= MEM_MAX_REGIONS) {
            // Only memory the system provider took goes back to the runtime heap.
            if (flag_bits & kRegionSystem) SysRelease(entry);
            return ENG_ERR_TOO_MANY_REGIONS;
        }
        auto* start = reinterpret_cast<uint8_t*>(entry->start);
        // The low byte keeps the heap number and the bits above it tell who owns the memory, which
        // decides whether MEM_ShutDown frees it.
        g_mem.regions[g_mem.region_count++] = {static_cast<uint32_t>(entry->heap & 0xFF) | flag_bits, start,
                                               start + entry->size - 1};
    }
    return ENG_OK;
}

// Heap 1 takes its memory from the runtime heap in halving chunks.
EngineResult SysGrabChunks(uint32_t heap, size_t size, MemRegionSpec* list, int slots) {
    int n = 0;
    list[0] = {};
    // One slot is needed for an entry and one for the zero-size entry that ends the list.
    if (slots < 2) return ENG_ERR_FAILED;
    size_t chunk = kSysChunk;
    size_t taken = 0;
    // Each chunk costs two slots, so 25 slots allow at most 12 chunks, or 384 MiB at 32 MiB each.
    // A failed malloc costs one slot and halves the chunk size for the rest of the loop.
    while (slots > 1 && taken < size) {
        // The last chunk is trimmed to what is still wanted: 40 MiB is taken as 32 and 8.
        if (chunk > size - taken) chunk = size - taken;
        if (void* p = std::malloc(chunk)) {
            list[n++] = {heap, reinterpret_cast<uintptr_t>(p), chunk};
            taken += chunk;
            slots -= 2;
        } else {
            chunk /= 2;
            --slots;
            if (chunk < kSysChunkMin) break;
        }
    }
    list[n] = {};
    // Getting less than asked still counts as success here; MEM_SetUp compares the total with the
    // heap's minimum.
    return ENG_OK;
}

EngineResult SysGrab(uint32_t heap, size_t size, MemRegionSpec* list, int slots) {
    if (heap != 1) {
        // Other heaps get an empty list, so their memory can come only from regions the caller
        // supplies.
        list[0] = {};
        return ENG_OK;
    }
    return SysGrabChunks(heap, size, list, slots);
}

// Counts whole regions from both sources, before alignment and headers take their share.
size_t HeapRegionBytes(uint32_t heap) {
    size_t total = 0;
    for (int i = 0; i < g_mem.region_count; ++i) {
        const MemRegion& rg = g_mem.regions[i];
        if ((rg.flags & 0xFF) == heap) total += static_cast<size_t>(rg.last - rg.first) + 1;
    }
    return total;
}

// Makes each region one free block of its heap; adjacent regions merge.
void FreeRegions() {
    for (int i = 0; i < g_mem.region_count; ++i) {
        const MemRegion& rg = g_mem.regions[i];
        const uint32_t heap = rg.flags & 0xFF;
        // The bounds are rounded inwards. A region from 0x1008 to 0x10FF becomes 0x1010 to 0x1100,
        // which is 240 bytes with 224 usable.
        const uintptr_t lo = RoundUp(reinterpret_cast<uintptr_t>(rg.first));
        const uintptr_t hi = (reinterpret_cast<uintptr_t>(rg.last) + 1) & ~(kAlign - 1);
        // The hi < lo test must come before the subtraction, which would wrap for a region smaller
        // than the alignment.
        if (heap < 1 || heap > MEM_HEAPS || hi < lo || hi - lo < kHeader + kMinBlock) continue;
        auto* hdr = reinterpret_cast<uint8_t*>(lo);
        MEM_POISON(hdr, hi - lo);
        Release(static_cast<int>(heap) - 1, hdr, hi - lo - kHeader);
    }
}

}  // namespace

bool MEM_IsSetUp() { return g_mem.set_up; }

void MEM_ShutDown() {
    for (int i = 0; i < g_mem.region_count; ++i) {
        const MemRegion& rg = g_mem.regions[i];
        // The poison is lifted before the memory goes back, since its next owner knows nothing of
        // it. Caller regions are only unpoisoned, never freed.
        MEM_UNPOISON(rg.first, static_cast<size_t>(rg.last - rg.first) + 1);
        if (rg.flags & kRegionSystem) std::free(rg.first);
    }
    g_mem = HeapTable{};
}

EngineResult MEM_SetUp(const TagWord* tags) {
    // Setting up again discards the old heaps, so every block handed out earlier becomes invalid.
    if (g_mem.set_up) MEM_ShutDown();
    g_mem = HeapTable{};
    g_mem.set_up = true;

    TagWord minimum[MEM_HEAPS] = {};
    TagWord size[MEM_HEAPS] = {};
    TagWord maximum[MEM_HEAPS] = {};
    static const TagWord kNoTags[] = {TAG_END};
    TagIterator it;
    TAG_Start(&it, tags ? tags : kNoTags);
    while (TAG_Next(&it)) {
        const TagWord tag = TAG_Current(&it);
        if (tag == 0x100) {
            for (TagWord& s : size) s = kSizeAll;
            continue;
        }
        if (tag == 0x1000400) {
            for (TagWord& m : maximum) m = 0;
            maximum[0] = TAG_Data(&it);
            continue;
        }
        if (tag == 0x1000500) {
            const EngineResult r = AddRegions(reinterpret_cast<const MemRegionSpec*>(TAG_Data(&it)), kRegionCaller);
            if (r != ENG_OK) {
                MEM_ShutDown();
                return r;
            }
            continue;
        }
        // The low byte of a tag is the heap number and the rest selects the setting: 0x1000302
        // sets the size of heap 2.
        const TagWord group = tag & ~TagWord{0xFF};
        if (group != 0x100 && group != 0x1000200 && group != 0x1000300 && group != 0x1000400) continue;
        const uint32_t n = static_cast<uint32_t>(tag & 0xFF);
        if (n < 1 || n > MEM_HEAPS) return ENG_Result(0x01, it.tags_read);
        switch (group) {
            case 0x100:
                minimum[n - 1] = 0;
                size[n - 1] = kSizeAll;
                maximum[n - 1] = 0;
                break;
            case 0x1000200: minimum[n - 1] = TAG_Data(&it); break;
            case 0x1000300: size[n - 1] = TAG_Data(&it); break;
            default: maximum[n - 1] = TAG_Data(&it); break;
        }
    }

    for (uint32_t heap = 1; heap <= MEM_HEAPS; ++heap) {
        // A minimum given without a size thus still requests that much memory.
        if (size[heap - 1] < minimum[heap - 1]) size[heap - 1] = minimum[heap - 1];
        MemRegionSpec grabbed[kSysSlots];
        EngineResult r = SysGrab(heap, size[heap - 1], grabbed, kSysSlots);
        if (r == ENG_OK) r = AddRegions(grabbed, kRegionSystem);
        // Only the minimum is binding. A size of kSizeAll with minimum 0 succeeds with whatever
        // malloc could give.
        if (r == ENG_OK && HeapRegionBytes(heap) < minimum[heap - 1]) r = ENG_ERR_NO_MEMORY;
        if (r != ENG_OK) {
            MEM_ShutDown();
            return r;
        }
    }
    // Runs after the last heap has its regions, so the failure paths above never have free lists
    // to undo.
    FreeRegions();
    return ENG_OK;
}

void* MEM_Alloc(size_t size, MemFlags flags) {
    const uint32_t heap = flags & MEMF_HEAP_MASK;
    if (!g_mem.set_up || heap > MEM_HEAPS) return nullptr;
    if (size == 0 || size > kMaxRequest) return nullptr;
    size_t r = RoundUp(size);
    if (r < kMinBlock) r = kMinBlock;
    void* (*search)(int, size_t) = (flags & MEMF_TOP) ? TopFit : FirstFit;
    void* block = nullptr;
    if (heap != 0) {
        block = search(static_cast<int>(heap) - 1, r);
    } else {
        // With no heap named, they are tried in rising order and the first that can serve the
        // request wins. MEMF_TOP then means the top of that heap, not of all memory.
        for (int h = 0; h < MEM_HEAPS && !block; ++h) block = search(h, r);
    }
    // Clears the block's whole usable size, including bytes beyond the request.
    if (block && (flags & MEMF_CLEAR)) MEM_ClearBlock(block);
    return block;
}

void MEM_Free(void* block) {
    if (!block) return;
    const MemRegion* rg = FindRegion(block);
    const uint32_t heap = rg ? (rg->flags & 0xFF) : 0;
    // Null and addresses outside the regions are ignored. Anything else must be a pointer
    // MEM_Alloc returned, because the header is read from the 16 bytes before it.
    if (heap < 1 || heap > MEM_HEAPS) return;
    uint8_t* hdr = static_cast<uint8_t*>(block) - kHeader;
    const size_t size = LoadSize(hdr);
    MEM_POISON(hdr, kHeader + size);
    Release(static_cast<int>(heap) - 1, hdr, size);
}

// Sums usable bytes over the chosen heaps, so the total may be spread over many blocks and exceed
// what one allocation can get. MEMF_LARGEST reports the biggest single block instead.
size_t MEM_GetFree(MemFlags flags) {
    const uint32_t heap = flags & MEMF_HEAP_MASK;
    if (!g_mem.set_up || heap > MEM_HEAPS) return 0;
    size_t result = 0;
    for (uint32_t h = 1; h <= MEM_HEAPS; ++h) {
        if (heap != 0 && h != heap) continue;
        for (const FreeBlock* fb = g_mem.heads[h - 1]; fb;) {
            const FreeBlock v = LoadFree(fb);
            if (flags & MEMF_LARGEST) {
                if (v.size > result) result = v.size;
            } else {
                result += v.size;
            }
            fb = v.next;
        }
    }
    return result;
}

uint32_t MEM_RegionHeap(const void* address) {
    const MemRegion* rg = FindRegion(address);
    // The error value shares the return type with heap numbers, so compare against it before using
    // the result as one.
    return rg ? (rg->flags & 0xFF) : ENG_ERR_NOT_IN_HEAP;
}

// Can exceed the size asked for: a request of 20 is rounded to 32, and an unsplit block may be
// larger still.
size_t MEM_BlockSize(const void* block) {
    if (!block) return 0;
    return LoadSize(static_cast<const uint8_t*>(block) - kHeader);
}

void MEM_FillBlock(void* block, uint32_t value) {
    // The division leaves no rest because block sizes are multiples of 16.
    if (block) MEM_Fill32(block, value, MEM_BlockSize(block) / 4);
}

void MEM_ClearBlock(void* block) { MEM_FillBlock(block, 0); }

void MEM_Fill32(void* dst, uint32_t value, size_t count) {
    auto* p = static_cast<uint32_t*>(dst);
    for (size_t i = 0; i < count; ++i) p[i] = value;
}

void MEM_Fill16(void* dst, uint16_t value, size_t count) {
    auto* p = static_cast<uint16_t*>(dst);
    for (size_t i = 0; i < count; ++i) p[i] = value;
}

void MEM_Fill8(void* dst, uint8_t value, size_t count) {
    if (count) std::memset(dst, value, count);
}

// The source comes first, the reverse of memcpy, and the ranges must not overlap. The count test
// keeps null pointers with a zero count away from memcpy.
void MEM_Copy(const void* src, void* dst, size_t count) {
    if (count) std::memcpy(dst, src, count);
}

// Chains: every block starts with a link to the next older block, padded
// so the caller's bytes keep the heap's alignment.
namespace {
constexpr size_t kChainLink = 16;
}

AllocChain* MEM_ChainNew() {
    auto* chain = static_cast<AllocChain*>(MEM_Alloc(sizeof(AllocChain), 0));
    if (chain) chain->newest = nullptr;
    return chain;
}

void* MEM_ChainAlloc(AllocChain* chain, size_t size) {
    // Without this test the added link could wrap round and yield a tiny block for a huge request.
    if (!chain || size > SIZE_MAX - kChainLink) return nullptr;
    auto* block = static_cast<uint8_t*>(MEM_Alloc(size + kChainLink, 0));
    if (!block) return nullptr;
    // The old newest block must be saved in the new one before the chain moves on, or the older
    // blocks would be lost. The caller's pointer lies 16 bytes into the heap block and must not go
    // to MEM_Free.
    std::memcpy(block, &chain->newest, sizeof(void*));
    chain->newest = block;
    return block + kChainLink;
}

void MEM_ChainFreeAll(AllocChain* chain) {
    if (!chain) return;
    while (void* block = chain->newest) {
        // The link is read before its block is freed. The chain ends up empty and can be used
        // again.
        std::memcpy(&chain->newest, block, sizeof(void*));
        MEM_Free(block);
    }
}

void MEM_ChainFree(AllocChain* chain) {
    if (!chain) return;
    MEM_ChainFreeAll(chain);
    MEM_Free(chain);
}

namespace {
// Called only when the free list is empty, since it replaces the list rather than extending it. A
// zero grow count or a byte total that overflows is refused.
bool LinkPoolGrow(LinkPool* pool) {
    const size_t stride = POOL_ItemStride(pool->item_size);
    size_t bytes = 0;
    if (pool->grow_count == 0 || __builtin_mul_overflow(stride, pool->grow_count, &bytes) ||
        __builtin_add_overflow(bytes, POOL_ITEMS_OFFSET, &bytes))
        return false;
    void* area = MEM_ChainAlloc(pool->chain, bytes);
    if (!area) return false;
    pool->free_list = POOL_Thread(static_cast<uint8_t*>(area) + POOL_ITEMS_OFFSET, pool->grow_count, stride);
    return true;
}
}  // namespace

// The pool record and its items all come from the chain, so they live until the chain is freed.
// Even a fixed pool gets its first batch of grow_count items here.
LinkPool* MEM_LinkPoolNew(AllocChain* chain, uint32_t item_size, uint32_t grow_count, uint32_t fixed) {
    auto* pool = static_cast<LinkPool*>(MEM_ChainAlloc(chain, sizeof(LinkPool)));
    if (!pool) return nullptr;
    *pool = {nullptr, chain, fixed, item_size, grow_count};
    if (!LinkPoolGrow(pool)) return nullptr;
    return pool;
}

void* MEM_LinkPoolGet(LinkPool* pool) {
    if (!pool) return nullptr;
    // An empty fixed pool returns null, while others add another batch first.
    if (!pool->free_list && (pool->fixed || !LinkPoolGrow(pool))) return nullptr;
    return POOL_Take(&pool->free_list);
}
