// padview: opens every input device, feeds one pad from each and prints the
// pad words whenever they change, for checking a real controller. Runs until
// the window is closed, or for N passes with --frames N.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/host.h"
#include "engine/platform/inpdrv.h"
#include "engine/platform/pads.h"
#include "engine/platform/tasks.h"
#include "sysapi/win_kernel.h"

namespace {

constexpr DWORD kFrameMs = 16;
constexpr int kMaxPads = 20;

struct View {
    InpDevice* device;
    Pad* pad;
    uint32_t shown;  // the held word last printed
    // Raw stick values of the last pass, which Show compares against; they start at 0.
    uint32_t axes[6];
};

View g_views[kMaxPads];
int g_view_count = 0;
MsgHandler g_handler;
bool g_closed = false;

// The keyboard keys the game binds, by pad bit.
const struct {
    uint32_t key, bit;
} kKeys[] = {{VK_CONTROL, 0}, {VK_NUMPAD0 + 7, 2}, {VK_NUMPAD0 + 1, 3}, {VK_NUMPAD0 + 9, 4}, {VK_NUMPAD0 + 3, 5},
             {VK_RETURN, 9},  {VK_MENU, 15},      {VK_ESCAPE, 16},    {'Q', 19},          {VK_F1, 20},
             {VK_SHIFT, 21},  {VK_RIGHT, 25},     {VK_UP, 26},        {VK_LEFT, 27},      {VK_DOWN, 28}};

uint32_t OnMessage(MsgHandler*, HostMessage* msg) {
    if (msg->message == WM_DESTROY && msg->window == HOST_GetWindow()) g_closed = true;
    return 0;
}

long FramesWanted(int argc, char** argv) {
    // The bound leaves room for a value, so a last `--frames` without one is passed over. That and
    // a value that is no number both give 0, which the main loop takes as no limit.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) return std::strtol(argv[i + 1], nullptr, 10);
    return 0;
}

void AddSource(Pad* pad, InpPort* port, uint32_t count, PadMapEntry entry(uint32_t)) {
    PadSource* s = GPAD_NewSource(PortPadClass, port, pad);
    if (!s) return;
    s->map = GPAD_NewMap(count);
    if (s->map)
        for (uint32_t i = 0; i < count; ++i) s->map[i] = entry(i);
    // From here the source and its map are reached through the pad's list, which is how AppMain
    // frees them.
    GPAD_AddSource(pad->sources, s);
}

PadMapEntry ButtonEntry(uint32_t i) { return {0, i, i}; }
// The channel is the virtual-key code itself, so the channel numbered VK_UP drives bit 26.
PadMapEntry KeyEntry(uint32_t i) { return {0, kKeys[i].key, kKeys[i].bit}; }
// Right, up, left, down of a stick on bits 25 to 28.
PadMapEntry StickEntry(uint32_t i) {
    // Channels 0 to 3 are up, down, left and right. For i = 2 the entry ties channel 2, left, to
    // bit 27, the bit VK_LEFT has in kKeys.
    const uint32_t channels[] = {3, 0, 2, 1};
    return {0, channels[i], 25 + i};
}

void Watch(InpDevice* d) {
    // A null device is passed over, so AppMain can hand on each lookup without a test of its own.
    if (!d || g_view_count == kMaxPads) return;
    Pad* pad = GPAD_New();
    if (!pad) return;
    pad->sources = GPAD_NewSourceList();
    pad->change_mask = 0xFFFFFFFFu;
    std::printf("%d: %s\n", g_view_count, INP_DeviceName(d));
    InpPortIterator it;
    for (InpPort* p = INP_FirstPort(d, &it, -1); p; p = INP_NextPort(&it)) {
        std::printf("   %-12s %u channels\n", INP_PortTypeName(p), p->channel_count);
        if (p->type == INP_PORT_BUTTONS && p->channel_count == 256)
            AddSource(pad, p, sizeof kKeys / sizeof kKeys[0], KeyEntry);
        else if (p->type == INP_PORT_BUTTONS)
            AddSource(pad, p, p->channel_count < 25 ? p->channel_count : 25, ButtonEntry);
        else if (p->type == INP_PORT_STICK_XYZ)
            AddSource(pad, p, 4, StickEntry);
    }
    g_views[g_view_count++] = View{d, pad, 0, {}};
}

void Show(View& v) {
    const EngineResult r = GPAD_Update(v.pad);
    InpPortIterator it;
    InpPort* stick = INP_FirstPort(v.device, &it, INP_PORT_STICK_XYZ);
    bool moved = false;
    for (uint32_t i = 0; stick && i < stick->channel_count && i < 6; ++i) {
        // The loop does not stop at the first difference, since each axis must also be copied for
        // the next pass.
        moved |= stick->values[i] != v.axes[i];
        v.axes[i] = stick->values[i];
    }
    // The hat is not part of this test: it is printed along with a change of a pad bit or the
    // stick.
    if (!v.pad->changed && !moved) return;
    std::printf("%d: held %08x pressed %08x changed %08x previous %08x at %u ms%s", static_cast<int>(&v - g_views),
                v.pad->current, v.pad->pressed, v.pad->changed, v.pad->previous, v.pad->change_time,
                r ? " (not delivering)" : "");
    if (stick) {
        std::printf("  stick");
        for (uint32_t i = 0; i < stick->channel_count && i < 6; ++i) std::printf(" %u", v.axes[i]);
    }
    InpPort* pov = INP_FirstPort(v.device, &it, INP_PORT_POV);
    if (pov) std::printf("  pov %u", pov->values[0]);
    std::printf("\n");
}

}  // namespace

uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams* params) {
    wc->lpszClassName = "padview";
    wc->lpszMenuName = "Pad viewer";  // the title
    params->width = 400;
    params->height = 200;
    return 0;
}

int AppMain(int argc, char** argv) {
    const long frames = FramesWanted(argc, argv);
    const TagWord memory[] = {0x1000201, 0x100000, TAG_END};
    const TagWord none[] = {TAG_END};
    // Memory comes first, then the host, then input; the first non-zero result stops the chain.
    // The shut-down at the end runs the other way round.
    if (MEM_SetUp(memory) || HOST_SetUp(none) || INP_SetUp(none)) {
        std::fprintf(stderr, "padview: set-up failed\n");
        return 1;
    }
    HOST_InitMsgHandler(&g_handler);
    g_handler.flags = MSGH_ALL;
    g_handler.callback = OnMessage;
    HOST_AddMsgHandler(&g_handler);

    std::printf("padview: %u units opened\n", INP_OpenAllDevices());
    Watch(INP_GetDevice(INP_ID_HOOK_KEYBOARD, 0));
    for (uint32_t u = 0; u < INP_MAX_UNITS; ++u) Watch(INP_GetDevice(INP_ID_GAMEPAD, u));
    std::fflush(stdout);

    long pass = 0;
    while (!g_closed && (frames <= 0 || pass < frames)) {
        INP_Update();
        TSK_Run();
        for (int i = 0; i < g_view_count; ++i) Show(g_views[i]);
        // Flushed on each pass so that lines show at once even when the output goes to a pipe or
        // file.
        std::fflush(stdout);
        // The wait sets the pace: with --frames 100 the sleeps add up to about 1.6 seconds.
        Sleep(kFrameMs);
        ++pass;
    }

    for (int i = 0; i < g_view_count; ++i) {
        // The maps hang on the sources and the list on the pad, so they are freed from the inside
        // out.
        GPAD_FreeSourceMaps(g_views[i].pad->sources);
        GPAD_FreeSourceList(g_views[i].pad->sources);
        GPAD_Free(g_views[i].pad);
    }
    // Unhooked while the host is still up.
    HOST_RemoveMsgHandler(&g_handler);
    INP_ShutDown();
    HOST_ShutDown();
    MEM_ShutDown();
    return 0;
}

void AppExitHook() {}
