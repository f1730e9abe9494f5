// Fixed-size item pools in one memory block.
#pragma once
#include "engine/platform/memory.h"

struct ItemPool;

ItemPool* POOL_Create(uint32_t count, uint32_t item_size, MemFlags flags);
void* POOL_Get(ItemPool* pool);
void POOL_Put(ItemPool* pool, void* item);
void POOL_Destroy(ItemPool* pool);

// Item runs, shared with the link pools: each item sits behind a link word
// that holds the next free item. Runs start POOL_ITEMS_OFFSET bytes into a
// 16-byte aligned area, so every item is 16-byte aligned.
constexpr size_t POOL_LINK = sizeof(void*);
constexpr size_t POOL_ITEMS_OFFSET = 8;
size_t POOL_ItemStride(uint32_t item_size);
// Links count items of a run in address order; returns the first item.
void* POOL_Thread(void* run, uint32_t count, size_t stride);
// Pops the first item of a free list, or null.
void* POOL_Take(void** free_list);
