// Fixed-size item pools in one memory block.
#pragma once
#include "engine/platform/memory.h"

struct ItemPool;

ItemPool* POOL_Create(uint32_t count, uint32_t item_size, MemFlags flags);
void* POOL_Get(ItemPool* pool);
void POOL_Put(ItemPool* pool, void* item);
void POOL_Destroy(ItemPool* pool);
