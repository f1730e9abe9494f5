/*
 * Runs a windowed program from start to exit and routes its window messages through a chain of
 * handlers. WinMain fills the window class and creation parameters, lets the hooks change them,
 * creates the window, then hands control to AppMain. HOST_SetUpWindows must build the chain before
 * a handler can be added. HOST_PumpMessages takes messages off the queue, the system calls
 * HOST_WindowProc, and that offers the message to the chain before the default procedure. The pump
 * learns the handlers' answer through g_last_result, a global both share.
 */
#include "engine/platform/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/mono.h"
#include "engine/platform/tags.h"
#include "engine/platform/tasks.h"
#include "engine/platform/timers.h"

[[maybe_unused]] static const char kHostId[] = "$ID Host Module V1.0 $";

namespace {

constexpr TagWord kTagConsole = 1;
constexpr uint32_t kDefaultPriority = 128;

WNDCLASSA g_class;
HostWindowParams g_params;
HWND g_window = nullptr;
HINSTANCE g_instance = nullptr;
ListNode g_chain_head;
ListNode* g_chain = nullptr;
uint32_t g_last_result = 0;
MsgHandler g_destroy_handler;
MsgHandler g_idle_handler;
void* (*g_vector_alloc)(size_t) = std::malloc;

uint32_t PassOn(MsgHandler*, HostMessage*) { return 0; }

// Returns 0 even for WM_DESTROY, so later handlers and the default procedure still see it. Showing
// the cursor makes up for the hide in HOST_SetUpWindows.
uint32_t OnDestroy(MsgHandler*, HostMessage* msg) {
    if (msg->message == WM_DESTROY) {
        HOST_ShowCursor();
        PostQuitMessage(0);
    }
    return 0;
}

// Unlinks every handler, leaving each self-linked, and leaves the head empty.
void EmptyChain() {
    // g_chain is null until the first set-up, when the head has no valid links to walk yet.
    if (g_chain)
        while (!LST_IsEmpty(g_chain)) LST_Remove(g_chain->next);
    LST_InitList(&g_chain_head);
}

void AddHostHandler(MsgHandler* h, uint32_t lower_by, MsgCallback callback) {
    HOST_InitMsgHandler(h);
    h->callback = callback;
    h->flags = MSGH_ALL;
    // Counts down from the default of 128: 20 gives 108 and 40 gives 88.
    h->base_priority -= lower_by;
    HOST_AddMsgHandler(h);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// WinMain releases the vector with free, so a replacement must return null or memory that free
// accepts.
void HOST_SetVectorAllocator(void* (*alloc)(size_t)) { g_vector_alloc = alloc ? alloc : std::malloc; }

int WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show) {
    g_class = WNDCLASSA{};
    g_class.style = CS_HREDRAW | CS_VREDRAW;
    g_class.lpfnWndProc = HOST_WindowProc;
    g_class.hInstance = instance;
    g_class.hIcon = LoadIconA(instance, "AppIcon");
    g_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    g_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    g_class.lpszMenuName = "No name";
    g_class.lpszClassName = "No name";
    g_params = HostWindowParams{0x300,  nullptr, nullptr, 0x10CF0000u, CW_USEDEFAULT, 0, 320, 200,
                                nullptr, nullptr, instance, nullptr};
    g_instance = instance;

    if (HOST_DefaultWindowHook(instance, prev, cmdline, show, &g_class, &g_params) == 1) return 1;
    int result = 0;
    uint32_t hook = AppWindowHook(instance, prev, cmdline, show, &g_class, &g_params);
    result = static_cast<int>(hook);
    // A hook value of 1 skips the window and AppMain and becomes the exit code. Any other value
    // survives only if window creation fails: 5 stays 5, while 0 turns into -1.
    if (hook != 1) {
        // The title travels in the class's menu-name field.
        g_params.class_name = g_class.lpszClassName;
        g_params.title = g_class.lpszMenuName;
        RegisterClassA(&g_class);
        const HostWindowParams& p = g_params;
        g_window = CreateWindowExA(p.ex_style, p.class_name, p.title, p.style, p.x, p.y, p.width,
                                   p.height, p.parent, p.menu, p.instance, p.create_param);
        if (!g_window) {
            // No window is a failure, whatever the hook said.
            if (result == 0) result = -1;
        } else {
            ShowWindow(g_window, show);
            UpdateWindow(g_window);
            SetFocus(g_window);
            int argc = 0;
            char** argv = HOST_SplitCommandLine(&argc, cmdline);
            if (argv) {
                result = AppMain(argc, argv);
                std::free(argv);
            } else {
                result = -1;
            }
        }
    }
    // Runs while the window still exists, and also when none was created.
    AppExitHook();
    if (g_window) {
        DestroyWindow(g_window);
        g_window = nullptr;
    }
    return result;
}

uint32_t HOST_DefaultWindowHook(HINSTANCE instance, HINSTANCE, LPSTR, int, WNDCLASSA* wc,
                                HostWindowParams*) {
    // Gives a class whose named icon failed to load a second try, with a numbered resource of the
    // same instance.
    if (!wc->hIcon) wc->hIcon = LoadIconA(instance, MAKEINTRESOURCEA(32512));
    if (!wc->hCursor) wc->hCursor = LoadCursorA(nullptr, IDC_ARROW);
    return 0;
}

// Splits in place: blanks become NULs and the entries point into cmdline, which must be writable
// and outlive the vector. Quote marks have no special meaning. "-a  b" gives argc 3: the empty
// text, "-a", "b", then null.
char** HOST_SplitCommandLine(int* argc, char* cmdline) {
    static char program_name[1];  // entry 0: an empty text
    *argc = 0;
    const size_t len = cmdline ? std::strlen(cmdline) : 0;  // no command line: no arguments
    size_t n = 0;
    for (size_t i = 0; i < len; ++i) {
        // Blanks before i are already NUL, so a NUL at i - 1 marks the start of a word and a run
        // of blanks counts none.
        if (IsBlank(cmdline[i]))
            cmdline[i] = '\0';
        else if (i == 0 || cmdline[i - 1] == '\0')
            ++n;
    }
    // n arguments after the empty entry 0, then a null entry.
    auto** argv = static_cast<char**>(g_vector_alloc((n + 2) * sizeof(char*)));
    if (!argv) return nullptr;
    argv[0] = program_name;
    size_t k = 1;
    for (size_t i = 0; i < len; ++i)
        if (cmdline[i] != '\0' && (i == 0 || cmdline[i - 1] == '\0')) argv[k++] = &cmdline[i];
    argv[k] = nullptr;
    *argc = static_cast<int>(n + 1);
    return argv;
}

EngineResult HOST_SetUp(const TagWord* tags) {
    if (EngineResult r = TSK_SetUp()) return r;
    // The caller's list is linked in, not copied, so it must stay valid during this call.
    const TagWord forward[] = {TAG_LINK, TAG_Ptr(tags), TAG_END};
    if (EngineResult r = HOST_SetUpWindows(forward)) return r;
    const TagWord none[] = {TAG_END};
    MONO_SetUpOnce(none);
    return TM_SetUp();
}

void HOST_ShutDown() {
    TM_ShutDown();
    MONO_ShutDownOnce();
    HOST_ShutDownWindows();
}

EngineResult HOST_SetUpWindows(const TagWord* tags) {
    bool console = false;
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it))
        if (TAG_Current(&it) == kTagConsole) console = true;

    // On a repeated set-up this unlinks handlers left from the last one before the head is used
    // again.
    EmptyChain();
    g_chain = &g_chain_head;
    AddHostHandler(&g_destroy_handler, 20, OnDestroy);
    AddHostHandler(&g_idle_handler, 40, PassOn);
    HOST_HideCursor();
    if (console) AllocConsole();
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE) {
        std::fflush(stdout);
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in && in != INVALID_HANDLE_VALUE) std::setvbuf(stdin, nullptr, _IONBF, 0);
    // FAILED lets S_FALSE through: COM was already initialised on this thread, and that call too
    // needs its CoUninitialize.
    if (FAILED(CoInitialize(nullptr))) return ENG_ERR_FAILED;
    return ENG_OK;
}

void HOST_ShutDownWindows() {
    CoUninitialize();
    // g_chain keeps pointing at the emptied head, so a later dispatch finds no handler and returns
    // 0.
    if (g_chain) EmptyChain();
}

HWND HOST_GetWindow() { return g_window; }
HINSTANCE HOST_GetInstance() { return g_instance; }
HostWindowParams* HOST_GetWindowParams() { return &g_params; }

// Call this before the first add or remove, as both unlink the node and need valid links.
void HOST_InitMsgHandler(MsgHandler* handler) {
    *handler = MsgHandler{};
    LST_InitNode(&handler->node);
    handler->callback = PassOn;
    handler->base_priority = kDefaultPriority;
}

EngineResult HOST_AddMsgHandler(MsgHandler* handler) {
    if (!handler) return ENG_ERR_NULL_ARG;
    if (!g_chain) return ENG_ERR_NOT_SET_UP;
    handler->node.pri = handler->base_priority;
    // Unlinking first lets a handler be added again to move it after its base_priority changed,
    // without being linked twice.
    LST_Remove(&handler->node);
    LST_InsertByPriority(g_chain, &handler->node);
    return ENG_OK;
}

void HOST_RemoveMsgHandler(MsgHandler* handler) {
    if (handler) LST_Remove(&handler->node);
}

LRESULT CALLBACK HOST_WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    HostMessage msg{window, message, wparam, lparam};
    g_last_result = HOST_DispatchMsg(&msg);
    // The system is told 1 for any nonzero answer; the exact value stays in g_last_result for the
    // pump.
    if (g_last_result) return 1;
    return DefWindowProcA(window, message, wparam, lparam);
}

uint32_t HOST_DispatchMsg(HostMessage* msg) {
    if (!g_chain) return 0;
    for (ListNode* n = g_chain->next; n != g_chain;) {
        ListNode* next = n->next;  // the callback may remove its own handler
        // The cast relies on node being the first member of MsgHandler.
        auto* h = reinterpret_cast<MsgHandler*>(n);
        if ((h->flags & MSGH_ALL) || h->message == msg->message) {
            if (uint32_t r = h->callback(h, msg)) return r;
            // The saved next may have been unlinked by the callback, so its node is read here and
            // must not have been freed. If both handlers are out, the walk has no place left and
            // ends.
            if (next != g_chain && !LST_IsLinked(next)) {
                // The callback removed the following handler: go on from its own place.
                if (!LST_IsLinked(n)) break;
                next = n->next;
            }
        }
        n = next;
    }
    return 0;
}

uint32_t HOST_PumpMessages() {
    g_last_result = 0;
    MSG msg;
    // Peeking first keeps GetMessageA from blocking on an empty queue. A handler answer of 2 ends
    // the loop early and leaves the rest queued.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // GetMessageA returns 0 for WM_QUIT, which ends the loop with the last handler answer as
        // the result.
        if (!GetMessageA(&msg, nullptr, 0, 0)) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (g_last_result == 2) break;
    }
    return g_last_result;
}

// ShowCursor keeps a display count, so each hide needs one matching show.
void HOST_HideCursor() { ShowCursor(FALSE); }
void HOST_ShowCursor() { ShowCursor(TRUE); }
