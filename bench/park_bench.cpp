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

#include "bench/support/scene_env.h"
#include "tests/support/picture.h"
#include "tools/dvwrite/park.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Puts a freshly built park database on disk, opens it through the engine and hangs the model in
// the scene. The constructor stops at the first step that fails, so members set by later steps
// keep their null defaults and the destructor can test them.
struct ParkEnvironment : SceneEnvironment {
    DvDatabase* db = nullptr;
    DvObject* park = nullptr;

    ParkEnvironment() {
        if (!files) return;
        dvw::Database desc(1);
        dvw::AddPark(desc);
        std::vector<uint8_t> bytes;
        std::string error;
        if (!desc.Build(bytes, error)) return;
        std::FILE* f = std::fopen((root + "park.dv").c_str(), "wb");
        if (!f) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Written bytes may sit in the stream's buffer until it is closed, so this has to come
        // before DV_Open reads the file.
        std::fclose(f);
        db = DV_Open("park");
        park = db ? DV_FindByName(db, "park", dvw::kModel) : nullptr;
        if (!park || !OpenDevice("ParkBench")) {
            ok = false;
            return;
        }
        IK3d_ViewSetPerspective(view, dvw::kParkNear, dvw::kParkFar, dvw::kParkFieldOfView);
        IK3d_SceneAdd(system, park);
    }

    ~ParkEnvironment() {
        // The park was found inside db, so it leaves the scene before db is closed. The base class
        // is destroyed after this body, which keeps system usable here.
        if (park && system) IK3d_SceneRemove(system, park);
        if (db) DV_Close(db);
    }

    void SavePicture(const char* name) {
        IDirectDrawSurface* back = device->context->surfaces.back;
        DDSURFACEDESC d{};
        // DirectDraw expects the structure's size to be filled in before the call.
        d.dwSize = sizeof d;
        if (back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return;
        // Rows are stepped by lPitch, which may exceed the 1280 bytes of 640 pixels. A green mask
        // of 0x07E0 means six green bits, so the flag tells 5-6-5 pixels from 5-5-5.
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
        // Starting at 45, the heading reaches 65 after 100 frames, so successive frames differ
        // slightly in what they draw.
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
        // Overwritten each frame, so the triangles counter reports the last frame and not a mean.
        polygons = dx_polygon_count;
        const auto t2 = Clock::now();
        IK3d_ViewDrawDisplayList(env.list);
        const auto t3 = Clock::now();
        IK3d_ViewEnd();
        IK3d_DeviceEnd();
        // The two End calls fall between t3 and t4, and the Begin calls come before t0. Neither is
        // in a counter, so the four counters add up to less than the frame time.
        const auto t4 = Clock::now();
        IK3d_DevicePresent(env.device);
        present += Seconds(Clock::now() - t4);
        clear += Seconds(t1 - t0);
        walk += Seconds(t2 - t1);
        flush += Seconds(t3 - t2);
    }
    const double frames = static_cast<double>(state.iterations());
    // Total seconds become milliseconds a frame: 0.5 s over 250 frames gives 2.
    state.counters["walk_ms"] = 1000 * walk / frames;
    state.counters["flush_ms"] = 1000 * flush / frames;
    state.counters["clear_ms"] = 1000 * clear / frames;
    state.counters["present_ms"] = 1000 * present / frames;
    state.counters["triangles"] = polygons;
    env.SavePicture("park_bench.ppm");
}
BENCHMARK(BM_ParkFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
