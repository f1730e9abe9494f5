/*
 * Hands out fixed-size items from one allocated block through a last-in, first-out free list.
 * POOL_Thread links the items once, after which POOL_Take and POOL_Put only move the list head.
 * Destroying a pool frees all its items at once, including those still in use.
 */
#include "engine/platform/pool.h"

#include <cstring>

[[maybe_unused]] static const char kPoolId[] = "$ID Item Pools V1.0 $";

struct ItemPool {
    void* free_list;
    // the items follow
};
static_assert(sizeof(ItemPool) == POOL_ITEMS_OFFSET);

namespace {
void* LinkOf(const void* item) {
    void* next;
    std::memcpy(&next, static_cast<const uint8_t*>(item) - POOL_LINK, sizeof next);
    return next;
}

void SetLink(void* item, void* next) {
    std::memcpy(static_cast<uint8_t*>(item) - POOL_LINK, &next, sizeof next);
}
}  // namespace

// Rounds link plus item up to a multiple of 16: 20 bytes give (8 + 20 + 15) & ~15 = 32, and 25
// bytes give 48.
size_t POOL_ItemStride(uint32_t item_size) { return (POOL_LINK + size_t{item_size} + 15) & ~size_t{15}; }

void* POOL_Thread(void* run, uint32_t count, size_t stride) {
    auto* item = static_cast<uint8_t*>(run) + POOL_LINK;
    for (uint32_t i = 0; i < count; ++i, item += stride) SetLink(item, i + 1 < count ? item + stride : nullptr);
    return count ? static_cast<uint8_t*>(run) + POOL_LINK : nullptr;
}

void* POOL_Take(void** free_list) {
    void* item = *free_list;
    if (item) *free_list = LinkOf(item);
    return item;
}

ItemPool* POOL_Create(uint32_t count, uint32_t item_size, MemFlags flags) {
    if (count < 1) return nullptr;
    const size_t stride = POOL_ItemStride(item_size);
    size_t bytes = 0;
    if (__builtin_mul_overflow(stride, size_t{count}, &bytes) || __builtin_add_overflow(bytes, sizeof(ItemPool), &bytes))
        return nullptr;
    auto* pool = static_cast<ItemPool*>(MEM_Alloc(bytes, flags));
    if (!pool) return nullptr;
    pool->free_list = POOL_Thread(reinterpret_cast<uint8_t*>(pool) + POOL_ITEMS_OFFSET, count, stride);
    return pool;
}

void* POOL_Get(ItemPool* pool) { return pool ? POOL_Take(&pool->free_list) : nullptr; }

void POOL_Put(ItemPool* pool, void* item) {
    if (!pool || !item) return;
    // The link lies in front of the item, so the item's contents are left alone. An item must go
    // back once per take, and to the pool it came from, or the list is corrupted.
    SetLink(item, pool->free_list);
    pool->free_list = item;
}

void POOL_Destroy(ItemPool* pool) { MEM_Free(pool); }
