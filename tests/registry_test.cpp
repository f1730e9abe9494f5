/*
 * Exercises the registry, a keyed store whose entries come from blocks on the engine heap and hang
 * in hash buckets. The fixture sets up the heap before a registry is created and, after each test,
 * destroys the registry, compares the free memory with the starting figure and shuts the heap
 * down, so a leaked block fails any test that uses it. The callbacks share one Hooks object
 * through their context pointers: it counts the calls and lets a test make initialisation fail or
 * a release be refused. Keys are plain addresses that the init callback stores in the payload.
 */
#include "engine/render/registry.h"

#include "engine/platform/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Payload {
    const void* key;
    int value;
};

// Shared by the callbacks of every registry made from Desc, so the counts cover all of them
// together.
struct Hooks {
    int inits = 0;
    int releases = 0;
    bool init_ok = true;
    std::vector<const RegistryEntry*> keep;  // entries the release callback refuses
};

// The call is counted and the key stored before the result is given, so a failing init still shows
// up in inits.
int InitHook(RegistryEntry* e, const void* key, void* ctx) {
    auto* h = static_cast<Hooks*>(ctx);
    h->inits++;
    REG_PayloadAs<Payload>(e)->key = key;
    return h->init_ok;
}

// Returning 0 keeps the entry alive. The offer is counted even when it is refused, so releases
// tells how many entries were offered, not how many went.
int ReleaseHook(RegistryEntry* e, void* ctx) {
    auto* h = static_cast<Hooks*>(ctx);
    h->releases++;
    for (auto* k : h->keep)
        if (k == e) return 0;
    return 1;
}

// Compares addresses, not the numbers behind them: two ints that both hold 5 are different keys.
int CompareKey(RegistryEntry* e, const void* key, void*) { return REG_PayloadAs<Payload>(e)->key == key; }

// Unlike the comparison, this reads the int behind the key. A test that passes some other object
// as its key, such as the fixture itself, must leave the hash unset.
uint32_t HashKey(const void* key, uint32_t buckets, void*) {
    return static_cast<uint32_t>(*static_cast<const int*>(key)) % buckets;
}

// The list is a ring with the head inside it, so the walk ends on coming back to the head, and an
// empty list counts as zero.
size_t BlockCount(const Registry* r) {
    size_t n = 0;
    for (const RegLink* l = r->blocks.next; l != &r->blocks; l = l->next) n++;
    return n;
}

size_t BucketLength(const RegLink* head) {
    size_t n = 0;
    for (const RegLink* l = head->next; l != head; l = l->next) n++;
    return n;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord tags[] = {0x1000301, 1 << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(tags), ENG_OK);
        free_at_start = MEM_GetFree(0);
    }
    // A test that destroyed its registry itself must leave reg null. Otherwise the refusals and
    // reference counts it left are cleared first, because either would make the destroy fail. This
    // has to come before the free memory is compared.
    void TearDown() override {
        if (reg) {
            hooks.keep.clear();
            // The cast from link to entry holds only while the link is at the start of the entry.
            for (RegLink* b = reg->buckets; b != reg->buckets + reg->desc.bucket_count; b++)
                for (RegLink* l = b->next; l != b; l = l->next) reinterpret_cast<RegistryEntry*>(l)->refs = 0;
            EXPECT_EQ(REG_Destroy(&reg), 1);
        }
        EXPECT_EQ(MEM_GetFree(0), free_at_start);  // every block went back
        MEM_ShutDown();
    }
    // The hash stays null from the zero initialisation, so the key is not read unless a test sets
    // one. The contexts point into the fixture, which outlives the registry.
    RegistryDesc Desc(uint32_t per_block, uint32_t buckets) {
        RegistryDesc d{};
        d.name = "Test Registry";
        d.entries_per_block = per_block;
        d.payload_size = sizeof(Payload);
        d.bucket_count = buckets;
        d.init = InitHook;
        d.init_context = &hooks;
        d.release = ReleaseHook;
        d.release_context = &hooks;
        d.compare = CompareKey;
        return d;
    }
    Hooks hooks;
    Registry* reg = nullptr;
    size_t free_at_start = 0;
};

TEST(RegList, AppendRemoveAndSelfLink) {
    RegLink head, a, b;
    REG_ListInit(&head);
    EXPECT_EQ(REG_ListNotEmpty(&head), 0);
    REG_ListAppend(&head, &a);
    REG_ListAppend(&head, &b);
    EXPECT_EQ(REG_ListNotEmpty(&head), 1);
    EXPECT_EQ(head.next, &a);
    EXPECT_EQ(head.prev, &b);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.prev, &a);
    // A removed node points at itself, so a second removal only rewrites its own links and cannot
    // disturb the list it left.
    REG_ListRemove(&a);
    EXPECT_EQ(a.next, &a);
    EXPECT_EQ(a.prev, &a);
    REG_ListRemove(&a);  // twice is harmless
    EXPECT_EQ(head.next, &b);
    REG_ListRemove(&b);
    EXPECT_EQ(REG_ListNotEmpty(&head), 0);
}

TEST_F(RegistryTest, StrideFitsThePayloadRoundedToEight) {
    RegistryDesc d = Desc(4, 1);
    // 132 is not a multiple of 8: (132 + 7) / 8 * 8 gives 136. Without the rounding, the second
    // entry of a block would start off the boundary.
    d.payload_size = 132;
    ASSERT_EQ(REG_Create(&reg, &d), 1);
    EXPECT_EQ(reg->stride, (sizeof(RegistryEntry) + 132 + 7) / 8 * 8);
    EXPECT_EQ(reg->stride % 8, 0u);
    RegistryEntry* e = nullptr;
    ASSERT_EQ(REG_Insert(&e, nullptr, reg, this), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(REG_Payload(e)) % 8, 0u);
}

TEST_F(RegistryTest, GrowsOneBlockAtATimeAndRecyclesEntries) {
    // With one entry to a block, every insert that finds the free list empty has to add a block.
    RegistryDesc d = Desc(1, 1);
    ASSERT_EQ(REG_Create(&reg, &d), 1);
    EXPECT_EQ(BlockCount(reg), 0u);
    int k1 = 1, k2 = 2;
    RegistryEntry *e1 = nullptr, *e2 = nullptr;
    ASSERT_EQ(REG_Insert(&e1, nullptr, reg, &k1), 1);
    EXPECT_EQ(BlockCount(reg), 1u);
    ASSERT_EQ(REG_Insert(&e2, nullptr, reg, &k2), 1);
    EXPECT_EQ(BlockCount(reg), 2u);
    EXPECT_EQ(reg->in_use, 2u);
    // An insert takes no reference for the caller; a caller that wants to hold the entry raises
    // refs itself.
    EXPECT_EQ(e1->refs, 0u);
    EXPECT_EQ(hooks.inits, 2);

    // The address is kept because a successful release nulls the caller's pointer.
    RegistryEntry* gone = e1;
    EXPECT_EQ(REG_Release(&e1, reg), 1);
    EXPECT_EQ(e1, nullptr);
    RegistryEntry* again = nullptr;
    ASSERT_EQ(REG_Insert(&again, nullptr, reg, &k1), 1);
    EXPECT_EQ(again, gone);  // from the free list, no new block
    EXPECT_EQ(BlockCount(reg), 2u);

    // A block of 64 serves 64 inserts.
    Registry* big = nullptr;
    // TearDown knows only reg, so this second registry has to be destroyed here or its blocks
    // would show as missing memory.
    RegistryDesc d64 = Desc(64, 1);
    ASSERT_EQ(REG_Create(&big, &d64), 1);
    std::vector<int> keys(65);
    for (int i = 0; i < 64; i++) ASSERT_EQ(REG_Insert(&e1, nullptr, big, &keys[i]), 1);
    EXPECT_EQ(BlockCount(big), 1u);
    ASSERT_EQ(REG_Insert(&e1, nullptr, big, &keys[64]), 1);
    EXPECT_EQ(BlockCount(big), 2u);
    EXPECT_EQ(REG_Destroy(&big), 1);
    EXPECT_EQ(big, nullptr);
}

TEST_F(RegistryTest, FindUsesHashAndCompareAndKeepsInsertionOrder) {
    RegistryDesc d = Desc(8, 4);
    d.hash = HashKey;
    ASSERT_EQ(REG_Create(&reg, &d), 1);
    int k1 = 1, k5 = 5, k2 = 2;  // 1 and 5 share bucket 1
    RegistryEntry *e1, *e5, *e2;
    ASSERT_EQ(REG_Insert(&e1, nullptr, reg, &k1), 1);
    ASSERT_EQ(REG_Insert(&e5, nullptr, reg, &k5), 1);
    ASSERT_EQ(REG_Insert(&e2, nullptr, reg, &k2), 1);
    EXPECT_EQ(BucketLength(&reg->buckets[1]), 2u);
    EXPECT_EQ(reg->buckets[1].next, &e1->link);  // oldest first
    EXPECT_EQ(BucketLength(&reg->buckets[2]), 1u);

    RegistryEntry* out = nullptr;
    EXPECT_EQ(REG_Find(&out, nullptr, reg, &k5), 1);
    EXPECT_EQ(out, e5);
    EXPECT_EQ(REG_Compare(e5, reg, &k5), 1);
    EXPECT_EQ(REG_Compare(e5, reg, &k1), 0);

    int k9 = 9, k3 = 3;  // 9 hashes to bucket 1 but matches nothing; bucket 3 is empty
    // A failed find must leave the output as it was, so it starts from a known entry instead of
    // null.
    RegistryEntry* sentinel = e2;
    out = sentinel;
    EXPECT_EQ(REG_Find(&out, nullptr, reg, &k9), 0);
    EXPECT_EQ(REG_Find(&out, nullptr, reg, &k3), 0);
    EXPECT_EQ(out, sentinel);

    // FindOrInsert finds once, inserts once.
    EXPECT_EQ(REG_FindOrInsert(&out, nullptr, reg, &k1), 1);
    EXPECT_EQ(out, e1);
    // Three entries were in use; finding k1 added none and inserting k3 makes four.
    EXPECT_EQ(REG_FindOrInsert(&out, nullptr, reg, &k3), 1);
    EXPECT_EQ(reg->in_use, 4u);
    EXPECT_EQ(reg->buckets[3].next, &out->link);

    // A caller-given bucket overrides the hash.
    EXPECT_EQ(REG_Insert(&out, &reg->buckets[0], reg, &k5), 1);
    EXPECT_EQ(BucketLength(&reg->buckets[0]), 1u);
}

// With no hash and one bucket, every entry shares a list, and with no comparison the first one in
// it is accepted.
TEST_F(RegistryTest, WithoutCallbacksTheOldestEntryMatchesAnyKey) {
    RegistryDesc d{};
    d.entries_per_block = 4;
    d.payload_size = 8;
    d.bucket_count = 1;
    ASSERT_EQ(REG_Create(&reg, &d), 1);
    int a = 0, b = 0, c = 0;
    RegistryEntry *first, *second, *out = nullptr;
    ASSERT_EQ(REG_Insert(&first, nullptr, reg, &a), 1);
    ASSERT_EQ(REG_Insert(&second, nullptr, reg, &b), 1);
    EXPECT_EQ(REG_Find(&out, nullptr, reg, &c), 1);
    EXPECT_EQ(out, first);
    EXPECT_EQ(REG_Release(&first, reg), 1);
    EXPECT_EQ(REG_Find(&out, nullptr, reg, &c), 1);
    EXPECT_EQ(out, second);
}

TEST_F(RegistryTest, PurgeAndEmptyRespectReferencesAndTheReleaseCallback) {
    RegistryDesc d = Desc(2, 1);
    ASSERT_EQ(REG_Create(&reg, &d), 1);
    // Only the addresses serve as keys; the ints are not read, as Desc sets no hash.
    int k[3];
    RegistryEntry *held, *kept, *loose;
    ASSERT_EQ(REG_Insert(&held, nullptr, reg, &k[0]), 1);
    ASSERT_EQ(REG_Insert(&kept, nullptr, reg, &k[1]), 1);
    ASSERT_EQ(REG_Insert(&loose, nullptr, reg, &k[2]), 1);
    // One entry is protected by its count, one by the callback and one by nothing, so each way of
    // surviving is seen apart. Three entries at two to a block make two blocks.
    held->refs = 1;
    hooks.keep.push_back(kept);

    REG_Purge(reg, nullptr);
    EXPECT_EQ(reg->in_use, 2u);  // loose went back
    EXPECT_EQ(held->refs, 1u);
    EXPECT_EQ(hooks.releases, 2);  // kept and loose were offered, held was not

    // Emptying is refused while held and kept remain, and the blocks stay because live entries are
    // inside them.
    EXPECT_EQ(REG_Empty(reg), 0);
    EXPECT_EQ(BlockCount(reg), 2u);  // nothing freed
    RegistryEntry* out;
    EXPECT_EQ(REG_Find(&out, nullptr, reg, &k[0]), 1);

    // Releasing ignores the count but not the callback.
    RegistryEntry* p = kept;
    EXPECT_EQ(REG_Release(&p, reg), 0);
    EXPECT_EQ(p, kept);
    held->refs = 0;
    hooks.keep.clear();
    EXPECT_EQ(REG_Empty(reg), 1);
    EXPECT_EQ(BlockCount(reg), 0u);
    EXPECT_EQ(reg->in_use, 0u);
    // The free list must be empty too: its entries lived in the freed blocks, and the next insert
    // would otherwise hand out dead memory.
    EXPECT_EQ(REG_ListNotEmpty(&reg->free_list), 0);

    // The registry still works after being emptied.
    ASSERT_EQ(REG_Insert(&out, nullptr, reg, &k[0]), 1);
    EXPECT_EQ(BlockCount(reg), 1u);
}

TEST_F(RegistryTest, DestroyRefusesWhileEntriesRemain) {
    RegistryDesc d = Desc(2, 1);
    ASSERT_EQ(REG_Create(&reg, &d), 1);
    RegistryEntry* e;
    ASSERT_EQ(REG_Insert(&e, nullptr, reg, this), 1);
    e->refs = 1;
    // Destroying through a copy shows which pointer is nulled. reg still holds the old address
    // after the successful call, so it is cleared by hand to keep TearDown off freed memory.
    Registry* r = reg;
    EXPECT_EQ(REG_Destroy(&r), 0);
    EXPECT_EQ(r, reg);
    e->refs = 0;
    EXPECT_EQ(REG_Destroy(&r), 1);
    EXPECT_EQ(r, nullptr);
    reg = nullptr;
}

TEST_F(RegistryTest, FailedInitOrGrowthChangesNothing) {
    RegistryDesc d = Desc(2, 1);
    ASSERT_EQ(REG_Create(&reg, &d), 1);
    hooks.init_ok = false;
    RegistryEntry* e = nullptr;
    EXPECT_EQ(REG_Insert(&e, nullptr, reg, this), 0);
    EXPECT_EQ(reg->in_use, 0u);
    EXPECT_EQ(REG_ListNotEmpty(&reg->buckets[0]), 0);
    EXPECT_EQ(hooks.releases, 0);  // a half-made entry is not offered
    hooks.init_ok = true;

    // Creating a registry allocates no block, so the oversized one is made without trouble and
    // fails only at its first insert.
    Registry* huge = nullptr;
    RegistryDesc dh = Desc(1u << 20, 1);  // a block larger than the heap
    ASSERT_EQ(REG_Create(&huge, &dh), 1);
    EXPECT_EQ(REG_Insert(&e, nullptr, huge, this), 0);
    EXPECT_EQ(REG_FindOrInsert(&e, nullptr, huge, this), 0);
    EXPECT_EQ(huge->in_use, 0u);
    EXPECT_EQ(BlockCount(huge), 0u);
    EXPECT_EQ(REG_Destroy(&huge), 1);
}

TEST_F(RegistryTest, CreateFailsCleanlyWithoutMemory) {
    RegistryDesc d = Desc(1, 1u << 20);  // bucket heads larger than the heap
    // The pointer starts out non-null, so the null afterwards proves that the failed call wrote
    // it. TearDown then checks that nothing allocated on the way was kept.
    Registry* r = reinterpret_cast<Registry*>(this);
    EXPECT_EQ(REG_Create(&r, &d), 0);
    EXPECT_EQ(r, nullptr);
}

}  // namespace
