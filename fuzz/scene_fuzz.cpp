// Scene-node records from files through the realise, render and free walks:
// the first byte picks the node's class, the rest is its data. Damaged data
// must be refused, and whatever is realised must be safe to walk and free.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/dl.h"
#include "engine/platform/dv.h"
#include "engine/platform/host.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/dx_system.h"
#include "engine/render/realise.h"
#include "engine/render/render_walk.h"
#include "tools/dvwrite/scene.h"

namespace {

std::string g_dir;
TraversalContext* g_contexts[3];
DxSystem* g_dx;

void remove_dir() {
    std::remove((g_dir + "/s.dv").c_str());
    rmdir(g_dir.c_str());
}

void set_up() {
    setenv("QM_DEBUG_LOG", "/dev/null", 1);
    const TagWord mem[] = {0x1000301, 16u << 20, 0};
    if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) std::abort();
    char tmpl[] = "/tmp/scenefuzzXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    std::atexit(remove_dir);
    static std::string root = g_dir + "/";
    IoDriverInstance* inst = IO_InstallDriver(AIO_Driver);
    const TagWord mount[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), 0};
    if (!inst || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", inst, mount)) std::abort();
    if (DL_SetUp(nullptr) || DL_BuildTypeTable() || !KvInitialize()) std::abort();
    // A system without a device: the walks must not need one to stay safe.
    g_dx = static_cast<DxSystem*>(MEM_Alloc(sizeof(DxSystem), MEMF_CLEAR));
    REG_ListInit(&g_dx->state_buckets);
    REG_ListInit(&g_dx->directdraw.surfaces);
    g_dx->chunk_option = 1;  // chunked meshes are realised, walked and freed too
    uint8_t depths[30] = {};
    for (int c : {4, 7, 8, 9}) depths[c] = 20;
    const uint32_t watched[] = {4, 8, 9, 7};
    for (TraversalContext*& c : g_contexts) c = TRV_CreateContext(30, depths, 4, watched);
    DX_RealiseContextSetUp(g_contexts[0], g_dx);
    DX_RenderContextSetUp(g_contexts[1], g_dx);
    DX_FreeContextSetUp(g_contexts[2], g_dx);
}

constexpr uint16_t kClasses[] = {dvw::kState, dvw::kTransform, dvw::kGeometry, dvw::kMaterial, dvw::kPixelFormat,
                                 dvw::kImage, dvw::kQuad,      dvw::kBox,      dvw::kChunks,   dvw::kChunksAlways};

}  // namespace

// The engine's entry point is linked with the render code; the fuzzer never starts it.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    if (size < 1 || size > 65536) return 0;
    const uint16_t cls = kClasses[data[0] % std::size(kClasses)];
    dvw::Database desc(1);
    const int32_t root = dvw::AddNode(desc, dvw::kState, dvw::StateNodeItem(SNF_TEXTURE), "root");
    dvw::Item item;
    item.bytes.assign(data + 1, data + size);
    const int32_t node = dvw::AddNode(desc, cls, std::move(item), "node");
    desc.Link(root, node);
    std::vector<uint8_t> file;
    std::string error;
    if (!desc.Build(file, error)) return 0;
    std::FILE* f = std::fopen((g_dir + "/s.dv").c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    const size_t free_before = MEM_GetFree(0);
    DvDatabase* db = DV_Open("s");
    if (!db) std::abort();  // the container is the writer's: only the node's data is damaged
    DvObject* top = &db->objects[root];
    for (int pass = 0; pass < 2; pass++) {
        TRV_Walk(top, g_contexts[0]);
        g_dx->state_key.mode = RWM_TEXTURE_ALLOWED | RWM_QUEUE_CURRENT;
        TRV_Walk(top, g_contexts[1]);
        TRV_Walk(top, g_contexts[2]);
    }
    DV_Close(db);
    if (MEM_GetFree(0) != free_before) std::abort();  // the native records went with the database
    return 0;
}
