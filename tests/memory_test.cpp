// Heaps, fill and copy routines, item pools, chains and link pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/platform/pool.h"

namespace {

constexpr size_t kHdr = 16;  // block header: size word padded to the 16-byte alignment
constexpr size_t kMB = 0x100000;

// The 16-byte alignment lets the tests reason in offsets: an offset that is a multiple of 16 is
// also an aligned address.
alignas(16) uint8_t g_buf[64 * 1024];

uint8_t* Addr(void* p) { return static_cast<uint8_t*>(p); }

// Shuts the heaps down after each test, including those that end early on a failed ASSERT, so no
// heap state or region in g_buf carries over to the next one.
class Mem : public ::testing::Test {
protected:
    void TearDown() override { MEM_ShutDown(); }

    // Sets up with caller regions only: {heap, offset into g_buf, size} each.
    EngineResult SetUpRegions(std::vector<MemRegionSpec> regions, std::vector<TagWord> extra = {},
                              std::vector<TagWord> after = {}) {
        // Offsets become addresses before the all-zero end entry is added, so a region at offset 0
        // is not mistaken for the end of the list.
        for (MemRegionSpec& r : regions) r.start += reinterpret_cast<uintptr_t>(g_buf);
        regions.push_back({0, 0, 0});
        // The option list holds just a pointer to the specs, so they are stored in the fixture
        // first and the pointer is taken from that copy, not from the parameter.
        specs_ = regions;
        std::vector<TagWord> tags = extra;
        // The words in extra are read before the region list and those in after follow it; tests
        // that count tags or mix in system memory rely on this order.
        tags.push_back(0x1000500);
        tags.push_back(TAG_Ptr(specs_.data()));
        tags.insert(tags.end(), after.begin(), after.end());
        tags.push_back(0);
        return MEM_SetUp(tags.data());
    }

    std::vector<MemRegionSpec> specs_;
};

TEST_F(Mem, NothingWorksBeforeSetUpAndNoOptionsLeaveEveryHeapEmpty) {
    // Shutting down when nothing was set up must be harmless, as TearDown also does it after a
    // set-up that failed.
    MEM_ShutDown();
    EXPECT_FALSE(MEM_IsSetUp());
    EXPECT_EQ(MEM_Alloc(16, 0), nullptr);
    MEM_Free(g_buf);  // ignored
    EXPECT_EQ(MEM_GetFree(0), 0u);
    EXPECT_EQ(MEM_RegionHeap(g_buf), ENG_ERR_NOT_IN_HEAP);

    EXPECT_EQ(MEM_SetUp(nullptr), ENG_OK);
    EXPECT_TRUE(MEM_IsSetUp());
    EXPECT_EQ(MEM_Alloc(1, 0), nullptr);
    EXPECT_EQ(MEM_Alloc(16, 1 | MEMF_TOP), nullptr);
    EXPECT_EQ(MEM_GetFree(0), 0u);

    const TagWord empty[] = {0};
    EXPECT_EQ(MEM_SetUp(empty), ENG_OK);
    EXPECT_EQ(MEM_Alloc(1, 0), nullptr);
}

TEST_F(Mem, GameOptionsGiveHeapOneSixMegabytesInOneRegion) {
    // 0x1000600 is skipped together with its data word 3000. The low byte of 0x1000201 names heap
    // 1, and its data word is the least size that heap must get.
    const TagWord opts[] = {0x1000600, 3000, 0x1000201, 0x600000, 0};
    ASSERT_EQ(MEM_SetUp(opts), ENG_OK);
    EXPECT_EQ(MEM_GetFree(1), 6 * kMB - kHdr);
    EXPECT_EQ(MEM_GetFree(1 | MEMF_LARGEST), 6 * kMB - kHdr);
    EXPECT_EQ(MEM_GetFree(2), 0u);

    void* one = MEM_Alloc(1, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(MEM_BlockSize(one), 16u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 16, 0u);
    EXPECT_EQ(MEM_RegionHeap(one), 1u);
    EXPECT_EQ(MEM_Alloc(0, 0), nullptr);
    // A request for 1 byte is rounded up to 16 and the split costs a second header, so 32 bytes
    // leave the free total.
    EXPECT_EQ(MEM_GetFree(1), 6 * kMB - kHdr - 16 - kHdr);
    MEM_Free(one);
    EXPECT_EQ(MEM_GetFree(1 | MEMF_LARGEST), 6 * kMB - kHdr);
}

TEST_F(Mem, HeapOneIsTakenInHalvingChunksOfAtMostThirtyTwoMegabytes) {
    const TagWord opts[] = {0x1000301, 48 * kMB, 0};
    ASSERT_EQ(MEM_SetUp(opts), ENG_OK);
    // 48 MB is taken as a chunk of 32 and one of 16. Each chunk pays for its own header, hence two
    // headers in the total but one in the largest block.
    EXPECT_EQ(MEM_GetFree(1 | MEMF_LARGEST), 32 * kMB - kHdr);
    EXPECT_EQ(MEM_GetFree(1), 48 * kMB - 2 * kHdr);
    // The size is at least the minimum.
    const TagWord minimum[] = {0x1000301, 1000, 0x1000201, kMB, 0};
    ASSERT_EQ(MEM_SetUp(minimum), ENG_OK);
    EXPECT_EQ(MEM_GetFree(1), kMB - kHdr);
}

TEST_F(Mem, SplitThresholdsFromTheBottomAndFromTheTop) {
    // One free block of 112 bytes; offsets are from the region's start.
    struct Case {
        MemFlags flags;
        size_t request;
        size_t block_size;  // 0: refused
        // Offset of the address handed to the caller, which lies one header past the start of its
        // block.
        size_t block_at;
        size_t free_after;
        size_t rest_at;  // where the remaining free block can be had
    } cases[] = {
        {1, 1, 16, kHdr, 112 - 16 - kHdr, 48},  // minimum block
        {1, 80, 80, kHdr, 16, 112},             // 32 left: split, free block of 16
        {1, 81, 112, kHdr, 0, 0},               // rounds to 96, 16 left: whole block
        {1, 96, 112, kHdr, 0, 0},               // 16 left: whole block, size stays 112
        {1, 112, 112, kHdr, 0, 0},              // exact fit
        {1, 113, 0, 0, 112, kHdr},              // too large
        {1 | MEMF_TOP, 48, 48, 80, 48, kHdr},   // cut from the high end
        {1 | MEMF_TOP, 64, 64, 64, 32, kHdr},   // 32 usable bytes stay free below it
        {1 | MEMF_TOP, 65, 112, kHdr, 0, 0},    // would leave 16: whole block
        {1 | MEMF_TOP, 112, 112, kHdr, 0, 0},   // exact fit is found from the top too
        {1 | MEMF_TOP, 113, 0, 0, 112, kHdr},
    };
    // From the bottom a split needs room for a header and 16 usable bytes: 112 - 80 = 32 is
    // enough, 112 - 96 = 16 is not. From the top the rest must be larger. A request of 64 puts its
    // data at 128 - 64 = 64 and its header at 48, leaving 48 - 16 = 32 free; one of 65 rounds to
    // 80 and would leave 16, so the whole block is given out.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.request);
        ASSERT_EQ(SetUpRegions({{1, 0, 128}}), ENG_OK);
        ASSERT_EQ(MEM_GetFree(0), 112u);
        void* p = MEM_Alloc(c.request, c.flags);
        if (c.block_size == 0) {
            EXPECT_EQ(p, nullptr);
        } else {
            ASSERT_EQ(Addr(p), g_buf + c.block_at);
            EXPECT_EQ(MEM_BlockSize(p), c.block_size);
        }
        EXPECT_EQ(MEM_GetFree(1), c.free_after);
        if (c.free_after) {
            // Asking for exactly the free size takes the rest as one block, which shows both that
            // it is in one piece and where it starts.
            void* rest = MEM_Alloc(c.free_after, 1);
            EXPECT_EQ(Addr(rest), g_buf + c.rest_at);
        }
    }
}

TEST_F(Mem, TopAllocationPicksTheHighestBlockThatFits) {
    // Free blocks of 112 at 0, 48 at 256 and 112 at 512, from three regions.
    ASSERT_EQ(SetUpRegions({{1, 0, 128}, {1, 256, 64}, {1, 512, 128}}), ENG_OK);
    // 100 rounds to 112, so the 48-byte block is no candidate and the higher of the two large ones
    // is taken whole.
    void* a = MEM_Alloc(100, 1 | MEMF_TOP);
    EXPECT_EQ(Addr(a), g_buf + 512 + kHdr);
    void* b = MEM_Alloc(48, MEMF_TOP);
    EXPECT_EQ(Addr(b), g_buf + 256 + kHdr);
    void* c = MEM_Alloc(48, MEMF_TOP);  // cut from the top of the lowest block
    EXPECT_EQ(Addr(c), g_buf + 128 - 48);
    // The cut left 112 - 48 - 16 = 48 bytes in the lowest block, too few for 64.
    EXPECT_EQ(MEM_Alloc(64, MEMF_TOP), nullptr);
    EXPECT_EQ(MEM_GetFree(1), 112u - 48 - kHdr);
}

TEST_F(Mem, FreedNeighboursMergeInAnyOrder) {
    const int orders[][3] = {{0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2]);
        ASSERT_EQ(SetUpRegions({{1, 0, 1024}}), ENG_OK);
        // A braced list is evaluated from left to right, so blocks[0] has the lowest address. The
        // sizes become 32, 112 and 48.
        void* blocks[3] = {MEM_Alloc(32, 0), MEM_Alloc(100, 0), MEM_Alloc(48, 0)};
        // The guard stands between the three blocks and the free tail; without it the last block
        // would merge with the tail and the span could not be measured alone.
        void* guard = MEM_Alloc(16, 0);
        ASSERT_NE(guard, nullptr);
        const size_t tail = MEM_GetFree(0);
        for (int i : order) MEM_Free(blocks[i]);
        // Merging turns the two inner headers into usable space: 32 + 112 + 48 + 32 = 224. The
        // first block's header stays as the header of the merged one.
        const size_t span = 32 + 112 + 48 + 2 * kHdr;
        EXPECT_EQ(MEM_GetFree(0), tail + span);
        EXPECT_EQ(MEM_GetFree(MEMF_LARGEST), std::max(tail, span));
        void* whole = MEM_Alloc(span, 0);
        EXPECT_EQ(whole, blocks[0]);
        EXPECT_EQ(MEM_BlockSize(whole), span);
        // Freeing the guard joins everything into the region's one block.
        MEM_Free(whole);
        MEM_Free(guard);
        EXPECT_EQ(MEM_GetFree(MEMF_LARGEST), 1024 - kHdr);
    }
}

TEST_F(Mem, HeapNumberPicksTheHeapAndZeroTriesThemInTurn) {
    ASSERT_EQ(SetUpRegions({{1, 0, 64}, {2, 4096, 256}}), ENG_OK);
    // Heap numbers out of range are refused; they do not fall back to searching all heaps as 0
    // does.
    EXPECT_EQ(MEM_Alloc(16, 11), nullptr);
    EXPECT_EQ(MEM_Alloc(16, 0xFF), nullptr);
    // This takes all 64 - 16 = 48 usable bytes of heap 1, so later requests with heap number 0
    // have to move on to heap 2.
    void* h1 = MEM_Alloc(48, 0);
    EXPECT_EQ(MEM_RegionHeap(h1), 1u);
    EXPECT_EQ(MEM_Alloc(16, 1), nullptr);  // heap 1 is used up
    void* h2 = MEM_Alloc(16, 0);
    EXPECT_EQ(MEM_RegionHeap(h2), 2u);
    void* top = MEM_Alloc(16, MEMF_TOP);
    EXPECT_EQ(MEM_RegionHeap(top), 2u);
    EXPECT_EQ(MEM_Alloc(16, 3), nullptr);
}

TEST_F(Mem, RegionHeapCoversFirstToLastAddress) {
    // The first region spans offsets 100 to 149. Its first boundary is 112, the 38 bytes from
    // there round down to 32, and the header leaves 16 usable. The second has just 8 bytes after
    // its boundary at 1008, so it gives no block although its addresses still belong to heap 7.
    ASSERT_EQ(SetUpRegions({{3, 100, 50}, {7, 1000, 16}}), ENG_OK);
    EXPECT_EQ(MEM_RegionHeap(g_buf + 99), ENG_ERR_NOT_IN_HEAP);
    EXPECT_EQ(MEM_RegionHeap(g_buf + 100), 3u);
    EXPECT_EQ(MEM_RegionHeap(g_buf + 149), 3u);
    EXPECT_EQ(MEM_RegionHeap(g_buf + 150), ENG_ERR_NOT_IN_HEAP);
    EXPECT_EQ(MEM_RegionHeap(g_buf + 1015), 7u);
    // An unaligned region is used from its first 16-byte boundary.
    EXPECT_EQ(MEM_GetFree(3), 16u);
    EXPECT_EQ(MEM_GetFree(7), 0u);  // too small for a block
    void* p = MEM_Alloc(1, 3);
    EXPECT_EQ(Addr(p), g_buf + 112 + kHdr);
    MEM_Free(nullptr);
    MEM_Free(g_buf + 2000);  // in no region: ignored
    EXPECT_EQ(MEM_GetFree(0), 0u);
}

TEST_F(Mem, GetFreeSumsOrFindsTheLargestPerHeapOrOverAll) {
    ASSERT_EQ(SetUpRegions({{1, 0, 272}, {1, 512, 64}, {4, 1024, 528}}), ENG_OK);
    // Each region loses one header: 272, 64 and 528 give 256, 48 and 512. The gap between the two
    // regions of heap 1 keeps them from merging.
    EXPECT_EQ(MEM_GetFree(0), 256u + 48 + 512);
    EXPECT_EQ(MEM_GetFree(1), 256u + 48);
    EXPECT_EQ(MEM_GetFree(4), 512u);
    EXPECT_EQ(MEM_GetFree(1 | MEMF_LARGEST), 256u);
    EXPECT_EQ(MEM_GetFree(MEMF_LARGEST), 512u);
    EXPECT_EQ(MEM_GetFree(5), 0u);
    EXPECT_EQ(MEM_GetFree(11), 0u);
    EXPECT_EQ(MEM_GetFree(11 | MEMF_LARGEST), 0u);
    ASSERT_NE(MEM_Alloc(200, 4), nullptr);
    EXPECT_EQ(MEM_GetFree(4), 512u - 208 - kHdr);
}

TEST_F(Mem, ClearFlagZeroFillsTheWholeBlock) {
    ASSERT_EQ(SetUpRegions({{1, 0, 256}}), ENG_OK);
    auto* p = Addr(MEM_Alloc(40, 0));
    // Dirties the full rounded size, 48 bytes and not 40, so that a clear of just the requested
    // bytes would be noticed.
    std::memset(p, 0xAB, MEM_BlockSize(p));
    MEM_Free(p);
    auto* q = Addr(MEM_Alloc(40, MEMF_CLEAR | 0x4000));
    // Getting the same address back is what gives the zero check meaning, since this memory is
    // known to have held 0xAB.
    ASSERT_EQ(q, p);
    for (size_t i = 0; i < MEM_BlockSize(q); ++i) ASSERT_EQ(q[i], 0) << i;
    auto* t = Addr(MEM_Alloc(24, MEMF_TOP | MEMF_CLEAR));
    std::memset(t, 0xCD, MEM_BlockSize(t));
    MEM_Free(t);
    t = Addr(MEM_Alloc(24, MEMF_TOP | MEMF_CLEAR));
    for (size_t i = 0; i < MEM_BlockSize(t); ++i) ASSERT_EQ(t[i], 0) << i;
}

TEST_F(Mem, RequestsThatWouldOverflowAreRefused) {
    ASSERT_EQ(SetUpRegions({{1, 0, 1024}}), ENG_OK);
    // Rounding up or adding the header wraps for the largest of these. SIZE_MAX - 15 is already a
    // multiple of 16, but 16 more makes it 0, which would pass for a tiny request.
    const size_t sizes[] = {SIZE_MAX, SIZE_MAX - 3, SIZE_MAX - 15, SIZE_MAX - 16, SIZE_MAX - 31, SIZE_MAX / 2};
    for (size_t size : sizes) {
        for (MemFlags flags : {MemFlags{0}, MemFlags{1}, MEMF_TOP, MemFlags{MEMF_TOP | MEMF_CLEAR | 1}}) {
            EXPECT_EQ(MEM_Alloc(size, flags), nullptr) << size << " " << flags;
        }
    }
    EXPECT_EQ(MEM_GetFree(0), 1024 - kHdr);
    // 1000 rounds to 1008, exactly the single free block, so the refused requests took nothing
    // from it.
    EXPECT_EQ(MEM_BlockSize(MEM_Alloc(1000, 0)), 1008u);
}

TEST_F(Mem, BadHeapNumberInAnOptionReportsTheTagsRead) {
    // The low byte is the heap number; 0, 11 and 255 are tried across the different kinds of
    // option.
    const TagWord bad_tags[] = {0x1000200, 0x100020B, 0x10B, 0x1FF, 0x1000300, 0x100030B, 0x100040B, 0x10004FF};
    for (TagWord bad : bad_tags) {
        SCOPED_TRACE(bad);
        // tags read: the region list, the skipped tag, the good one, the bad one
        const EngineResult r = SetUpRegions({{1, 0, 256}}, {}, {0x1000600, 3000, 0x1000301, 0, bad, 5});
        // The low bits of the error carry the count of tags, not of words: the bad tag is the
        // seventh word of the list but the fourth tag.
        EXPECT_EQ(r, ENG_ERR_BAD_OPTION | 4) << std::hex << r;
        EXPECT_TRUE(MEM_IsSetUp());
        EXPECT_EQ(MEM_RegionHeap(g_buf), 1u);  // the region is known
        EXPECT_EQ(MEM_Alloc(16, 0), nullptr);  // but no free block was made
    }
}

TEST_F(Mem, UnknownAndPlainTagsAndLinksAreHandled) {
    MemRegionSpec regions[] = {{2, reinterpret_cast<uintptr_t>(g_buf), 256}, {0, 0, 0}};
    // The unknown tag and the words 1, 2 and 3 must be passed over so that reading lands on
    // 0x1000500 as a tag and takes the region list from the word after it.
    const TagWord inner[] = {0x3000777, 1, 2, 3, 0x1000500, TAG_Ptr(regions), 0};
    const TagWord opts[] = {0x1000600, 0x1000500, 0x1000400, 8 * kMB, 0x1000405, 99, 0x102,
                            TAG_LINK, TAG_Ptr(inner), 0x1000201, 0x10000, 0};
    // 0x1000600 swallows the next word, so that region list is never added.
    ASSERT_EQ(MEM_SetUp(opts), ENG_OK);
    EXPECT_EQ(MEM_GetFree(2), 256 - kHdr);
    // Heap 1's size stands after the link in the outer list, so the zero that ends the inner list
    // must lead back there and not end the set-up.
    EXPECT_EQ(MEM_GetFree(1), 0x10000 - kHdr);
    EXPECT_EQ(MEM_GetFree(0), 256 - kHdr + 0x10000 - kHdr);
}

TEST_F(Mem, MoreThanFiftyRegionsFailAndLeaveCallerMemoryAlone) {
    std::vector<MemRegionSpec> regions;
    for (int i = 0; i < MEM_MAX_REGIONS; ++i) regions.push_back({1, static_cast<uintptr_t>(i) * 64, 64});
    ASSERT_EQ(SetUpRegions(regions), ENG_OK);
    EXPECT_EQ(MEM_GetFree(MEMF_LARGEST), 50 * 64 - kHdr);  // adjacent regions merged

    regions.push_back({1, 50 * 64, 64});
    regions.push_back({1, 51 * 64, 64});
    EXPECT_EQ(SetUpRegions(regions), ENG_ERR_TOO_MANY_REGIONS);
    EXPECT_FALSE(MEM_IsSetUp());
    // In a build with the address sanitizer this write would stop the test if the failed set-up
    // had left any of these bytes poisoned.
    std::memset(g_buf, 0x5A, 52 * 64);  // still the caller's, untouched and usable

    // System memory beyond the table is handed back as well.
    regions.pop_back();
    regions.pop_back();
    // Three of the 52 entries are removed, leaving 49 and so one free slot. The 64 MB below needs
    // two chunks of 32 MB, one more than fits.
    regions.pop_back();
    EXPECT_EQ(SetUpRegions(regions, {0x1000301, 64 * kMB}), ENG_ERR_TOO_MANY_REGIONS);
    EXPECT_FALSE(MEM_IsSetUp());
}

TEST_F(Mem, UnmetMinimumFailsWithOutOfMemory) {
    const TagWord opts[] = {0x1000202, 4096, 0};
    EXPECT_EQ(MEM_SetUp(opts), ENG_ERR_NO_MEMORY);
    EXPECT_FALSE(MEM_IsSetUp());
    // Caller regions count towards the minimum.
    EXPECT_EQ(SetUpRegions({{2, 0, 4096}}, {0x1000202, 4096}), ENG_OK);
    // The minimum is compared with the region's full size, header included: 4096 passes above
    // although just 4080 bytes are usable, while a region of 4080 fails.
    EXPECT_EQ(SetUpRegions({{2, 0, 4080}}, {0x1000202, 4096}), ENG_ERR_NO_MEMORY);
}

TEST_F(Mem, SetUpAgainStartsFromScratch) {
    ASSERT_EQ(SetUpRegions({{1, 0, 256}}), ENG_OK);
    ASSERT_NE(MEM_Alloc(100, 0), nullptr);
    // There is no shutdown in between: a second set-up drops the old heaps, and the block still in
    // use with them.
    ASSERT_EQ(SetUpRegions({{1, 0, 256}}), ENG_OK);
    EXPECT_EQ(MEM_GetFree(0), 256 - kHdr);
}

TEST_F(Mem, FillAndCopyTouchExactlyTheirCount) {
    ASSERT_EQ(SetUpRegions({{1, 0, 1024}}), ENG_OK);
    auto* b = static_cast<uint32_t*>(MEM_Alloc(20, 0));
    // Lies one header behind the first block, so its first word shows whether a fill ran on past
    // the end.
    auto* after = static_cast<uint32_t*>(MEM_Alloc(16, 0));
    after[0] = 7;
    MEM_FillBlock(b, 0xDEADBEEF);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], 0xDEADBEEFu) << i;  // the block is 32 bytes
    MEM_ClearBlock(b);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], 0u) << i;
    EXPECT_EQ(after[0], 7u);

    uint8_t area[16];
    std::memset(area, 0xEE, sizeof area);
    // Counts are in elements, not bytes: 2 * 4 + 2 * 2 + 3 * 1 = 15 bytes are written and the last
    // one keeps 0xEE. The three calls with count 0 must change nothing.
    MEM_Fill32(area, 0x01020304, 2);
    MEM_Fill16(area + 8, 0xA0B0, 2);
    MEM_Fill8(area + 12, 0x11, 3);
    MEM_Fill8(area, 0x99, 0);
    MEM_Fill32(area, 0, 0);
    MEM_Fill16(area, 0, 0);
    // The expected bytes assume a little-endian machine, with the lowest byte of each value first.
    const uint8_t want[16] = {4, 3, 2, 1, 4, 3, 2, 1, 0xB0, 0xA0, 0xB0, 0xA0, 0x11, 0x11, 0x11, 0xEE};
    EXPECT_EQ(std::memcmp(area, want, 16), 0);

    uint8_t copy[16] = {};
    MEM_Copy(want, copy, 15);
    // A count of 0 must be accepted even with null pointers.
    MEM_Copy(nullptr, nullptr, 0);
    EXPECT_EQ(std::memcmp(copy, want, 15), 0);
    EXPECT_EQ(copy[15], 0);
}

TEST_F(Mem, PoolHandsOutEachItemOnceUntilItIsPutBack) {
    ASSERT_EQ(SetUpRegions({{1, 0, 4096}}), ENG_OK);
    const size_t base = MEM_GetFree(0);
    ItemPool* one = POOL_Create(1, 24, 0);
    ASSERT_NE(one, nullptr);
    void* item = POOL_Get(one);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(POOL_Get(one), nullptr);
    // Asked a second time, since a failed request must leave the empty pool empty.
    EXPECT_EQ(POOL_Get(one), nullptr);
    POOL_Put(one, item);
    EXPECT_EQ(POOL_Get(one), item);
    EXPECT_EQ(POOL_Get(one), nullptr);
    POOL_Destroy(one);
    POOL_Destroy(nullptr);
    EXPECT_EQ(MEM_GetFree(0), base);
    EXPECT_EQ(POOL_Create(0, 24, 0), nullptr);
    // In 32-bit arithmetic this product wraps to 1, so the size has to be worked out, and refused,
    // in a wider type.
    EXPECT_EQ(POOL_Create(UINT32_MAX, UINT32_MAX, 0), nullptr);
    EXPECT_EQ(POOL_Create(1000, 64, 0), nullptr);  // larger than the heap
}

TEST_F(Mem, PoolItemsComeInAddressOrderAlignedAndApart) {
    ASSERT_EQ(SetUpRegions({{1, 0, 4096}}), ENG_OK);
    ItemPool* pool = POOL_Create(5, 13, MEMF_CLEAR);
    std::vector<uint8_t*> items;
    while (void* it = POOL_Get(pool)) items.push_back(Addr(it));
    ASSERT_EQ(items.size(), 5u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(items[i]) % 16, 0u);
        if (i) {
            // Items keep at least 8 bytes between them; together with the 16-byte alignment that
            // makes the step from one to the next at least 32.
            EXPECT_GE(items[i] - items[i - 1], 13 + 8);
        }
        std::memset(items[i], int(i), 13);
    }
    // Each item was filled with its own index, so an overlap with the next one would show in its
    // last byte.
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(size_t{items[i][12]}, i);
    // Put back last in, first out.
    POOL_Put(pool, items[1]);
    POOL_Put(pool, items[3]);
    EXPECT_EQ(POOL_Get(pool), items[3]);
    EXPECT_EQ(POOL_Get(pool), items[1]);
    POOL_Destroy(pool);
}

TEST_F(Mem, ChainsFreeAllTheirBlocksTogether) {
    ASSERT_EQ(SetUpRegions({{1, 0, 8192}}), ENG_OK);
    const size_t base = MEM_GetFree(0);
    // The chain's head is itself a block from the heap, so two baselines are kept: base from
    // before it existed and with_head from after.
    AllocChain* chain = MEM_ChainNew();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->newest, nullptr);
    const size_t with_head = MEM_GetFree(0);
    for (size_t size : {1, 16, 100, 500}) {
        auto* p = Addr(MEM_ChainAlloc(chain, size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        std::memset(p, 0x42, size);
    }
    // Adding room for the chain's link to this size would wrap, so it has to be refused before the
    // sum is used.
    EXPECT_EQ(MEM_ChainAlloc(chain, SIZE_MAX - 8), nullptr);
    EXPECT_LT(MEM_GetFree(0), with_head);
    // Returns the blocks but keeps the head, so the chain can be used again; MEM_ChainFree further
    // down gives up the head as well.
    MEM_ChainFreeAll(chain);
    EXPECT_EQ(chain->newest, nullptr);
    EXPECT_EQ(MEM_GetFree(0), with_head);
    ASSERT_NE(MEM_ChainAlloc(chain, 64), nullptr);  // still usable
    MEM_ChainFree(chain);
    EXPECT_EQ(MEM_GetFree(0), base);
    EXPECT_EQ(MEM_GetFree(MEMF_LARGEST), base);
}

TEST_F(Mem, LinkPoolsGrowFromTheirChainUnlessFixed) {
    ASSERT_EQ(SetUpRegions({{1, 0, 16384}}), ENG_OK);
    const size_t base = MEM_GetFree(0);
    AllocChain* chain = MEM_ChainNew();
    // Both pools draw on the same chain. With 3 items each and 10 requests, the fixed pool stops
    // at 3 while the other has to fetch more memory from the chain.
    for (uint32_t fixed : {0u, 1u}) {
        SCOPED_TRACE(fixed);
        LinkPool* pool = MEM_LinkPoolNew(chain, 20, 3, fixed);
        ASSERT_NE(pool, nullptr);
        std::vector<uint8_t*> items;
        for (int i = 0; i < 10; ++i)
            if (void* it = MEM_LinkPoolGet(pool)) items.push_back(Addr(it));
        ASSERT_EQ(items.size(), fixed ? 3u : 10u);
        // Items fetched later need not lie above the earlier ones, so they are sorted before
        // neighbours are compared.
        std::sort(items.begin(), items.end());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(items[i]) % 16, 0u);
            if (i) {
                EXPECT_GE(items[i] - items[i - 1], 20 + 8);
            }
            std::memset(items[i], 0x77, 20);
        }
    }
    EXPECT_EQ(MEM_LinkPoolNew(chain, 20, 0, 0), nullptr);
    EXPECT_EQ(MEM_LinkPoolNew(chain, UINT32_MAX, UINT32_MAX, 0), nullptr);
    EXPECT_EQ(MEM_LinkPoolGet(nullptr), nullptr);
    // The pools are never destroyed one by one: their memory belongs to the chain, so freeing it
    // brings the heap back to base. Their items must not be used after this.
    MEM_ChainFree(chain);
    EXPECT_EQ(MEM_GetFree(0), base);
}

#if defined(__SANITIZE_ADDRESS__)
using MemDeathTest = Mem;

TEST_F(MemDeathTest, SanitizerCatchesWritesPastABlockAndUseAfterFree) {
    // This style runs the test program afresh for each death check instead of going on in a plain
    // fork, so the set-up above is repeated in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(SetUpRegions({{1, 0, 1024}}), ENG_OK);
    auto* p = Addr(MEM_Alloc(40, 0));
    ASSERT_NE(MEM_Alloc(40, 0), nullptr);
    // The rounded size belongs to the caller, so byte 47 of the 40-byte request must be writable
    // while byte 48, where the next header begins, must trap.
    p[MEM_BlockSize(p) - 1] = 1;  // the last byte is the block's
    EXPECT_DEATH(p[MEM_BlockSize(p)] = 1, "use-after-poison");
    // A block cut from the top has its header directly below it, between the free space and its
    // data, so writing one byte too low hits poisoned memory.
    auto* q = Addr(MEM_Alloc(40, MEMF_TOP));  // next to the free tail
    EXPECT_DEATH(q[-1] = 1, "use-after-poison");
    MEM_Free(q);
    EXPECT_DEATH(q[0] = 1, "use-after-poison");
}
#endif

}  // namespace
