// Per-loop costs of the game's foundation: decoding one 4,096-byte block of
// streamed sound, and the controller poll with a keyboard, a mouse and four
// pads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/host.h"
#include "engine/platform/inpdrv.h"
#include "engine/platform/tasks.h"
#include "foundation/fadfile.h"
#include "foundation/fatal.h"
#include "foundation/pc_input.h"
#include "foundation/stream.h"
#include "sysapi/sysapi_input_test.h"
#include "sysapi/win_window.h"

// The host names these three hooks, so they must exist for the program to link; neither benchmark
// calls them itself.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

void BM_DecodeBlock(benchmark::State& state) {
    const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
    MEM_SetUp(mem);
    AudioStream s;
    s.data = STM_New();
    STM_AddBuffer(s.data, STM_NewBuffer(65536, 0, 0));
    // Both cursors belong to one stream: the loop feeds chunks in at the write end and
    // decode_block is handed the same stream to take them out.
    s.writer = STM_OpenCursor(s.data, STM_WRITE_END);
    s.reader = STM_OpenCursor(s.data, STM_READ_END);
    AudSample* buffer = AUD_NewBuffer(STREAM_BLOCK, 0);
    std::vector<uint8_t> chunk(FAD_HEADER_BYTES + FAD_MAX_DATA);
    FAD_WriteHeader(chunk.data(), {static_cast<uint16_t>(FAD_MAX_DATA), -300, 30});
    // Fills the data after the header with a repeatable pattern. As 73 is odd, all 256 byte values
    // appear before it repeats.
    for (size_t i = FAD_HEADER_BYTES; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 73);
    for (auto _ : state) {
        // Each pass supplies one chunk for the one block it decodes, so the measured time includes
        // this copy.
        STM_TransferMem(s.writer, chunk.data(), static_cast<uint32_t>(chunk.size()));
        benchmark::DoNotOptimize(decode_block(&s, buffer));
    }
    // Counts decoded output, not the smaller packed chunk.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * STREAM_BLOCK);
    AUD_FreeBuffer(buffer);
    STM_Free(s.data);
    MEM_ShutDown();
}
BENCHMARK(BM_DecodeBlock);

void BM_PollControllers(benchmark::State& state) {
    // The final 0 keeps a driver already chosen in the environment; otherwise SDL's dummy one
    // needs no display. It must be set before any window work.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
    MEM_SetUp(mem);
    TSK_SetUp();
    const TagWord none[] = {TAG_END};
    HOST_SetUpWindows(none);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HOST_WindowProc;
    wc.lpszClassName = "PollBench";
    // The class has to be registered before CreateWindowExA can find it by name.
    RegisterClassA(&wc);
    main_window = CreateWindowExA(0, "PollBench", "poll", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 652, 433, nullptr,
                                  nullptr, nullptr, nullptr);
    // Four pads with two to eight buttons, attached before the input set-up so that they are
    // already present when it runs.
    for (int buttons : {2, 4, 6, 8}) sysapi_test::AttachJoystick("Pad", 2, buttons, 1);
    INP_SetUp(nullptr);
    init_controller();
    mouse_init();
    uint8_t one = 2, two = 4;  // a four-button pad and the keyboard
    assign_controller(&one, 1);
    assign_controller(&two, 2);
    for (auto _ : state) {
        poll_controllers();
        benchmark::DoNotOptimize(player_one_pad->current);
    }
    input_shutdown();
    INP_ShutDown();
    sysapi_test::DetachAllJoysticks();
    HOST_ShutDownWindows();
    DestroyWindow(main_window);
    // This global outlives the call, and the function may run again, so it must not keep a
    // destroyed window's handle.
    main_window = nullptr;
    MEM_ShutDown();
}
BENCHMARK(BM_PollControllers);

}  // namespace
