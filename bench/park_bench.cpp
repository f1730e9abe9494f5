// The park frame: the game's per-frame 3D cost through the engine's own path
// (display list, flush, execute buffers, rasterizer) on a full-screen device
// at 640 x 400 x 16 with a 16-bit Z-buffer, the camera turning a little each
// frame. Counters split the frame into the walk, the flush, the clear and the
// present; the
// last frame is written as park_bench.ppm.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/dl.h"
#include "engine/platform/dv.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/display_list.h"
#include "engine/render/view.h"
#include "tests/support/picture.h"
#include "tools/dvwrite/park.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct ParkEnvironment {
    std::string root;
    DvDatabase* db = nullptr;
    DvObject* park = nullptr;
    HWND window = nullptr;
    K3dSystem* system = nullptr;
    K3dDevice* device = nullptr;
    K3dView* view = nullptr;
    K3dDisplayList* list = nullptr;
    bool ok = false;

    ParkEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        const TagWord mem[] = {0x1000301, 64u << 20, TAG_END};
        if (MEM_SetUp(mem) != ENG_OK || TSK_SetUp() != ENG_OK || IO_SetUp(nullptr) != ENG_OK) return;
        char tmpl[] = "/tmp/qmparkXXXXXX";
        if (!mkdtemp(tmpl)) return;
        root = std::string(tmpl) + "/";
        IoDriverInstance* inst = IO_InstallDriver(AIO_Driver);
        const TagWord mount[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
        if (!inst || IO_CreateDevice("PC:", nullptr) != ENG_OK || IO_Mount("PC:", inst, mount) != ENG_OK ||
            IO_SetPriority("PC:", 2) != ENG_OK || DL_SetUp(nullptr) != ENG_OK || DL_BuildTypeTable() != ENG_OK ||
            KvInitialize() != 1)
            return;
        dvw::Database desc(1);
        dvw::AddPark(desc);
        std::vector<uint8_t> bytes;
        std::string error;
        if (!desc.Build(bytes, error)) return;
        std::FILE* f = std::fopen((root + "park.dv").c_str(), "wb");
        if (!f) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        db = DV_Open("park");
        park = db ? DV_FindByName(db, "park", dvw::kModel) : nullptr;
        if (!park) return;

        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ParkBench";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "ParkBench", "park", WS_POPUP, 0, 0, 640, 400, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        const TagWord system_tags[] = {DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END};
        const TagWord device_tags[] = {DXTAG_CREATION_FLAGS, CF_HARDWARE | CF_FULL_SCREEN, DVTAG_WINDOW,
                                       TAG_Ptr(window), DVTAG_SIZE, 640, 400, DVTAG_DEPTH, 16, TAG_END};
        if (IK3d_SystemCreate(&system, system_tags) || IK3d_DeviceCreate(&device, system, 0, device_tags) ||
            IK3d_ViewCreateWhole(&view, device, nullptr) || IK3d_DisplayListCreate(&list, system, nullptr))
            return;
        IK3d_ViewSetPerspective(view, dvw::kParkNear, dvw::kParkFar, dvw::kParkFieldOfView);
        IK3d_SceneAdd(system, park);
        ok = device->width == 640 && device->height == 400 && device->context->surfaces.z;
    }

    ~ParkEnvironment() {
        if (park && system) IK3d_SceneRemove(system, park);
        if (list) IK3d_DisplayListDelete(list);
        if (view) IK3d_ViewDelete(view);
        if (device) IK3d_DeviceDelete(device);
        if (system) IK3d_SystemRelease(system);
        if (window) DestroyWindow(window);
        if (db) DV_Close(db);
        DV_ShutDown();
        DL_ShutDown();
        IO_ShutDown();
        MEM_ShutDown();
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }

    void SavePicture(const char* name) {
        IDirectDrawSurface* back = device->context->surfaces.back;
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        if (back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return;
        picture::SavePpm(name, static_cast<uint8_t*>(d.lpSurface), 640, 400, d.lPitch,
                         d.ddpfPixelFormat.dwGBitMask == 0x07E0);
        back->Unlock(d.lpSurface);
    }
};

void BM_ParkFrame(benchmark::State& state) {
    ParkEnvironment env;
    if (!env.ok) {
        state.SkipWithError("the park could not be set up");
        return;
    }
    float heading = 45.0f;
    double walk = 0, flush = 0, clear = 0, present = 0;
    uint32_t polygons = 0;
    for (auto _ : state) {
        const Matrix4 camera = dvw::ParkCamera(heading);
        heading += 0.2f;
        IK3d_ViewSetCameraMatrix(env.view, &camera);
        IK3d_DeviceBegin(env.device);
        IK3d_ViewBegin(env.view);
        const auto t0 = Clock::now();
        IK3d_ViewClear();
        const auto t1 = Clock::now();
        IK3d_DisplayListBegin(env.list);
        IK3d_DisplayListAddNode(env.park);
        IK3d_DisplayListEnd();
        polygons = dx_polygon_count;
        const auto t2 = Clock::now();
        IK3d_ViewDrawDisplayList(env.list);
        const auto t3 = Clock::now();
        IK3d_ViewEnd();
        IK3d_DeviceEnd();
        const auto t4 = Clock::now();
        IK3d_DevicePresent(env.device);
        present += Seconds(Clock::now() - t4);
        clear += Seconds(t1 - t0);
        walk += Seconds(t2 - t1);
        flush += Seconds(t3 - t2);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["walk_ms"] = 1000 * walk / frames;
    state.counters["flush_ms"] = 1000 * flush / frames;
    state.counters["clear_ms"] = 1000 * clear / frames;
    state.counters["present_ms"] = 1000 * present / frames;
    state.counters["triangles"] = polygons;
    env.SavePicture("park_bench.ppm");
}
BENCHMARK(BM_ParkFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
