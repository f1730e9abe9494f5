// Thread keyboard hooks and the keyboard state table.
#include <algorithm>
#include <cstring>
#include <vector>

#include "sysapi/input_internal.h"
#include "sysapi/keymap.h"
#include "sysapi/win_kernel.h"

// Keeps the keyboard hooks installed by threads and passes key messages along them. A new hook
// goes to the front; RunKeyboardHooks calls only the current thread's newest one, and an older
// hook runs only if the newer one calls CallNextHookEx. GetKeyboardState separately copies out the
// key table.
struct SysHook {
    HOOKPROC proc;
    DWORD thread;
};

namespace {

std::vector<HHOOK> g_hooks;  // newest first

bool IsKeyMessage(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

// The first hook of this thread at or after position i.
HHOOK FirstFrom(size_t i) {
    const DWORD self = GetCurrentThreadId();
    for (; i < g_hooks.size(); ++i)
        if (g_hooks[i]->thread == self) return g_hooks[i];
    return nullptr;
}

}  // namespace

HHOOK SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE, DWORD thread_id) {
    // A thread can hook only its own keyboard messages; other hook kinds and other threads are
    // refused.
    if (id != WH_KEYBOARD || !proc || thread_id != GetCurrentThreadId()) return nullptr;
    HHOOK h = new SysHook{proc, thread_id};
    g_hooks.insert(g_hooks.begin(), h);
    return h;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
    auto it = std::find(g_hooks.begin(), g_hooks.end(), hook);
    if (it == g_hooks.end()) return 0;
    // The + 1 steps past the calling hook, which would otherwise be found again and call itself
    // without end.
    HHOOK next = FirstFrom(static_cast<size_t>(it - g_hooks.begin()) + 1);
    return next ? next->proc(code, wp, lp) : 0;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto it = std::find(g_hooks.begin(), g_hooks.end(), hook);
    if (it == g_hooks.end()) return FALSE;
    g_hooks.erase(it);
    delete hook;
    return TRUE;
}

BOOL GetKeyboardState(BYTE* state) {
    if (!state) return FALSE;
    // The caller's buffer must hold 256 bytes, one for each virtual key code.
    std::memcpy(state, sysapi::KeyboardState(), 256);
    return TRUE;
}

namespace sysapi {

void RunKeyboardHooks(UINT msg, WPARAM wp, LPARAM lp, bool removed) {
    if (!IsKeyMessage(msg)) return;
    // HC_NOREMOVE tells the hook that the message stays queued, so it may see the same key again.
    if (HHOOK first = FirstFrom(0)) first->proc(removed ? HC_ACTION : HC_NOREMOVE, wp, lp);
}

}  // namespace sysapi
