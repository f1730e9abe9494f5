// The data loader: chunk sets, handles, reference counts and damaged files.
#include <cstring>

#include "engine/platform/le.h"
#include "tests/dvfixtures/dv_fixture.h"

namespace {

using DlTest = DataFileTest;

uint32_t set_count(DlFile* f) { return LST_Count(&f->sets); }

// Finds the set whose index range holds the item, from its base index up to but not including base
// plus item_count. A set starting at 5 with two items answers for 5 and 6, and an index in no set
// gives null. The cast relies on the list node being at the start of DlChunkSet.
DlChunkSet* set_of(DlFile* f, uint32_t index) {
    for (ListNode* n = LST_Next(&f->sets); n; n = LST_Next(n)) {
        DlChunkSet* s = reinterpret_cast<DlChunkSet*>(n);
        if (index >= DL_Index(s->base_handle) && index < DL_Index(s->base_handle) + s->item_count) return s;
    }
    return nullptr;
}

// The entry is checked for null before its bytes are read. A failed ASSERT returns from this
// helper only, so the calling test carries on with its next line.
void expect_item(DlHandle h, size_t size, uint8_t value) {
    DlEntry* e = DL_GetEntry(h);
    ASSERT_NE(e, nullptr) << std::hex << h;
    ASSERT_EQ(e->size, size);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(e->address[i], value) << std::hex << h << " byte " << i;
}

TEST_F(DlTest, ItemsOfOneKindShareASetAndFilesAreCounted) {
    WriteItems("three", 9, {Filled(8, 1), Filled(16, 2), Filled(24, 3)});
    DlFile* f = DL_Load("three", DL_MakeHandle(5, 0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->base, DL_MakeHandle(5, 0));  // the caller's number, not the header's
    EXPECT_EQ(f->refs, 1u);
    EXPECT_EQ(set_count(f), 1u);
    expect_item(DL_MakeHandle(5, 0), 8, 1);
    expect_item(DL_MakeHandle(5, 1), 16, 2);
    expect_item(DL_MakeHandle(5, 2), 24, 3);
    // Items in a shared set lie back to back, so the second starts 8 bytes on, the size of the
    // first.
    EXPECT_EQ(DL_GetEntry(DL_MakeHandle(5, 1))->address, DL_GetEntry(DL_MakeHandle(5, 0))->address + 8);
    EXPECT_EQ(DL_FindFile(DL_MakeHandle(5, 2)), f);

    // The name matches whatever its case, so this gives the same file with a second reference. The
    // first release below must leave it loaded and the second must remove it.
    EXPECT_EQ(DL_Load("THREE", DL_MakeHandle(5, 0)), f);
    EXPECT_EQ(f->refs, 2u);
    DL_Release(f);
    EXPECT_EQ(DL_FindFile(DL_MakeHandle(5, 0)), f);
    DL_Release(f);
    EXPECT_EQ(DL_FindFile(DL_MakeHandle(5, 0)), nullptr);
    EXPECT_EQ(DL_GetEntry(DL_MakeHandle(5, 0)), nullptr);
}

TEST_F(DlTest, FlagsPlacementAndGapsSplitSets) {
    dvw::Item gap = Filled(40, 0xEE);
    // Type 0 makes the item a gap: it keeps its index, so later items are not renumbered, but it
    // gets no set and no address.
    gap.type = 0;
    dvw::Item alone = Filled(16, 4);
    alone.alone = true;
    // 0: heap 1, 1: heap 2, 2: heap 1, 3: alone, 4: gap, 5 and 6: heap 1 after the gap.
    WriteItems("mixed", 3, {Filled(8, 1), Filled(8, 2, 2), Filled(8, 3), alone, gap, Filled(8, 5), Filled(8, 6)});
    const size_t free_before = MEM_GetFree(0);
    DlFile* f = DL_Load("mixed", DL_MakeHandle(3, 0));
    ASSERT_NE(f, nullptr);
    // The five sets hold items {0}, {1}, {2}, {3} and {5, 6}. Items 0 and 2 want the same heap but
    // are parted by item 1, so they do not share.
    EXPECT_EQ(set_count(f), 5u);
    EXPECT_NE(set_of(f, 0), set_of(f, 2));
    EXPECT_EQ(set_of(f, 4), nullptr);
    EXPECT_EQ(set_of(f, 5), set_of(f, 6));
    // The gap's 40 stored bytes are recorded on the set that follows, as the distance to pass over
    // in the file before its own data.
    EXPECT_EQ(set_of(f, 5)->skip, 40u);
    EXPECT_EQ(DL_GetEntry(DL_MakeHandle(3, 4))->address, nullptr);
    const std::pair<uint32_t, uint8_t> values[] = {{0, 1}, {1, 2}, {2, 3}, {5, 5}, {6, 6}};
    for (auto [i, v] : values) expect_item(DL_MakeHandle(3, i), 8, v);
    expect_item(DL_MakeHandle(3, 3), 16, 4);

    const uint8_t* in2 = DL_GetEntry(DL_MakeHandle(3, 1))->address;
    EXPECT_TRUE(in2 >= heap2_begin() && in2 < heap2_end());
    // The stand-alone set comes from the top of heap 1, above everything else.
    DlChunkSet* top = set_of(f, 3);
    EXPECT_TRUE(top->mem_flags & MEMF_TOP);
    EXPECT_GT(top->base, set_of(f, 6)->base);
    // The file record is in memory as well, and the top set must lie above that too.
    EXPECT_GT(top->base, reinterpret_cast<const uint8_t*>(f));
    DL_Release(f);
    EXPECT_EQ(MEM_GetFree(0), free_before);
}

TEST_F(DlTest, DamagedOrUnloadableFilesGiveNullAndLeaveNothing) {
    std::vector<uint8_t> good;
    std::string err;
    // The offsets below follow from this layout: a 20-byte header with the item count at 12, then
    // 8 bytes for each item, the stored word first and the memory word second. Cutting to 19 bytes
    // thus breaks the header, and cutting to 27 breaks the first item's entry.
    ASSERT_TRUE(dvw::WriteContainer(2, {Filled(16, 7), Filled(16, 8)}, good, err));
    auto with = [&](size_t at, uint32_t word) {
        auto b = good;
        LE_Put32(&b[at], word);
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    dvw::Item packed = Filled(8, 1);
    packed.memory_size = 64;  // stored smaller than in memory: needs expansion
    std::vector<uint8_t> compressed, bigger_stored, too_big, bad_heap;
    ASSERT_TRUE(dvw::WriteContainer(2, {packed}, compressed, err));
    ASSERT_TRUE(dvw::WriteContainer(2, {Filled(kHeap2 * 2, 1, 2)}, too_big, err));
    ASSERT_TRUE(dvw::WriteContainer(2, {Filled(8, 1, 11)}, bad_heap, err));
    // Rewrites the first item's two words to claim 32 stored bytes for an item of 8 bytes in
    // memory, so reading it as stored would run past its space.
    bigger_stored = [&] {
        auto b = good;
        DvFileItem it = DV_MakeItem(32, 0, 1, 8, 0, 1);
        LE_Put32(&b[20], it.stored);
        LE_Put32(&b[24], it.memory);
        return b;
    }();

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short header", cut(19)},
        {"short item table", cut(27)},
        {"short item data", cut(good.size() - 1)},
        {"no items", with(12, 0)},
        {"item count past the file", with(12, 3)},
        {"item count at the handle limit", with(12, 0xFFFFF)},
        {"unregistered chunk type", with(20, DV_MakeItem(16, 0, 2, 16, 0, 1).stored)},
        {"compressed item", compressed},
        {"stored bytes larger than the item", bigger_stored},
        {"item larger than its heap", too_big},
        {"heap number 11", bad_heap},
    };
    for (const Case& c : cases) {
        Write("bad.dv", c.bytes);
        // Measured afresh for each case, so memory lost by one bad file is reported under that
        // case's name.
        const size_t free_before = MEM_GetFree(0);
        EXPECT_EQ(DL_Load("bad", DL_MakeHandle(2, 0)), nullptr) << c.what;
        EXPECT_EQ(DL_FindFile(DL_MakeHandle(2, 0)), nullptr) << c.what;
        EXPECT_EQ(MEM_GetFree(0), free_before) << c.what;
    }
    EXPECT_EQ(DL_Load("missing", DL_MakeHandle(2, 0)), nullptr);

    // File numbers outside 1 to 4095 and names that do not fit the name buffer.
    Write("good.dv", good);
    // Handle 0 has file number 0, just below the range; 4095 further down is the highest number
    // and must load.
    EXPECT_EQ(DL_Load("good", 0), nullptr);
    std::string long_name(85, 'n');  // 85 + ".dv" + NUL = 89
    Write(long_name.substr(0, 40) + ".dv", good);
    EXPECT_EQ(DL_Load(long_name.c_str(), DL_MakeHandle(2, 0)), nullptr);
    DlFile* f = DL_Load("good", DL_MakeHandle(4095, 0));
    ASSERT_NE(f, nullptr);
    DL_Release(f);
}

TEST_F(DlTest, AnotherFileWithANumberInUseIsRefused) {
    // Both headers carry number 1, which does not matter: the clash comes from the handles passed
    // to DL_Load. The refused load must leave the first file's count and bytes as they were, and
    // the same file loads under number 7.
    WriteItems("one", 1, {Filled(8, 1)});
    WriteItems("two", 1, {Filled(8, 2)});
    DlFile* one = DL_Load("one", DL_MakeHandle(6, 0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(DL_Load("two", DL_MakeHandle(6, 0)), nullptr);
    EXPECT_EQ(one->refs, 1u);
    expect_item(DL_MakeHandle(6, 0), 8, 1);
    DlFile* two = DL_Load("two", DL_MakeHandle(7, 0));
    ASSERT_NE(two, nullptr);
    expect_item(DL_MakeHandle(7, 0), 8, 2);
    DL_Release(two);
    DL_Release(one);
}

TEST_F(DlTest, EntriesPastTheCountOrOfFreedFilesAreNull) {
    WriteItems("two", 1, {Filled(8, 1), Filled(8, 2)});
    DlFile* f = DL_Load("two", DL_MakeHandle(8, 0));
    ASSERT_NE(f, nullptr);
    EXPECT_NE(DL_GetEntry(DL_MakeHandle(8, 1)), nullptr);
    // With two items the valid indexes are 0 and 1, so 2 is the first one past the end, and
    // DL_INDEX_MASK is the largest index a handle can hold.
    EXPECT_EQ(DL_GetEntry(DL_MakeHandle(8, 2)), nullptr);
    EXPECT_EQ(DL_GetEntry(DL_MakeHandle(8, DL_INDEX_MASK)), nullptr);
    EXPECT_EQ(DL_GetEntry(DL_MakeHandle(9, 0)), nullptr);
    EXPECT_EQ(DL_GetExpansion(DL_MakeHandle(8, 0)), nullptr);  // nothing was compressed
    EXPECT_EQ(DL_GetExpansion(DL_MakeHandle(8, 5)), nullptr);
    DL_Release(f);
    EXPECT_EQ(DL_GetEntry(DL_MakeHandle(8, 0)), nullptr);
}

TEST_F(DlTest, SetMemoryThatCannotBeHadFailsWithOutOfMemory) {
    // Fragment heap 2: plenty free in all, no block as large as the item.
    std::vector<void*> blocks;
    while (void* b = MEM_Alloc(1000, 2)) blocks.push_back(b);
    // Every second block is freed, so the blocks still held keep the 1000-byte holes from joining
    // up. The two checks below confirm the state the test needs: over 8000 bytes free in all, but
    // no single piece that large.
    for (size_t i = 0; i < blocks.size(); i += 2) MEM_Free(blocks[i]);
    ASSERT_GT(MEM_GetFree(2), 8000u);
    ASSERT_LT(MEM_GetFree(2 | MEMF_LARGEST), 8000u);

    DvFileItem items[] = {DV_MakeItem(8000, 0, 1, 8000, 0, 2)};
    // Builds the file by hand because DL_Load only gives null on failure, while DL_BuildSets
    // returns the error code. The type table is built first, and after the failure no half-made
    // set may stay on the list.
    DlFile* f = DL_NewFile(DL_MakeHandle(10, 0), 1, "frag");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(DL_BuildTypeTable(), ENG_OK);
    EXPECT_EQ(DL_BuildSets(f, items), ENG_ERR_NO_MEMORY);
    EXPECT_EQ(set_count(f), 0u);
    DL_FreeFile(f);

    WriteItems("frag", 1, {Filled(8000, 1, 2)});
    // The same shortage through DL_Load. Number 10 can be used again because the hand-built file
    // has been freed.
    const size_t free_before = MEM_GetFree(0);
    EXPECT_EQ(DL_Load("frag", DL_MakeHandle(10, 0)), nullptr);
    EXPECT_EQ(MEM_GetFree(0), free_before);
    // The even-numbered blocks went back earlier, so only the odd ones are left to free.
    for (size_t i = 1; i < blocks.size(); i += 2) MEM_Free(blocks[i]);
}

// A chunk type that records its calls and can fail Init.
std::string g_calls;
bool g_fail_init = false;
// Serves as the set's memory in place of a heap block, so the item's address can be compared with
// it. The 16-byte item fits well within it.
uint8_t g_pool[256];

// Each operation adds one letter to g_calls, so a single string comparison checks both which calls
// were made and their order. Q reports the capacity, A supplies the block, and L must be given the
// whole set at once, from its base and for its full size.
DlChunkType g_rec = {
    2, "Recording", nullptr, 0,
    [](DlChunkSet* s) { g_calls += "Q"; s->capacity = sizeof g_pool; },
    [](DlChunkSet* s) { g_calls += "A"; s->block = g_pool; return ENG_OK; },
    [](DlChunkSet* s, uint8_t* at, size_t n) {
        g_calls += "L";
        EXPECT_EQ(at, s->base);
        EXPECT_EQ(n, s->size);
        return ENG_OK;
    },
    [](DlChunkSet*) { g_calls += "E"; },
    [](DlChunkSet* s) {
        g_calls += "I";
        EXPECT_EQ(s->base[0], 9);  // the bytes are read before Init
        return g_fail_init ? ENG_ERR_FAILED : ENG_OK;
    },
    [](DlChunkSet*) { g_calls += "D"; },
    [](DlChunkSet* s) { g_calls += "F"; s->block = nullptr; },
    [](DlChunkType*) { g_calls += "R"; },
    [](DlChunkType*) { g_calls += "S"; },
};

TEST_F(DlTest, ChunkTypeOperationsRunInOrderAndFailedInitIsUndone) {
    // Types register before the type table is built.
    DL_ShutDown();
    ASSERT_EQ(DL_SetUp(nullptr), ENG_OK);
    // Cleared before registering, so the string holds only what DL_RegisterType causes.
    g_calls.clear();
    ASSERT_EQ(DL_RegisterType(&g_rec), ENG_OK);
    EXPECT_EQ(g_calls, "R");
    dvw::Item it = Filled(16, 9);
    it.type = 2;
    WriteItems("rec", 1, {it});
    // The passing case runs first and releases its file, which frees number 11 for the failing
    // one. When Init fails, D is left out but F still runs, because the block had already been
    // supplied.
    for (bool fail : {false, true}) {
        g_calls.clear();
        g_fail_init = fail;
        DlFile* f = DL_Load("rec", DL_MakeHandle(11, 0));
        if (fail) {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(g_calls, "QALEIF");  // the failed Init is not deinitialised
        } else {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(DL_GetEntry(DL_MakeHandle(11, 0))->address, g_pool);
            DL_Release(f);
            EXPECT_EQ(g_calls, "QALEIDF");
        }
    }
    // Both loads are over by now, so shutting down has no set left to undo and calls only the
    // type's own shutdown.
    g_calls.clear();
    DL_ShutDown();
    EXPECT_EQ(g_calls, "S");
}

}  // namespace
