// The data loader: .dv files loaded whole into chunk sets, items found by handle.
#pragma once
#include "engine/platform/dvfile.h"
#include "engine/platform/lists.h"

constexpr uint32_t DL_NAME_MAX = 88;  // name + ".dv" + NUL
constexpr TagWord DL_TAG_WORD = 0x1000001;  // accepted and kept

struct DlChunkSet;

struct DlChunkType {
    uint32_t id;
    const char* name;
    DlChunkType* next;  // registry chain
    uint32_t flags;     // DLT_REGISTERED
    void (*Query)(DlChunkSet* set);  // sets the set's capacity
    EngineResult (*Allocate)(DlChunkSet* set);
    EngineResult (*Load)(DlChunkSet* set, uint8_t* address, size_t bytes);
    void (*EndLoad)(DlChunkSet* set);
    EngineResult (*Init)(DlChunkSet* set);
    void (*Deinit)(DlChunkSet* set);
    void (*Free)(DlChunkSet* set);
    void (*OnRegister)(DlChunkType* type);
    void (*OnShutDown)(DlChunkType* type);
};
constexpr uint32_t DLT_REGISTERED = 1u << 1;

struct DlChunkSet {
    ListNode node;       // in its file's set list
    uint32_t flags;      // DLS_*
    uint32_t mem_flags;  // from the items; MEMF_TOP for a set of its own
    uint8_t* base;       // its memory
    size_t capacity;     // what Query allows
    size_t size;         // bytes of its items in memory
    size_t stored;       // bytes of its items in the file
    uint32_t item_count;
    DlHandle base_handle;  // handle of its first item
    DlChunkType* type;
    void* block;  // what the type allocated
    uint32_t skip;  // file bytes to pass over before its data
    bool compressed;
};
constexpr uint32_t DLS_LOADED = 1u << 1;
constexpr uint32_t DLS_INITED = 1u << 2;

// One item of a loaded file.
struct DlEntry {
    uint32_t flags;    // DLE_EXPAND; bits 24-31 the index of its chunk type
    uint8_t* address;  // the item's bytes (any alignment)
    uint32_t size;     // the item's size in memory
};
constexpr uint32_t DLE_EXPAND = 0x1;

struct DlExpansion {
    uint32_t memory_size;
    uint32_t stored_size;
    uint8_t* address;  // where the expanded bytes go
    uint32_t method;
};

struct DlFile {
    ListNode node;   // in the loaded-file list
    uint32_t flags;  // DLF_*
    uint32_t state;  // DL_STATE_*
    DlHandle base;   // file number << 20
    uint32_t refs;
    uint32_t item_count;
    DlEntry* entries;
    DlExpansion* expansion;  // only while compressed items wait
    ListNode sets;
    char name[DL_NAME_MAX];  // as loaded, without ".dv"
};
constexpr uint32_t DLF_READ = 1u << 1;
constexpr uint32_t DLF_SETS = 1u << 2;
constexpr uint32_t DLF_EXPANSION = 1u << 3;
constexpr uint32_t DL_STATE_EMPTY = 0, DL_STATE_ALLOCATED = 1, DL_STATE_LOADING = 2, DL_STATE_READY = 3;

// The built-in type (id 1): memory from MEM_Alloc.
extern DlChunkType* DL_NormalChunks;

EngineResult DL_SetUp(const TagWord* tags);
void DL_ShutDown();
EngineResult DL_RegisterType(DlChunkType* type);
EngineResult DL_BuildTypeTable();

// Loads name + ".dv" with its file number replaced by base >> 20. Loading a
// loaded name again counts a reference; another file with a number in use is
// refused.
DlFile* DL_Load(const char* name, DlHandle base);
void DL_Release(DlFile* file);
DlFile* DL_FindFile(DlHandle handle);
DlEntry* DL_GetEntry(DlHandle handle);
DlExpansion* DL_GetExpansion(DlHandle handle);

// Stages of a load.
DlFile* DL_NewFile(DlHandle base, uint32_t item_count, const char* name);
EngineResult DL_BuildSets(DlFile* file, const DvFileItem* items);
void DL_FreeFile(DlFile* file);
