// The per-loop input work: INP_Update over the keyboards, the mouse and a
// stick, and a pad update over a keyboard map.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/platform/host.h"
#include "engine/platform/inpdrv.h"
#include "engine/platform/pads.h"
#include "sysapi/sysapi_input_test.h"

uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

void StartInput() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
    MEM_SetUp(mem);
    const TagWord none[] = {TAG_END};
    HOST_SetUpWindows(none);
}

void StopInput() {
    INP_ShutDown();
    HOST_ShutDownWindows();
    MEM_ShutDown();
}

// Every unit open; the state keyboard and range(0) sticks are polled.
void BM_InputUpdate(benchmark::State& state) {
    StartInput();
    for (int i = 0; i < state.range(0); ++i) sysapi_test::AttachJoystick("Bench stick", 6, 12, 1);
    INP_SetUp(nullptr);
    INP_OpenAllDevices();
    for (auto _ : state) INP_Update();
    StopInput();
    sysapi_test::DetachAllJoysticks();
}
BENCHMARK(BM_InputUpdate)->Arg(0)->Arg(1)->Arg(4);

// The game's keyboard pad: a 32-entry map over 256 channels.
void BM_PadUpdateKeyboardMap(benchmark::State& state) {
    StartInput();
    INP_SetUp(nullptr);
    InpDevice* kb = INP_GetDevice(INP_ID_HOOK_KEYBOARD, 0);
    Pad* pad = GPAD_New();
    pad->sources = GPAD_NewSourceList();
    PadSource* s = GPAD_NewSource(PortPadClass, &kb->ports[0], pad);
    s->map = GPAD_NewMap(32);
    for (uint32_t b = 0; b < 32; ++b) s->map[b] = {0, (b * 37) & 255, b};
    GPAD_AddSource(pad->sources, s);
    uint32_t k = 0;
    for (auto _ : state) {
        kb->ports[0].values[k++ & 255] ^= 1;
        benchmark::DoNotOptimize(GPAD_Update(pad));
    }
    GPAD_FreeSourceMaps(pad->sources);
    GPAD_FreeSourceList(pad->sources);
    GPAD_Free(pad);
    StopInput();
}
BENCHMARK(BM_PadUpdateKeyboardMap);

}  // namespace
