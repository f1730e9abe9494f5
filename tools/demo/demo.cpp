// qmdemo: the engine's demonstration. It opens the program window through
// WinMain, sets up memory and the host, and pumps messages until the window is
// closed, or for N passes with --frames N (or QM_DEMO_FRAMES=N).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/host.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "sysapi/win_kernel.h"

namespace {

// Slept after the work of each pass, so the loop makes at most about 62 passes a second (1000 /
// 16).
constexpr DWORD kFrameMs = 16;

MsgHandler g_handler;
// Set by OnMessage and read by the loop in AppMain, which ends on it.
bool g_closed = false;

// The window is compared so that the destruction of another window does not end the demo.
uint32_t OnMessage(MsgHandler*, HostMessage* msg) {
    if (msg->message == WM_DESTROY && msg->window == HOST_GetWindow()) g_closed = true;
    return 0;
}

// 0: run until the window is closed.
long FramesWanted(int argc, char** argv) {
    // The environment gives the default and the command line overrides it; with several --frames
    // the last one counts.
    const char* text = std::getenv("QM_DEMO_FRAMES");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) text = argv[i + 1];
    if (!text) return 0;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    // Text without a leading number, zero and negative counts all become 0, which means no limit;
    // "12x" counts as 12.
    return end != text && n > 0 ? n : 0;
}

}  // namespace

uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams* params) {
    wc->lpszClassName = "Quillmark 97 demo";
    wc->lpszMenuName = "Quillmark 97 engine demonstration";  // the title
    wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    params->style = WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX;
    params->x = 0;
    params->y = 0;
    params->width = 652;
    params->height = 433;
    return 0;
}

// Memory is set up before the host, and the two are shut down in the reverse order. A nonzero
// result from either set-up call is a failure, and a failed host set-up still has to release the
// memory.
int AppMain(int argc, char** argv) {
    const long frames = FramesWanted(argc, argv);
    const TagWord memory[] = {0x1000600, 3000, 0x1000201, 0x600000, TAG_END};
    if (MEM_SetUp(memory)) {
        MessageBoxA(HOST_GetWindow(), "MEM_SetUp failed on init", "qmdemo", MB_OK);
        return 1;
    }
    const TagWord none[] = {TAG_END};
    if (HOST_SetUp(none)) {
        MessageBoxA(HOST_GetWindow(), "HOST_SetUp failed", "qmdemo", MB_OK);
        MEM_ShutDown();
        return 1;
    }
    // The fields are filled in after the initialisation and before the handler is added. The
    // handler has static storage, so it outlives its registration.
    HOST_InitMsgHandler(&g_handler);
    g_handler.flags = MSGH_ALL;
    g_handler.callback = OnMessage;
    HOST_AddMsgHandler(&g_handler);

    long pass = 0;
    // With a limit of 3 the passes are 0, 1 and 2, and the count printed is 3.
    while (!g_closed && (frames == 0 || pass < frames)) {
        HOST_PumpMessages();
        TSK_Run();
        Sleep(kFrameMs);
        ++pass;
    }
    std::printf("qmdemo: %ld passes, %s\n", pass, g_closed ? "window closed" : "done");

    HOST_RemoveMsgHandler(&g_handler);
    HOST_ShutDown();
    MEM_ShutDown();
    return 0;
}

void AppExitHook() {}
