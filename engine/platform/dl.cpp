/*
 * Loads .dv data files and finds their items by handle, whose upper bits name the file and lower
 * bits the item. DL_Load reads the header and item table, groups neighbouring items into chunk
 * sets that share one memory block, reads the bytes, expands compressed items and lets each chunk
 * type initialise its sets. Chunk types supply the callbacks for memory and set-up, and are
 * registered after DL_SetUp and before the first load. A file's state records how far loading got,
 * so DL_FreeFile can undo a partial load as well as a full one.
 */
#include "engine/platform/dl.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/io.h"
#include "engine/platform/le.h"
#include "engine/platform/memory.h"
#include "engine/platform/strings.h"
#include "engine/platform/tags.h"

[[maybe_unused]] static const char kDlId[] = "$ID Data Loader System V1.0 $";

namespace {

// A row of the lookup table made from the registered types. Its position is what an entry keeps in
// the top byte of its flags.
struct TypeSlot {
    DlChunkType* type;
    uint32_t id;
};

using ExpandFn = EngineResult (*)(const uint8_t* stored, uint32_t stored_size, uint8_t* out, uint32_t size);

bool g_setup = false;
ListNode g_files;
// The last file found by DL_FindFile and its base, so repeated lookups in one file skip the list
// walk. DL_FreeFile must clear the pair when that file goes.
DlHandle g_cache_base = 0xFFFFFFFFu;
DlFile* g_cache_file = nullptr;
DlChunkType* g_types = nullptr;
uint32_t g_type_count = 0;
TypeSlot* g_table = nullptr;
uint32_t g_table_count = 0;
TagWord g_tag_word = 0;
ExpandFn g_expand[8];  // no method has a routine

// The capacity limits how far build_sets can grow a set, here to the memory free for those flags.
void normal_query(DlChunkSet* set) { set->capacity = MEM_GetFree(set->mem_flags); }

EngineResult normal_allocate(DlChunkSet* set) {
    set->block = MEM_Alloc(set->size, set->mem_flags);
    return set->block ? ENG_OK : ENG_ERR_NO_MEMORY;
}

// Nothing to prepare: read_sets fills the block directly after this call.
EngineResult normal_load(DlChunkSet*, uint8_t*, size_t) { return ENG_OK; }

void normal_free(DlChunkSet* set) {
    MEM_Free(set->block);
    set->block = nullptr;
}

DlChunkType g_normal = {1,       "Normal Chunks", nullptr, 0,      normal_query, normal_allocate, normal_load,
                        nullptr, nullptr,         nullptr, normal_free, nullptr, nullptr};

const TypeSlot* type_slot(uint32_t id, uint32_t* index) {
    for (uint32_t i = 0; i < g_table_count; ++i) {
        if (g_table[i].id == id) {
            *index = i;
            return &g_table[i];
        }
    }
    return nullptr;
}

// Casting a list node to its set needs node to be the first member of DlChunkSet.
DlChunkSet* first_set(DlFile* f) { return LST_IsEmpty(&f->sets) ? nullptr : reinterpret_cast<DlChunkSet*>(f->sets.next); }
DlChunkSet* next_set(DlChunkSet* s) { return reinterpret_cast<DlChunkSet*>(LST_Next(&s->node)); }

void free_set(DlChunkSet* set) {
    if (set->block && set->type->Free) set->type->Free(set);
    LST_Remove(&set->node);
    MEM_Free(set);
}

// Takes the head each time, because free_set destroys the node a walk would step from.
void free_sets(DlFile* f) {
    while (DlChunkSet* s = first_set(f)) free_set(s);
}

// Gives a finished set its memory and its items their addresses.
EngineResult end_set(DlFile* f, DlChunkSet* set, const DvFileItem* items) {
    if (set->size == 0) {
        MEM_Free(set);
        return ENG_OK;
    }
    EngineResult r = set->type->Allocate ? set->type->Allocate(set) : ENG_ERR_NO_MEMORY;
    // The set is not in the file's list yet, so free_sets could not reach it and it is freed here.
    // Whatever error Allocate gave, the caller sees ENG_ERR_NO_MEMORY.
    if (r != ENG_OK || !set->block) {
        if (set->block && set->type->Free) set->type->Free(set);
        MEM_Free(set);
        return ENG_ERR_NO_MEMORY;
    }
    set->base = static_cast<uint8_t*>(set->block);
    uint8_t* end = set->base + set->size;
    // Addresses are handed out backwards from the end of the block, with stored bytes packed
    // against that end. Two items of 100 bytes stored as 30 and 50 get a 200-byte block: they are
    // read to offsets 120 and 150 and expand to 0 and 100. As no item is stored larger than its
    // memory size, expanding from first to last never overwrites a later item's stored bytes. An
    // item may overlap its own output, as the second does here.
    uint8_t* stored_at = end;
    uint8_t* memory_at = end;
    uint32_t first = DL_Index(set->base_handle);
    for (uint32_t k = set->item_count; k-- > 0;) {
        uint32_t i = first + k;
        uint32_t msize = items[i].memory & DVI_SIZE_MASK;
        uint32_t ssize = items[i].stored & DVI_SIZE_MASK;
        memory_at -= msize;
        stored_at -= set->compressed ? ssize : msize;
        DlEntry& e = f->entries[i];
        e.address = stored_at;
        if (set->compressed) {
            // The table has a record for every item of the file and is made when the first
            // compressed set appears.
            if (!f->expansion) {
                f->expansion = static_cast<DlExpansion*>(
                    MEM_Alloc(sizeof(DlExpansion) * size_t{f->item_count}, MEMF_TOP | MEMF_CLEAR));
                if (!f->expansion) {
                    free_set(set);
                    return ENG_ERR_NO_MEMORY;
                }
                f->flags |= DLF_EXPANSION;
            }
            // Three bits of method keep the index within the eight slots of g_expand.
            f->expansion[i] = {msize, ssize, memory_at, (items[i].stored >> DVI_METHOD_SHIFT) & 7};
            e.flags |= DLE_EXPAND;
        }
    }
    // Goes to the tail, keeping the sets in file order, which read_sets needs because it only
    // moves forward.
    LST_InsertBefore(&f->sets, &set->node);
    return ENG_OK;
}

// Adds each item to the open set while type, memory flags and compression match and the capacity
// allows, otherwise closes that set and starts another. Plain items of 100 and 200 bytes, a gap of
// 64 and an item of 50, all alike, give a set of 300 and then a set of 50 that skips 64.
EngineResult build_sets(DlFile* f, const DvFileItem* items) {
    DlChunkSet* open = nullptr;  // not yet allocated, not yet in the file's list
    // end_set either lists the set or frees it, so open is cleared even on failure and must not be
    // freed again.
    auto close_open = [&]() {
        EngineResult r = open ? end_set(f, open, items) : ENG_OK;
        open = nullptr;
        return r;
    };
    auto fail = [&](EngineResult r) {
        MEM_Free(open);
        return r;
    };
    uint64_t skip = 0;
    for (uint32_t i = 0; i < f->item_count; ++i) {
        const uint32_t stored = items[i].stored & DVI_SIZE_MASK;
        const uint32_t msize = items[i].memory & DVI_SIZE_MASK;
        const uint32_t type_id = items[i].stored >> DVI_TYPE_SHIFT;
        const uint32_t flags = items[i].memory >> DVI_FLAGS_SHIFT;
        const bool alone = (items[i].memory & DVI_ALONE) != 0;
        // Compression is told from the sizes alone: 40 stored bytes for 100 in memory is
        // compressed, equal sizes are plain.
        const bool compressed = stored != msize;
        f->entries[i] = {0, nullptr, msize};
        if (type_id == 0) {
            // A gap ends the open set: the next set skips its bytes. It has no memory.
            f->entries[i].size = 0;
            if (EngineResult r = close_open()) return r;
            skip += stored;
            continue;
        }
        uint32_t slot_index;
        const TypeSlot* slot = type_slot(type_id, &slot_index);
        if (!slot) return fail(ENG_ERR_FAILED);
        // Stored bytes are read at the end of the set's block: they must fit.
        if (compressed && stored > msize) return fail(ENG_ERR_FAILED);
        f->entries[i].flags = slot_index << 24;
        // An item marked alone fails this test, and its own set is closed as soon as it is made,
        // so nothing joins it later either.
        if (open && !alone && open->compressed == compressed && (open->mem_flags & 0xFF) == flags &&
            open->type == slot->type && open->size + msize <= open->capacity) {
            ++open->item_count;
            open->size += msize;
            open->stored += stored;
            continue;
        }
        if (EngineResult r = close_open()) return r;
        // The skip is passed to IO_Seek as a signed 32-bit offset. No set is open here, so a plain
        // return leaks nothing.
        if (skip > INT32_MAX) return ENG_ERR_FAILED;
        DlChunkSet* set = static_cast<DlChunkSet*>(MEM_Alloc(sizeof(DlChunkSet), MEMF_CLEAR | (alone ? MEMF_TOP : 0)));
        if (!set) return ENG_ERR_NO_MEMORY;
        LST_InitNode(&set->node);
        set->skip = static_cast<uint32_t>(skip);
        skip = 0;
        // The handle of the set's first item. Items in a set are consecutive, so end_set gets
        // their indices by counting up from it.
        set->base_handle = f->base | i;
        set->mem_flags = flags | (alone ? MEMF_TOP : 0);
        set->type = slot->type;
        set->compressed = compressed;
        open = set;
        if (set->type->Query) set->type->Query(set);
        // A type without a Query leaves the capacity at the cleared 0, so its items cannot be
        // loaded.
        if (set->capacity == 0 || msize > set->capacity) return fail(ENG_ERR_NO_MEMORY);
        set->item_count = 1;
        set->size = msize;
        set->stored = stored;
        if (alone) {
            if (EngineResult r = close_open()) return r;
        }
    }
    return close_open();
}

// The state changes before the first callback, so a failure part way still makes DL_FreeFile call
// end_load, and DLS_LOADED limits that to sets whose Load succeeded. Load gets the place where the
// file's bytes will go: for a 200-byte set with 80 stored, base + 120 and 80.
EngineResult begin_load(DlFile* f) {
    f->state = DL_STATE_LOADING;
    for (DlChunkSet* s = first_set(f); s; s = next_set(s)) {
        if (s->type->Load) {
            EngineResult r = s->type->Load(s, s->base + s->size - (s->compressed ? s->stored : s->size),
                                           s->compressed ? s->stored : s->size);
            if (r) return r;
        }
        s->flags |= DLS_LOADED;
    }
    return ENG_OK;
}

void end_load(DlFile* f) {
    for (DlChunkSet* s = first_set(f); s; s = next_set(s)) {
        if ((s->flags & DLS_LOADED) && s->type->EndLoad) s->type->EndLoad(s);
        s->flags &= ~DLS_LOADED;
    }
    f->state = DL_STATE_ALLOCATED;
}

// The handle must stand just past the item table, since skips are relative to the current
// position.
EngineResult read_sets(DlFile* f, IoHandle* h) {
    for (DlChunkSet* s = first_set(f); s; s = next_set(s)) {
        if (s->skip && IO_Seek(h, static_cast<int32_t>(s->skip), IO_SEEK_CUR) < 0) return ENG_ERR_FAILED;
        size_t bytes = s->compressed ? s->stored : s->size;
        uint8_t* at = s->base + s->size - bytes;
        while (bytes > 0) {
            // IO_Read takes a signed 32-bit count, so larger sets are read in pieces of at most
            // 0x40000000 bytes.
            int32_t piece = bytes > 0x40000000 ? 0x40000000 : static_cast<int32_t>(bytes);
            if (IO_Read(h, at, piece) != piece) return ENG_ERR_FAILED;
            at += piece;
            bytes -= static_cast<size_t>(piece);
        }
    }
    f->flags |= DLF_READ;
    return ENG_OK;
}

// Runs in item order, which the address layout from end_set depends on. On failure the table stays
// for DL_FreeFile to release.
EngineResult expand(DlFile* f) {
    if (!(f->flags & DLF_EXPANSION)) return ENG_OK;
    for (uint32_t i = 0; i < f->item_count; ++i) {
        DlEntry& e = f->entries[i];
        if (!(e.flags & DLE_EXPAND)) continue;
        const DlExpansion& x = f->expansion[i];
        ExpandFn fn = g_expand[x.method];
        if (!fn || fn(e.address, x.stored_size, x.address, x.memory_size) != ENG_OK) return ENG_ERR_FAILED;
        e.address = x.address;
        e.flags &= ~DLE_EXPAND;
    }
    MEM_Free(f->expansion);
    f->expansion = nullptr;
    f->flags &= ~DLF_EXPANSION;
    return ENG_OK;
}

EngineResult init_sets(DlFile* f) {
    // Set before any Init runs, so that when one fails DL_FreeFile still calls Deinit on the sets
    // already marked DLS_INITED.
    f->state = DL_STATE_READY;
    for (DlChunkSet* s = first_set(f); s; s = next_set(s)) {
        if (s->type->Init) {
            EngineResult r = s->type->Init(s);
            if (r) return r;
        }
        s->flags |= DLS_INITED;
    }
    return ENG_OK;
}

DlFile* find_file(DlHandle base) {
    if (!g_setup) return nullptr;
    for (ListNode* n = LST_Next(&g_files); n; n = LST_Next(n)) {
        DlFile* f = reinterpret_cast<DlFile*>(n);
        if (f->base == base) return f;
    }
    return nullptr;
}

}  // namespace

DlChunkType* DL_NormalChunks = &g_normal;

// A repeated call succeeds without reading its tags.
EngineResult DL_SetUp(const TagWord* tags) {
    if (g_setup) return ENG_OK;
    TagIterator it;
    TAG_Start(&it, tags);
    while (tags && TAG_Next(&it)) {
        if (TAG_Current(&it) == DL_TAG_WORD) g_tag_word = TAG_Data(&it);
    }
    for (ExpandFn& fn : g_expand) fn = nullptr;
    LST_InitList(&g_files);
    g_cache_base = 0xFFFFFFFFu;
    g_cache_file = nullptr;
    g_setup = true;
    DL_RegisterType(DL_NormalChunks);
    return ENG_OK;
}

EngineResult DL_RegisterType(DlChunkType* type) {
    // Linking a type twice would make the chain loop, so the flag turns a second registration into
    // a no-op.
    if (!type || (type->flags & DLT_REGISTERED)) return ENG_OK;
    type->next = g_types;
    g_types = type;
    ++g_type_count;
    type->flags |= DLT_REGISTERED;
    if (type->OnRegister) type->OnRegister(type);
    return ENG_OK;
}

// Built by the first load and kept until DL_ShutDown, so a type registered in between is not found
// by type_slot.
EngineResult DL_BuildTypeTable() {
    if (g_table) return ENG_OK;
    if (g_type_count == 0) return ENG_ERR_FAILED;
    g_table = static_cast<TypeSlot*>(MEM_Alloc(sizeof(TypeSlot) * g_type_count, 0x4200));
    if (!g_table) return ENG_ERR_NO_MEMORY;
    uint32_t i = 0;
    for (DlChunkType* t = g_types; t; t = t->next) g_table[i++] = {t, t->id};
    g_table_count = i;
    return ENG_OK;
}

// Frees files whatever their reference counts, and before the types, because freeing a set calls
// its type's functions.
void DL_ShutDown() {
    if (!g_setup) return;
    while (ListNode* n = LST_Next(&g_files)) DL_FreeFile(reinterpret_cast<DlFile*>(n));
    g_tag_word = 0;
    for (DlChunkType* t = g_types; t;) {
        DlChunkType* next = t->next;
        if (t->OnShutDown) t->OnShutDown(t);
        t->flags &= ~DLT_REGISTERED;
        t->next = nullptr;
        t = next;
    }
    g_types = nullptr;
    g_type_count = 0;
    MEM_Free(g_table);
    g_table = nullptr;
    g_table_count = 0;
    g_setup = false;
}

// Returns null for no items, too many items or a name that does not fit with its terminator. The
// file is linked at once, so lookups can find it while it is still loading.
DlFile* DL_NewFile(DlHandle base, uint32_t item_count, const char* name) {
    if (item_count == 0 || item_count > DL_MAX_ITEMS || STR_Len(name) >= DL_NAME_MAX) return nullptr;
    DlFile* f = static_cast<DlFile*>(MEM_Alloc(sizeof(DlFile), 0x4200));
    if (!f) return nullptr;
    LST_InitNode(&f->node);
    LST_InitList(&f->sets);
    f->base = base;
    f->item_count = item_count;
    std::memcpy(f->name, name, STR_Len(name) + 1);
    LST_InsertBefore(&g_files, &f->node);
    return f;
}

// On failure the sets and expansion table are released here, but the entries stay with the file
// until DL_FreeFile.
EngineResult DL_BuildSets(DlFile* file, const DvFileItem* items) {
    file->entries = static_cast<DlEntry*>(MEM_Alloc(sizeof(DlEntry) * size_t{file->item_count}, 0x2200));
    if (!file->entries) return ENG_ERR_NO_MEMORY;
    EngineResult r = build_sets(file, items);
    if (r) {
        free_sets(file);
        MEM_Free(file->expansion);
        file->expansion = nullptr;
        file->flags &= ~DLF_EXPANSION;
        return r;
    }
    file->state = DL_STATE_ALLOCATED;
    file->flags |= DLF_SETS;
    return ENG_OK;
}

// Ignores the reference count; DL_Release is the call that respects it. Undoes the stages in
// reverse: Deinit for a ready file, EndLoad for one stopped while loading, then the blocks and
// tables.
void DL_FreeFile(DlFile* file) {
    if (!file) return;
    LST_Remove(&file->node);
    if (g_cache_file == file) {
        g_cache_file = nullptr;
        g_cache_base = 0xFFFFFFFFu;
    }
    if (file->state == DL_STATE_READY) {
        for (DlChunkSet* s = first_set(file); s; s = next_set(s)) {
            if ((s->flags & DLS_INITED) && s->type->Deinit) s->type->Deinit(s);
            s->flags &= ~DLS_INITED;
        }
        file->state = DL_STATE_ALLOCATED;
    }
    if (file->state == DL_STATE_LOADING) end_load(file);
    free_sets(file);
    file->state = DL_STATE_EMPTY;
    MEM_Free(file->entries);
    MEM_Free(file->expansion);
    MEM_Free(file);
}

DlFile* DL_Load(const char* name, DlHandle base) {
    if (!g_setup || !name) return nullptr;
    // The index bits of the base are dropped. Loading a base already in use adds a reference if
    // the name matches without regard to case, and returns null otherwise.
    base &= ~DL_INDEX_MASK;
    uint32_t number = DL_FileNumber(base);
    if (number < 1 || number > DL_MAX_FILE_NUMBER) return nullptr;
    if (DlFile* f = find_file(base)) {
        if (STR_ICmp(f->name, name) != 0) return nullptr;
        ++f->refs;
        return f;
    }
    if (DL_BuildTypeTable() != ENG_OK) return nullptr;
    char path[DL_NAME_MAX];
    int n = std::snprintf(path, sizeof path, "%s.dv", name);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return nullptr;
    IoHandle* h = IO_Open(path, IOM_STANDARD | IOM_READ);
    if (!h) return nullptr;
    uint8_t head[sizeof(DvFileHeader)];
    DlFile* f = nullptr;
    DvFileItem* items = nullptr;
    bool ok = false;
    if (IO_Read(h, head, sizeof head) == static_cast<int32_t>(sizeof head)) {
        // The count is checked before it sizes an allocation, with 64-bit arithmetic so the
        // product cannot wrap. A negative file_size skips the comparison with the file's length.
        uint32_t count = LE_Get32(head + 12);
        // The item table must lie inside the file.
        bool fits = count >= 1 && count <= DL_MAX_ITEMS &&
                    (h->file_size < 0 || sizeof head + uint64_t{count} * sizeof(DvFileItem) <= uint64_t(h->file_size));
        if (fits) f = DL_NewFile(base, count, name);
    }
    if (f) {
        size_t bytes = sizeof(DvFileItem) * size_t{f->item_count};
        items = static_cast<DvFileItem*>(MEM_Alloc(bytes, MEMF_TOP));
        if (items && IO_Read(h, items, static_cast<int32_t>(bytes)) == static_cast<int32_t>(bytes)) {
            for (uint32_t i = 0; i < f->item_count; ++i) {
                uint8_t* raw = reinterpret_cast<uint8_t*>(&items[i]);
                // Converts in place: both words are read before the item is overwritten.
                items[i] = {LE_Get32(raw), LE_Get32(raw + 4)};
            }
            // Sets need their memory before reading, and expansion needs all stored bytes in
            // place. If any step fails, end_load is left to DL_FreeFile, which goes by the state.
            ok = DL_BuildSets(f, items) == ENG_OK && begin_load(f) == ENG_OK && read_sets(f, h) == ENG_OK;
            if (ok) {
                end_load(f);
                ok = expand(f) == ENG_OK && init_sets(f) == ENG_OK;
            }
        }
    }
    IO_Close(h);
    MEM_Free(items);
    if (!ok) {
        DL_FreeFile(f);
        return nullptr;
    }
    f->refs = 1;
    return f;
}

void DL_Release(DlFile* file) {
    if (!file) return;
    if (file->refs > 0) --file->refs;
    if (file->refs == 0) DL_FreeFile(file);
}

// Only a successful search replaces the cached file; a miss leaves it as it was.
DlFile* DL_FindFile(DlHandle handle) {
    DlHandle base = handle & ~DL_INDEX_MASK;
    if (g_setup && g_cache_file && g_cache_base == base) return g_cache_file;
    DlFile* f = find_file(base);
    if (f) {
        g_cache_base = base;
        g_cache_file = f;
    }
    return f;
}

// The pointer is into the file's own table and lasts until the file is freed. A gap item has an
// entry too, with a null address and size 0.
DlEntry* DL_GetEntry(DlHandle handle) {
    DlFile* f = DL_FindFile(handle);
    if (!f || !f->entries || DL_Index(handle) >= f->item_count) return nullptr;
    return &f->entries[DL_Index(handle)];
}

// expand frees the table, so this returns null after a successful DL_Load; records exist only from
// set building until then.
DlExpansion* DL_GetExpansion(DlHandle handle) {
    DlFile* f = DL_FindFile(handle);
    if (!f || !f->expansion || DL_Index(handle) >= f->item_count) return nullptr;
    return &f->expansion[DL_Index(handle)];
}
