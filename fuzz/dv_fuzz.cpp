// .dv files through the data loader and the object database: damaged files
// must fail cleanly, and whatever opens must be safe to walk.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/dl.h"
#include "engine/platform/dv.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/platform/trec.h"

namespace {

// Each input is written to f.dv in a scratch folder and opened twice by its bare name: first
// through DL_Load, where the last byte of each item is read, then through DV_Open, whose database
// walk() traverses. set_up() runs once before the first file is written, because the folder and
// the "PC:" mount come from it. Values read go into one volatile sink so that the reads can't be
// optimised away, and a broken expectation aborts.
std::string g_dir;

void remove_dir() {
    // rmdir only removes an empty folder, so the file has to go first.
    std::remove((g_dir + "/f.dv").c_str());
    rmdir(g_dir.c_str());
}

void set_up() {
    const TagWord mem[] = {0x1000301, 16u << 20, 0};
    if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) std::abort();
    char tmpl[] = "/tmp/dvfuzzXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    std::atexit(remove_dir);
    // Static, so the text behind the pointer in the mount tags outlives this function.
    static std::string root = g_dir + "/";
    IoDriverInstance* inst = IO_InstallDriver(AIO_Driver);
    const TagWord mount[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), 0};
    if (!inst || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", inst, mount)) std::abort();
    // KvInitialize signals failure with 0, while the two calls before it signal it with nonzero.
    if (DL_SetUp(nullptr) || DL_BuildTypeTable() || !KvInitialize()) std::abort();
}

// Touches everything an opened database hands out.
volatile uint32_t g_sink;

void walk(DvDatabase* db) {
    for (uint32_t i = 0; i < db->object_count; ++i) {
        DvObject* o = &db->objects[i];
        DvChildIter it;
        for (DvObject* c = DV_FirstChild(o, &it); c; c = DV_NextChild(&it)) g_sink = g_sink + DV_GetClass(c);
        for (DvLink* l = o->parents; l; l = l->next) g_sink = g_sink + l->object->class_id;
        const uint8_t* data = static_cast<const uint8_t*>(DV_GetData(o));
        // The last byte is the first to fall outside if the size is too large; size 0 is skipped
        // because size - 1 would wrap.
        if (data && o->size) g_sink = g_sink + data[o->size - 1];
        TaggedRecordList list;
        if (data && TREC_View(&list, data, o->size, 4)) {
            for (uint32_t k = 0; k < list.count && k < 64; ++k) {
                uint32_t id, flags, size;
                const uint8_t* rec;
                if (TREC_Get(&list, k, &id, &flags, &size, &rec) && size) g_sink = g_sink + rec[size - 1];
            }
            g_sink = g_sink + (TREC_Find(1, &list) != nullptr);
        }
    }
    for (uint32_t cls = 0; cls <= DV_MAX_CLASS; ++cls) {
        DvClassIter it;
        for (const char* n = DV_FirstInClass(db, cls, &it); n; n = DV_NextInClass(&it)) {
            // Objects may share a name, so the lookup need only find something, not this same
            // object.
            if (DV_FindByName(db, n, cls) == nullptr) std::abort();  // names must be found
        }
    }
    // Done last, so the loops above see the objects as loaded.
    if (db->object_count && !DV_NewChild(&db->objects[0], 0, 7)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    std::FILE* f = std::fopen((g_dir + "/f.dv").c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // Taken after set_up(), so its lasting allocations don't count as a leak.
    const size_t free_before = MEM_GetFree(0);
    if (DlFile* file = DL_Load("f", DL_MakeHandle(1, 0))) {
        for (uint32_t i = 0; i < file->item_count; ++i) {
            // The item index fills the low bits of the file's base handle.
            DlEntry* e = DL_GetEntry(file->base | i);
            if (!e) std::abort();
            if (e->address && e->size) g_sink = g_sink + e->address[e->size - 1];
        }
        DL_Release(file);
    }
    if (DvDatabase* db = DV_Open("f")) {
        walk(db);
        DV_Close(db);
    }
    if (MEM_GetFree(0) != free_before) std::abort();  // everything made was given back
    return 0;
}
