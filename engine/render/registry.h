// Two-word circular lists and the hashed registries the renderer caches
// derived data in: fixed-size entries that grow in blocks, are found by a
// caller-defined key and are recycled through a free list.
#pragma once
#include <cstddef>
#include <cstdint>

struct RegLink {
    RegLink* next;
    RegLink* prev;
};

void REG_ListInit(RegLink* head);
void REG_ListAppend(RegLink* head, RegLink* node);
void REG_ListRemove(RegLink* node);  // leaves the node self-linked
int REG_ListNotEmpty(const RegLink* head);

// The payload follows the header, 8-aligned.
struct RegistryEntry {
    RegLink link;  // in its bucket while in use, else in the free list
    uint32_t refs;
    uint32_t reserved;
};
static_assert(sizeof(RegistryEntry) % 8 == 0);

inline void* REG_Payload(RegistryEntry* e) { return reinterpret_cast<unsigned char*>(e) + sizeof(RegistryEntry); }
template <typename T>
T* REG_PayloadAs(RegistryEntry* e) {
    return static_cast<T*>(REG_Payload(e));
}

using RegHashFn = uint32_t (*)(const void* key, uint32_t bucket_count, void* context);
using RegInitFn = int (*)(RegistryEntry* entry, const void* key, void* context);
using RegReleaseFn = int (*)(RegistryEntry* entry, void* context);
using RegCompareFn = int (*)(RegistryEntry* entry, const void* key, void* context);

struct RegistryDesc {
    const char* name;
    uint32_t entries_per_block;
    uint32_t payload_size;  // sizeof the record the entries carry
    uint32_t bucket_count;
    RegHashFn hash;  // none: bucket 0
    void* hash_context;
    RegInitFn init;  // none: nothing to do
    void* init_context;
    RegReleaseFn release;  // none: an entry may always go
    void* release_context;
    RegCompareFn compare;  // none: every entry matches
    void* compare_context;
};

struct Registry {
    RegistryDesc desc;
    size_t stride;  // header + payload, rounded up to 8
    uint32_t in_use;
    uint32_t epoch;  // new at creation and at every emptying: entries held from an older epoch are gone
    RegLink blocks;
    RegLink free_list;
    RegLink* buckets;  // bucket_count heads, stored after the record
};

int REG_Create(Registry** out, const RegistryDesc* desc);
int REG_Insert(RegistryEntry** out, RegLink* bucket, Registry* reg, const void* key);
int REG_Find(RegistryEntry** out, RegLink* bucket, Registry* reg, const void* key);
int REG_FindOrInsert(RegistryEntry** out, RegLink* bucket, Registry* reg, const void* key);
int REG_Compare(RegistryEntry* entry, Registry* reg, const void* key);
int REG_Release(RegistryEntry** entry, Registry* reg);
void REG_Purge(Registry* reg, RegLink* bucket);
int REG_Empty(Registry* reg);
int REG_Destroy(Registry** reg);
