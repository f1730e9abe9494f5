/*
 * Keeps pools of fixed-size entries, found by key through hash buckets, on circular two-word
 * lists. An entry is always either in one bucket or on the free list; in_use counts the former.
 * Inserting takes a free entry, allocating a block when none is left, and releasing puts it back
 * without freeing memory. Blocks go back to the allocator only when the registry is emptied, which
 * fails while an entry is still held. Hashing, comparing, set-up and release are optional
 * callbacks in the descriptor.
 */
#include "engine/render/registry.h"

#include "engine/platform/memory.h"

// Two-word lists

void REG_ListInit(RegLink* head) { head->next = head->prev = head; }

void REG_ListAppend(RegLink* head, RegLink* node) {
    // The old tail is reached through head->prev, so that field must be overwritten last.
    node->prev = head->prev;
    node->next = head;
    head->prev->next = node;
    head->prev = node;
}

static void ListPrepend(RegLink* head, RegLink* node) {
    node->next = head->next;
    node->prev = head;
    head->next->prev = node;
    head->next = node;
}

void REG_ListRemove(RegLink* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // Linking the node to itself makes a second removal harmless.
    node->next = node->prev = node;
}

int REG_ListNotEmpty(const RegLink* head) { return head->next != head ? 1 : 0; }

// Registries

namespace {

constexpr MemFlags REG_RECORD_FLAGS = 0x4200;
constexpr MemFlags REG_BLOCK_FLAGS = 0x5200;

// One sequence for all registries. A registry takes a new epoch when created and each time it is
// emptied, so a remembered epoch that differs shows its entries have gone.
uint32_t g_next_epoch = 0;

uint32_t NewEpoch() {
    if (++g_next_epoch == 0) ++g_next_epoch;
    return g_next_epoch;
}

// The cast needs the link to be the entry's first member.
RegistryEntry* EntryOf(RegLink* link) { return reinterpret_cast<RegistryEntry*>(link); }

RegLink* ChooseBucket(Registry* reg, RegLink* bucket, const void* key) {
    if (bucket) return bucket;
    // Without a hash callback everything shares bucket 0, so at least one bucket is needed. The
    // hash must return an index below bucket_count.
    uint32_t index = reg->desc.hash ? reg->desc.hash(key, reg->desc.bucket_count, reg->desc.hash_context) : 0;
    return &reg->buckets[index];
}

int Matches(Registry* reg, RegistryEntry* e, const void* key) {
    // With no compare callback, the first entry in the bucket matches.
    return reg->desc.compare ? reg->desc.compare(e, key, reg->desc.compare_context) : 1;
}

int MayGo(Registry* reg, RegistryEntry* e) {
    return reg->desc.release ? reg->desc.release(e, reg->desc.release_context) : 1;
}

// Moves an entry out of its bucket to the front of the free list.
void GiveBack(Registry* reg, RegistryEntry* e) {
    e->refs = 0;
    REG_ListRemove(&e->link);
    ListPrepend(&reg->free_list, &e->link);
    reg->in_use--;
}

int Grow(Registry* reg, uint32_t count) {
    // A block is one link followed by count entries. With 16-byte links, 4 entries of stride 40
    // take 176 bytes and start at 16, 56, 96 and 136.
    auto* block = static_cast<unsigned char*>(MEM_Alloc(count * reg->stride + sizeof(RegLink), REG_BLOCK_FLAGS));
    if (!block) return 0;
    ListPrepend(&reg->blocks, reinterpret_cast<RegLink*>(block));
    unsigned char* e = block + sizeof(RegLink);
    for (uint32_t i = 0; i < count; i++, e += reg->stride)
        REG_ListAppend(&reg->free_list, reinterpret_cast<RegLink*>(e));
    return 1;
}

}  // namespace

int REG_Create(Registry** out, const RegistryDesc* desc) {
    *out = nullptr;
    // The buckets share the registry's allocation, so one free releases both.
    auto* reg = static_cast<Registry*>(MEM_Alloc(sizeof(Registry) + desc->bucket_count * sizeof(RegLink), REG_RECORD_FLAGS));
    if (!reg) return 0;
    reg->desc = *desc;
    // Rounds up to a multiple of 8: a sum of 29 becomes 32.
    reg->stride = (sizeof(RegistryEntry) + desc->payload_size + 7) & ~size_t{7};
    reg->in_use = 0;
    reg->epoch = NewEpoch();
    REG_ListInit(&reg->blocks);
    REG_ListInit(&reg->free_list);
    reg->buckets = reinterpret_cast<RegLink*>(reg + 1);
    for (uint32_t i = 0; i < desc->bucket_count; i++) REG_ListInit(&reg->buckets[i]);
    *out = reg;
    return 1;
}

int REG_Insert(RegistryEntry** out, RegLink* bucket, Registry* reg, const void* key) {
    bucket = ChooseBucket(reg, bucket, key);
    // Does not look for an existing entry with this key; REG_FindOrInsert does that first.
    if (!REG_ListNotEmpty(&reg->free_list) && !Grow(reg, reg->desc.entries_per_block)) return 0;
    RegistryEntry* e = EntryOf(reg->free_list.next);
    REG_ListRemove(&e->link);
    REG_ListAppend(bucket, &e->link);
    reg->in_use++;
    *out = e;
    if (!reg->desc.init || reg->desc.init(e, key, reg->desc.init_context)) return 1;
    // A half-made entry is not offered to the release callback.
    GiveBack(reg, e);
    *out = nullptr;
    return 0;
}

int REG_Find(RegistryEntry** out, RegLink* bucket, Registry* reg, const void* key) {
    bucket = ChooseBucket(reg, bucket, key);
    // On a miss the caller's pointer is left unchanged.
    for (RegLink* l = bucket->next; l != bucket; l = l->next) {
        if (Matches(reg, EntryOf(l), key)) {
            *out = EntryOf(l);
            return 1;
        }
    }
    return 0;
}

int REG_FindOrInsert(RegistryEntry** out, RegLink* bucket, Registry* reg, const void* key) {
    bucket = ChooseBucket(reg, bucket, key);
    return REG_Find(out, bucket, reg, key) || REG_Insert(out, bucket, reg, key);
}

int REG_Compare(RegistryEntry* entry, Registry* reg, const void* key) { return Matches(reg, entry, key) ? 1 : 0; }

int REG_Release(RegistryEntry** entry, Registry* reg) {
    // The reference count is not consulted; only the callback can refuse, and then the caller
    // keeps its pointer.
    if (!MayGo(reg, *entry)) return 0;
    GiveBack(reg, *entry);
    *entry = nullptr;
    return 1;
}

void REG_Purge(Registry* reg, RegLink* bucket) {
    RegLink* first = bucket ? bucket : &reg->buckets[0];
    RegLink* last = bucket ? bucket + 1 : &reg->buckets[reg->desc.bucket_count];
    for (RegLink* head = first; head != last; head++) {
        for (RegLink* l = head->next; l != head;) {
            // Read before GiveBack, which moves the entry to the free list and would lead the walk
            // out of the bucket.
            RegLink* next = l->next;
            RegistryEntry* e = EntryOf(l);
            if (e->refs == 0 && MayGo(reg, e)) GiveBack(reg, e);
            l = next;
        }
    }
}

int REG_Empty(Registry* reg) {
    if (reg->in_use) REG_Purge(reg, nullptr);
    // A failure here does not restore the entries already purged.
    if (reg->in_use) return 0;
    while (REG_ListNotEmpty(&reg->blocks)) {
        RegLink* block = reg->blocks.next;
        REG_ListRemove(block);
        MEM_Free(block);
    }
    // The free list ran through the blocks just freed, so it is reset, not walked.
    REG_ListInit(&reg->free_list);
    reg->epoch = NewEpoch();
    return 1;
}

int REG_Destroy(Registry** reg) {
    if (!REG_Empty(*reg)) return 0;
    MEM_Free(*reg);
    *reg = nullptr;
    return 1;
}
