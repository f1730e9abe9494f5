/*
 * Opens object databases stored in .dv files and answers lookups by name, class and parent or
 * child link. DV_Open reads the file number from the header, has the loader bring the file in, and
 * parses item 0 into object, link, name and class range records. Those records live on the
 * database's own chain, while the name text and object data still point into the loaded file, so
 * DV_Close ends the use of both together. Parsing checks the whole table before it builds
 * anything, and the later steps and lookups rely on those checks instead of repeating them. Links
 * and objects added at run time come from the same chain.
 */
#include "engine/platform/dv.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/io.h"
#include "engine/platform/le.h"
#include "engine/platform/strings.h"

[[maybe_unused]] static const char kDvId[] = "$ID Object Database V1.0 $";

namespace {

// Null until KvInitialize and again after DV_ShutDown; DV_NewChild copes with both.
DvClassEntry* g_classes = nullptr;
// Open databases chained through next, newest first.
DvDatabase* g_open = nullptr;

// Item 0's bytes, read with every offset checked against its size.
struct Table {
    const uint8_t* p;
    uint64_t size;
    // Compares with the room left instead of adding at and n, so a huge offset can't wrap around:
    // size 12, at 10, n 4 fails because 4 is more than 2.
    bool has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
    uint32_t u32(uint64_t at) const { return LE_Get32(p + at); }
};

// Counts the links of the run at `at` (0: none); false when the run is damaged.
bool count_run(const Table& t, uint32_t at, uint32_t objects, uint64_t* count) {
    if (at == 0) return true;
    for (uint64_t pos = at;; pos += sizeof(DvFileLink)) {
        if (!t.has(pos, sizeof(DvFileLink))) return false;
        // fill_run indexes the object array with this value unchecked, so it has to be proved in
        // range here.
        if ((t.u32(pos) & DL_INDEX_MASK) >= objects) return false;
        ++*count;
        uint32_t next = t.u32(pos + 8);
        if (next == 0) return true;
        // The word at offset 8 either ends the run or says that another link follows directly; any
        // other value is damage. As pos only grows and is checked against the size, the loop ends
        // even on bad data.
        if (next != DV_LINK_MORE) return false;
    }
}

// Turns a run already passed by count_run into a linked list, taking consecutive slots from the
// pool. A link's next is simply the slot the following round will take, so a run of three uses
// slots 0, 1 and 2 and leaves the pool at 3.
DvLink* fill_run(const Table& t, uint32_t at, DvObject* objects, DvLink** pool) {
    if (at == 0) return nullptr;
    DvLink* first = *pool;
    for (uint64_t pos = at;; pos += sizeof(DvFileLink)) {
        DvLink* l = (*pool)++;
        l->object = &objects[t.u32(pos) & DL_INDEX_MASK];
        l->next = t.u32(pos + 8) == 0 ? nullptr : *pool;
        if (!l->next) return first;
    }
}

// Returns null for a count of 0 as well as for a failed allocation, so the caller has to look at
// the count to tell them apart.
void* chain_array(AllocChain* chain, uint64_t count, size_t each) {
    if (count == 0) return nullptr;
    void* p = MEM_ChainAlloc(chain, static_cast<size_t>(count * each));
    if (p) std::memset(p, 0, static_cast<size_t>(count * each));
    return p;
}

// Parses item 0 into the database's own records; false when it is damaged.
bool parse(DvDatabase* db) {
    const DlHandle base = db->file->base;
    db->table = DL_GetEntry(base);
    if (!db->table || !db->table->address) return false;
    const Table t{db->table->address, db->table->size};
    if (!t.has(0, DV_TABLE_HEAD) || LE_Get16(t.p) != DV_VERSION) return false;
    const uint32_t n = t.u32(4);
    const uint64_t objects_end = DV_TABLE_HEAD + uint64_t{sizeof(DvFileObject)} * n;
    // n is bounded, and the sizes are worked out in 64 bits, before the object loop starts. The 4
    // bytes after the last object must exist too, because they hold the distance to the name
    // section.
    if (n > DL_MAX_ITEMS || !t.has(objects_end, 4)) return false;

    uint64_t link_count = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t o = DV_TABLE_HEAD + uint64_t{sizeof(DvFileObject)} * i;
        if (LE_Get16(t.p + o) > DV_MAX_CLASS) return false;
        if (!count_run(t, t.u32(o + 4), n, &link_count) || !count_run(t, t.u32(o + 8), n, &link_count)) return false;
        const DlHandle h = t.u32(o + 12);
        // Handle 0 marks an object without data. Any other handle must name an item of a loaded
        // file that is at least as large as the size the object claims.
        if (h != 0) {
            const DlEntry* e = DL_GetEntry(h);
            if (!e || t.u32(o + 20) > e->size) return false;
        }
    }

    // Name section.
    const uint64_t names_at = objects_end + 4 + t.u32(objects_end);
    if (!t.has(names_at, 4)) return false;
    uint32_t records = 0, ranges = 0;
    // A first word of 0 means there are no names: both counts stay 0 and the name loops below
    // don't run.
    if (t.u32(names_at) != 0) {
        if (!t.has(names_at, 12)) return false;
        records = t.u32(names_at + 4);
        ranges = t.u32(names_at + 8);
        const uint64_t room = t.size - names_at - 12;
        // Bounds the record count by the bytes that remain, dividing so that nothing overflows.
        // Each range needs at least one record, hence the second test.
        if (records > room / 12 || ranges > records) return false;
        uint64_t pos = names_at + 12;
        uint32_t runs = 0, prev_class = 0, seen = 0;
        const char* prev_name = nullptr;
        for (uint32_t r = 0; r < records; ++r) {
            if (!t.has(pos, sizeof(DvFileNameHead) + 4)) return false;
            const uint32_t idx = t.u32(pos) & DL_INDEX_MASK;
            if (idx >= n) return false;
            const uint32_t cls = LE_Get16(t.p + DV_TABLE_HEAD + uint64_t{sizeof(DvFileObject)} * idx);
            // Refusing class 0 lets prev_class start at 0 as "none yet", so the first record opens
            // a run and never reaches the comparison with the null prev_name.
            if (cls == 0) return false;
            const uint8_t* text = t.p + pos + sizeof(DvFileNameHead);
            const void* nul = std::memchr(text, 0, static_cast<size_t>(t.size - pos - sizeof(DvFileNameHead)));
            if (!nul) return false;
            const uint32_t len = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - text);
            if (!t.has(pos, sizeof(DvFileNameHead) + uint64_t{DV_NamePadded(len)})) return false;
            // Each class in one run, sorted by name: the lookup halves the run.
            const char* name = reinterpret_cast<const char*>(text);
            if (cls != prev_class) {
                // A class whose bit is already set has come back after another class: 2, 2, 5, 2
                // is refused at the fourth record.
                if (seen & (1u << cls)) return false;
                seen |= 1u << cls;
                ++runs;
            } else if (STR_ICmp(prev_name, name) > 0) {
                return false;
            }
            prev_class = cls;
            prev_name = name;
            pos += sizeof(DvFileNameHead) + DV_NamePadded(len);
        }
        if (runs != ranges) return false;
    }

    // From here only allocation can fail. Whatever was already taken from the chain is freed by
    // DV_Open.
    db->objects = static_cast<DvObject*>(chain_array(db->chain, n, sizeof(DvObject)));
    DvLink* links = static_cast<DvLink*>(chain_array(db->chain, link_count, sizeof(DvLink)));
    db->names = static_cast<DvName*>(chain_array(db->chain, records, sizeof(DvName)));
    db->ranges = static_cast<DvClassRange*>(chain_array(db->chain, ranges, sizeof(DvClassRange)));
    if ((n && !db->objects) || (link_count && !links) || (records && !db->names) || (ranges && !db->ranges))
        return false;
    db->object_count = n;
    db->name_count = records;
    db->range_count = ranges;

    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t o = DV_TABLE_HEAD + uint64_t{sizeof(DvFileObject)} * i;
        DvObject& obj = db->objects[i];
        obj.class_id = LE_Get16(t.p + o);
        obj.class_info = LE_Get16(t.p + o + 2);
        // links moves on with each run, so the runs of all objects share the one array sized by
        // link_count.
        obj.parents = fill_run(t, t.u32(o + 4), db->objects, &links);
        obj.children = fill_run(t, t.u32(o + 8), db->objects, &links);
        const DlHandle h = t.u32(o + 12);
        if (h == 0) {
            // The file number with the highest index: it still tells which file the object belongs
            // to, and DV_NewChild copies it to children.
            obj.data_handle = base | DL_INDEX_MASK;
            obj.data = nullptr;
        } else {
            obj.data_handle = h;
            obj.data = DL_GetEntry(h)->address;
        }
        obj.size = t.u32(o + 20);
        obj.user = 0;
        obj.db = db;
    }

    uint64_t pos = names_at + 12;
    uint32_t range = 0;
    for (uint32_t r = 0; r < records; ++r) {
        DvObject* obj = &db->objects[t.u32(pos) & DL_INDEX_MASK];
        const char* text = reinterpret_cast<const char*>(t.p + pos + sizeof(DvFileNameHead));
        db->names[r] = {obj, text};
        // A change of class closes the open range at the record before and starts the next.
        // Classes 2, 2, 5 give ranges 0-1 and 2-2, the last one being closed after the loop. The
        // array can't overrun, since the first pass matched the number of runs to ranges.
        if (r == 0 || obj->class_id != db->names[r - 1].object->class_id) {
            if (r > 0) db->ranges[range++].last = r - 1;
            db->ranges[range] = {obj->class_id, r, r};
        }
        pos += sizeof(DvFileNameHead) + DV_NamePadded(STR_Len(text));
    }
    if (records) db->ranges[range].last = records - 1;
    return true;
}

const DvClassRange* find_range(const DvDatabase* db, uint32_t class_id) {
    if (!db) return nullptr;
    for (uint32_t i = 0; i < db->range_count; ++i) {
        if (db->ranges[i].class_id == class_id) return &db->ranges[i];
    }
    return nullptr;
}

}  // namespace

// Calling it again keeps the table but puts every entry back to its default.
int KvInitialize() {
    if (!g_classes) {
        g_classes = static_cast<DvClassEntry*>(MEM_Alloc(sizeof(DvClassEntry) * DV_CLASS_TABLE, MEMF_CLEAR));
        if (!g_classes) return 0;
    }
    for (uint32_t id = 0; id < DV_CLASS_TABLE; ++id) g_classes[id] = {DV_DefaultClassInfo(id), {}};
    return 1;
}

int DV_ShutDown() {
    // Nothing stays open past the shut-down: the loader's files go with the next DL_ShutDown.
    while (g_open) DV_Close(g_open);
    MEM_Free(g_classes);
    g_classes = nullptr;
    return 1;
}

// Reads just the header. 0 stands for every failure, be it a name too long, a missing file or a
// short read, and DV_Open refuses it as a number.
uint32_t DV_ReadFileNumber(const char* name) {
    char path[DL_NAME_MAX];
    int n = std::snprintf(path, sizeof path, "%s.dv", name);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return 0;
    IoHandle* h = IO_Open(path, IOM_STANDARD | IOM_READ);
    if (!h) return 0;
    uint8_t head[sizeof(DvFileHeader)];
    uint32_t number = IO_Read(h, head, sizeof head) == static_cast<int32_t>(sizeof head) ? LE_Get32(head + 4) : 0;
    IO_Close(h);
    return number;
}

DvDatabase* DV_Open(const char* name) {
    // Leaves room for ".dv" and the NUL: with a limit of 88, 84 characters fit and 85 are refused.
    if (!name || STR_Len(name) + 3 >= DL_NAME_MAX) return nullptr;
    const uint32_t number = DV_ReadFileNumber(name);
    if (number < 1 || number > DL_MAX_FILE_NUMBER) return nullptr;
    const DlHandle base = DL_MakeHandle(number, 0);
    for (DvDatabase* d = g_open; d; d = d->next) {
        // The loader would count a second reference for the same name, but here a file number can
        // be open only once.
        if (d->file->base == base) return nullptr;
    }
    DlFile* file = DL_Load(name, base);
    if (!file) return nullptr;
    DvDatabase* db = static_cast<DvDatabase*>(MEM_Alloc(sizeof(DvDatabase), MEMF_CLEAR));
    if (db) {
        std::memcpy(db->name, name, STR_Len(name) + 1);
        db->file = file;
        db->chain = MEM_ChainNew();
        if (db->chain) db->links = MEM_LinkPoolNew(db->chain, sizeof(DvLink), 100, 0);
    }
    if (!db || !db->links || !parse(db)) {
        // The chain holds the link pool and all parsed records, so freeing it undoes a parse that
        // stopped anywhere.
        if (db) MEM_ChainFree(db->chain);
        MEM_Free(db);
        DL_Release(file);
        return nullptr;
    }
    db->next = g_open;
    g_open = db;
    return db;
}

// Objects, names and iterators of this database must not be used afterwards. A null database
// counts as closed.
int DV_Close(DvDatabase* db) {
    if (!db) return 1;
    for (DvDatabase** p = &g_open; *p; p = &(*p)->next) {
        if (*p == db) {
            *p = db->next;
            break;
        }
    }
    MEM_ChainFree(db->chain);
    DL_Release(db->file);
    MEM_Free(db);
    return 1;
}

// Halves the class's range, ignoring case as the sort check did. The ends are moved to mid, not
// past it, so the loop has to stop when they are one apart, and both are compared afterwards. In
// 0-4, a name between records 2 and 3 narrows to 2-4, then 2-3, and then fails both tests.
DvObject* DV_FindByName(DvDatabase* db, const char* name, uint32_t class_id) {
    const DvClassRange* r = find_range(db, class_id);
    if (!r || !name) return nullptr;
    uint32_t lo = r->first, hi = r->last;
    while (hi - lo > 1) {
        uint32_t mid = (lo + hi) / 2;
        int c = STR_ICmp(name, db->names[mid].name);
        if (c == 0) return db->names[mid].object;
        if (c < 0) hi = mid;
        else lo = mid;
    }
    if (STR_ICmp(name, db->names[lo].name) == 0) return db->names[lo].object;
    if (hi == lo + 1 && STR_ICmp(name, db->names[hi].name) == 0) return db->names[hi].object;
    return nullptr;
}

const char* DV_FirstInClass(DvDatabase* db, uint32_t class_id, DvClassIter* it) {
    const DvClassRange* r = find_range(db, class_id);
    if (!r) {
        *it = {nullptr, 0, 0};
        return nullptr;
    }
    *it = {db, r->first, r->last};
    return db->names[r->first].name;
}

const char* DV_NextInClass(DvClassIter* it) {
    // last is inclusive, so the iterator stops on it, and further calls keep returning null.
    if (!it->db || it->current >= it->last) return nullptr;
    return it->db->names[++it->current].name;
}

uint32_t DV_GetClass(const DvObject* o) { return o->class_id; }
uint32_t DV_GetClassInfo(const DvObject* o) { return o->class_info; }
void* DV_GetData(const DvObject* o) { return o->data; }

// Stores the caller's pointer without copying, and neither frees the old data nor changes
// data_handle.
int DV_SetData(DvObject* o, uint32_t size, void* data) {
    o->size = size;
    o->data = data;
    return 1;
}

uintptr_t DV_GetUser(const DvObject* o) { return o->user; }

int DV_SetUser(DvObject* o, uintptr_t value) {
    o->user = value;
    return 1;
}

DvObject* DV_FirstChild(DvObject* o, DvChildIter* it) {
    it->link = o ? o->children : nullptr;
    it->index = 0;
    return it->link ? it->link->object : nullptr;
}

DvObject* DV_NextChild(DvChildIter* it) {
    if (!it->link) return nullptr;
    it->link = it->link->next;
    ++it->index;
    return it->link ? it->link->object : nullptr;
}

DvDatabase* DV_DatabaseOf(const DvObject* o) { return o ? o->db : nullptr; }

// The new object lives on the database's chain until DV_Close. It starts with no data and gets no
// name record, so it can be reached through its parent but not by DV_FindByName.
DvObject* DV_NewChild(DvObject* parent, uint32_t, uint32_t class_id) {
    DvDatabase* db = DV_DatabaseOf(parent);
    if (!db) return nullptr;
    DvObject* o = static_cast<DvObject*>(MEM_ChainAlloc(db->chain, sizeof(DvObject)));
    if (!o) return nullptr;
    *o = {};
    o->class_id = static_cast<uint16_t>(class_id);
    o->class_info = g_classes && class_id >= 1 && class_id <= DV_MAX_CLASS ? g_classes[class_id].class_info : 0;
    o->data_handle = parent->data_handle;
    o->db = db;
    return DV_Link(parent, o) ? o : nullptr;
}

// Each link comes from the pool of the database whose object holds it. New links go to the front
// of both lists, so the newest child is found first, and linking a pair twice makes two links.
int DV_Link(DvObject* parent, DvObject* child) {
    if (!parent || !child || !parent->db || !child->db) return 0;
    // Both links first, so a failure leaves neither object half linked.
    DvLink* up = static_cast<DvLink*>(MEM_LinkPoolGet(child->db->links));
    DvLink* down = up ? static_cast<DvLink*>(MEM_LinkPoolGet(parent->db->links)) : nullptr;
    if (!down) return 0;
    *up = {child->parents, parent};
    child->parents = up;
    *down = {parent->children, child};
    parent->children = down;
    return 1;
}

// p points at the pointer that leads to the current link, so the head and a middle link are
// removed in the same way. Only the first match goes.
static bool unlink_from(DvLink** list, const DvObject* target) {
    for (DvLink** p = list; *p; p = &(*p)->next) {
        if ((*p)->object == target) {
            *p = (*p)->next;
            return true;
        }
    }
    return false;
}

// The child's parent list decides whether the pair is linked. One call takes away one link on each
// side, so a pair linked twice needs two calls.
int DV_Unlink(DvObject* parent, DvObject* child) {
    if (!parent || !child || !unlink_from(&child->parents, parent)) return 0;
    unlink_from(&parent->children, child);
    return 1;
}

// Both report success and leave the object as it is; its memory goes with the chain in DV_Close.
int DV_ReleaseObject(DvObject*) { return 1; }
int DV_DeleteObject(DvObject*) { return 1; }
