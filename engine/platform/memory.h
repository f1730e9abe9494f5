// The memory system: ten heaps of regions with address-ordered free lists.
#pragma once
#include "engine/platform/eng_types.h"

using MemFlags = uint32_t;
constexpr MemFlags MEMF_HEAP_MASK = 0xFF;
constexpr MemFlags MEMF_LARGEST = 0x100;  // MEM_GetFree only
constexpr MemFlags MEMF_CLEAR = 0x200;
constexpr MemFlags MEMF_TOP = 0x1000;

constexpr int MEM_HEAPS = 10;
constexpr int MEM_MAX_REGIONS = 50;

// A region list entry; a list ends with an entry whose size is 0.
struct MemRegionSpec {
    uintptr_t heap;
    uintptr_t start;
    uintptr_t size;
};

EngineResult MEM_SetUp(const TagWord* tags);
void MEM_ShutDown();
bool MEM_IsSetUp();
void* MEM_Alloc(size_t size, MemFlags flags);
void MEM_Free(void* block);
size_t MEM_GetFree(MemFlags flags);
uint32_t MEM_RegionHeap(const void* address);  // heap number, or ENG_ERR_NOT_IN_HEAP
size_t MEM_BlockSize(const void* block);       // the block's size word

void MEM_FillBlock(void* block, uint32_t value);
void MEM_ClearBlock(void* block);
void MEM_Fill32(void* dst, uint32_t value, size_t count);
void MEM_Fill16(void* dst, uint16_t value, size_t count);
void MEM_Fill8(void* dst, uint8_t value, size_t count);
void MEM_Copy(const void* src, void* dst, size_t count);

// Chains of blocks that are only freed together (object database).
struct AllocChain {
    void* newest;  // each block begins with a link to the next older one
};
struct LinkPool {
    void* free_list;
    AllocChain* chain;
    uint32_t fixed;
    uint32_t item_size;
    uint32_t grow_count;
};

AllocChain* MEM_ChainNew();
void* MEM_ChainAlloc(AllocChain* chain, size_t size);
void MEM_ChainFreeAll(AllocChain* chain);
void MEM_ChainFree(AllocChain* chain);
LinkPool* MEM_LinkPoolNew(AllocChain* chain, uint32_t item_size, uint32_t grow_count, uint32_t fixed);
void* MEM_LinkPoolGet(LinkPool* pool);
