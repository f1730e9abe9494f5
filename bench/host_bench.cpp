// The host's per-frame work: a message walking the handler chain, and the
// pump taking posted messages through TranslateMessage and the window procedure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/host.h"

// WinMain is not run here, but the host's object file names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

uint32_t Pass(MsgHandler*, HostMessage*) { return 0; }

HWND SetUpHost() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const TagWord none[] = {TAG_END};
    HOST_SetUpWindows(none);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HOST_WindowProc;
    wc.lpszClassName = "BenchWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0x300, "BenchWindow", "bench", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                           nullptr, nullptr);
}

// range(0) handlers for other messages, as input drivers register them, then one for all.
void BM_DispatchThroughChain(benchmark::State& state) {
    SetUpHost();
    std::vector<MsgHandler> handlers(static_cast<size_t>(state.range(0)) + 1);
    for (size_t i = 0; i < handlers.size(); ++i) {
        HOST_InitMsgHandler(&handlers[i]);
        handlers[i].callback = Pass;
        handlers[i].message = WM_KEYDOWN;
        handlers[i].base_priority = static_cast<uint32_t>(i);
        HOST_AddMsgHandler(&handlers[i]);
    }
    handlers.back().flags = MSGH_ALL;
    HostMessage msg{nullptr, WM_MOUSEMOVE, 0, 0};
    for (auto _ : state) benchmark::DoNotOptimize(HOST_DispatchMsg(&msg));
    HOST_ShutDownWindows();
}
BENCHMARK(BM_DispatchThroughChain)->Arg(4)->Arg(16)->Arg(64);

void BM_PumpPostedMessages(benchmark::State& state) {
    HWND wnd = SetUpHost();
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) PostMessageA(wnd, WM_KEYDOWN, 'A', 0x1E0001);
        HOST_PumpMessages();  // each key-down adds its WM_CHAR
    }
    state.SetItemsProcessed(state.iterations() * batch);
    DestroyWindow(wnd);
    HOST_ShutDownWindows();
}
BENCHMARK(BM_PumpPostedMessages)->Arg(1)->Arg(64);

}  // namespace
