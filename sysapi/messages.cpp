// SDL start-up, the message queue and the SDL events a Windows program sees
// as messages.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "sysapi/input_internal.h"
#include "sysapi/keymap.h"
#include "sysapi/sysapi_test.h"
#include "sysapi/window_private.h"

namespace {

// Turns SDL events into window messages and hands them out through the peek, get, translate and
// dispatch calls. PumpSdlEvents runs on the thread that initialised SDL: keyboard and mouse input
// goes through PostToQueue into one shared queue, while focus, minimise and close events are sent
// to the window at once. PeekMessageA pumps first, searches the queue under g_queue_lock, then
// runs the keyboard hooks with the lock released. Other threads may post and read but do not pump.
// The inject functions push synthetic SDL events, so tests take the same path as real input.
bool g_sdl_tried = false;
bool g_sdl_events = false;
// Video can fail while events succeed; EnsureVideo still reports success then, and the queue keeps
// working without a display.
bool g_sdl_video = false;
// Set at exit and never cleared, so a late EnsureVideo cannot start SDL again after SDL_Quit.
bool g_sdl_gone = false;
SDL_threadID g_main_thread = 0;

// Guards the queue, the pending quit and the cursor. It is not recursive, so release it before
// calling PostToQueue, NoteMouse or anything that may run a window procedure.
std::mutex g_queue_lock;
std::deque<MSG> g_queue;
// The quit is a flag, not a queue entry, so it can be held back until no queued message matches. A
// second PostQuitMessage just replaces the code.
bool g_quit_pending = false;
int g_quit_code = 0;

POINT g_cursor{0, 0};  // under g_queue_lock: posting threads read it for MSG.pt
uint32_t g_buttons = 0;  // MK_ button bits from the mouse events

DWORD Now() { return g_sdl_events ? SDL_GetTicks() : 0; }

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool InRange(UINT msg, UINT first, UINT last) {
    return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

WPARAM MouseKeys() {
    const BYTE* ks = sysapi::KeyboardState();
    WPARAM wp = g_buttons;
    if (ks[VK_SHIFT] & 0x80) wp |= MK_SHIFT;
    if (ks[VK_CONTROL] & 0x80) wp |= MK_CONTROL;
    return wp;
}

// Takes client coordinates and stores screen coordinates. If the conversion fails, the last known
// cursor stays.
void NoteMouse(HWND wnd, int x, int y) {
    POINT p{x, y};
    if (!ClientToScreen(wnd, &p)) return;
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_cursor = p;
}

void TranslateKey(const SDL_KeyboardEvent& e) {
    const bool down = e.type == SDL_KEYDOWN;
    const uint16_t mod = e.keysym.mod;
    // Done before the lookup, so even a key without a virtual code keeps the Num Lock state
    // current.
    sysapi::NoteNumLock(mod & KMOD_NUM);
    const sysapi::KeyInfo key = sysapi::KeyFromScancode(e.keysym.scancode, mod & KMOD_NUM);
    if (!key.vk) return;
    // The modifier bits may already lack Alt when Alt itself is released, so the key is checked
    // too. F10 counts as a system key without Alt, but the alt argument passed on stays false for
    // it.
    const bool alt = (mod & KMOD_ALT) || key.vk == VK_MENU;
    const bool sys = alt || key.vk == VK_F10;
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Focus wins over the window SDL names, and the active window is the last resort. If all are
    // null, the message is still queued, and DispatchMessageA ignores it.
    HWND target = GetFocus();
    if (!target) target = sysapi::WindowFromSdlId(e.windowID);
    if (!target) target = GetActiveWindow();
    sysapi::PostToQueue(target, msg, key.vk, sysapi::KeyMessageParam(key, down, e.repeat != 0, alt), false);
}

void TranslateButton(const SDL_MouseButtonEvent& e) {
    HWND wnd = sysapi::WindowFromSdlId(e.windowID);
    if (!wnd) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT msg;
    uint32_t bit;
    switch (e.button) {
        case SDL_BUTTON_LEFT: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; bit = MK_LBUTTON; break;
        case SDL_BUTTON_RIGHT: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; bit = MK_RBUTTON; break;
        case SDL_BUTTON_MIDDLE: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; bit = MK_MBUTTON; break;
        default: return;
    }
    // Updated before MouseKeys reads it, so a press includes its own button and a release does
    // not. With right held, left down carries MK_LBUTTON | MK_RBUTTON (3) and left up carries
    // MK_RBUTTON (2).
    g_buttons = down ? (g_buttons | bit) : (g_buttons & ~bit);
    NoteMouse(wnd, e.x, e.y);
    sysapi::PostToQueue(wnd, msg, MouseKeys(), MAKELPARAM(e.x, e.y), false);
}

void TranslateMotion(const SDL_MouseMotionEvent& e) {
    HWND wnd = sysapi::WindowFromSdlId(e.windowID);
    if (!wnd) return;
    // A motion event holds the full button state, so rebuilding the bits also corrects any press
    // or release that was missed.
    g_buttons = 0;
    if (e.state & SDL_BUTTON_LMASK) g_buttons |= MK_LBUTTON;
    if (e.state & SDL_BUTTON_RMASK) g_buttons |= MK_RBUTTON;
    if (e.state & SDL_BUTTON_MMASK) g_buttons |= MK_MBUTTON;
    NoteMouse(wnd, e.x, e.y);
    // The window is asked what lies under the pointer, at its screen point, before the move arrives.
    POINT at{e.x, e.y};
    ClientToScreen(wnd, &at);
    SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    sysapi::PostToQueue(wnd, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(e.x, e.y), false);
}

bool g_app_active = false;

// WM_ACTIVATE is sent for each focus change, but WM_ACTIVATEAPP goes to all top-level windows only
// when g_app_active flips.
void Activate(HWND wnd, bool on) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    // The high word of wParam tells that the window is minimised: WA_ACTIVE then becomes 0x10001.
    const WPARAM minimized = w && w->minimized ? 1u << 16 : 0;
    sysapi::NotifyObservers(wnd, on ? sysapi::WindowEvent::Activate : sysapi::WindowEvent::Deactivate);
    if (on) {
        // Active window and focus are set before any message goes out, so handlers that query them
        // see the new state.
        SetActiveWindow(wnd);
        SetFocus(wnd);
        if (!g_app_active) {
            g_app_active = true;
            for (HWND t : sysapi::TopLevelWindows()) SendMessageA(t, WM_ACTIVATEAPP, TRUE, 0);
        }
        SendMessageA(wnd, WM_ACTIVATE, WA_ACTIVE | minimized, 0);
    } else {
        SendMessageA(wnd, WM_ACTIVATE, WA_INACTIVE | minimized, 0);
        if (g_app_active) {
            g_app_active = false;
            sysapi::ReleaseHeldKeys();  // their key-ups go elsewhere
            for (HWND t : sysapi::TopLevelWindows()) SendMessageA(t, WM_ACTIVATEAPP, FALSE, 0);
        }
    }
}

void Minimize(HWND wnd, bool on) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    // A repeated report of the same state stops here, so observers and WM_SIZE run once per
    // change.
    if (!w || w->minimized == on) return;
    w->minimized = on;
    if (on) {
        w->style |= WS_MINIMIZE;
        sysapi::NotifyObservers(wnd, sysapi::WindowEvent::Minimize);
        SendMessageA(wnd, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        w->style &= ~WS_MINIMIZE;
        sysapi::NotifyObservers(wnd, sysapi::WindowEvent::Restore);
        int cw, ch;
        sysapi::ClientSize(w, &cw, &ch);
        // The size is packed with the width in the low word: 640x480 gives 0x01E00280.
        SendMessageA(wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
    HWND wnd = sysapi::WindowFromSdlId(e.windowID);
    if (!wnd) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Activate(wnd, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Activate(wnd, false); break;
        case SDL_WINDOWEVENT_MINIMIZED: Minimize(wnd, true); break;
        case SDL_WINDOWEVENT_RESTORED: Minimize(wnd, false); break;
        case SDL_WINDOWEVENT_MOVED: sysapi::NoteClientMoved(wnd, e.data1, e.data2); break;
        // Sent rather than queued; the window procedure decides what closing means, and nothing is
        // destroyed here.
        case SDL_WINDOWEVENT_CLOSE: SendMessageA(wnd, WM_CLOSE, 0, 0); break;
        default: break;
    }
}

void TranslateEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(e.key); break;
        case SDL_MOUSEMOTION: TranslateMotion(e.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
        default: break;  // the close box arrives as a window event; SDL_QUIT adds nothing
    }
}

void StopSdl() {
    if (!g_sdl_events && !g_sdl_video) return;
    // Objects made through SDL must go before SDL_Quit shuts down the subsystems they depend on.
    sysapi::ReleaseSdlObjects();
    SDL_Quit();
    g_sdl_events = g_sdl_video = false;
}

}  // namespace

namespace sysapi {

bool EnsureVideo() {
    // SDL is tried once per process. A failure is remembered, and later calls return the same
    // answer without retrying.
    if (!g_sdl_tried && !g_sdl_gone) {
        g_sdl_tried = true;
        // Ctrl+C keeps its usual meaning; the close box is what asks the program to end.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        g_sdl_events = SDL_Init(SDL_INIT_EVENTS) == 0;
        if (g_sdl_events) {
            g_main_thread = SDL_ThreadID();
            g_sdl_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            std::atexit(AtExitVideo);
        }
    }
    return g_sdl_events;
}

bool RealVideoDriver() {
    if (!g_sdl_video) return false;
    const char* name = SDL_GetCurrentVideoDriver();
    return name && std::strcmp(name, "dummy") != 0;
}

void AtExitVideo() {
    g_sdl_gone = true;
    StopSdl();
}

bool OnEventThread() { return g_sdl_events && SDL_ThreadID() == g_main_thread; }

void PumpSdlEvents() {
    // SDL wants its events pumped on the thread that set up video; a call from another thread
    // returns without effect.
    if (!EnsureVideo() || !OnEventThread()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateEvent(e);
}

void PostToQueue(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, bool front) {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    // Time and cursor are taken when the message is posted, not when it is read.
    MSG m{wnd, msg, wp, lp, Now(), g_cursor};
    if (front)
        g_queue.push_front(m);
    else
        g_queue.push_back(m);
}

void PostPlacedMouse(HWND wnd, int x, int y) {
    NoteMouse(wnd, x, y);
    PostToQueue(wnd, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(x, y), false);
}

void PurgeQueue(HWND wnd) {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    std::erase_if(g_queue, [wnd](const MSG& m) { return m.hwnd == wnd; });
}

}  // namespace sysapi

BOOL PeekMessageA(MSG* msg, HWND wnd, UINT first, UINT last, UINT remove) {
    // Must run before the lock is taken, because translating an event posts to the queue and locks
    // it.
    sysapi::PumpSdlEvents();
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(g_queue_lock);
        for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
            // A null window matches all messages, while a given window also skips those queued
            // with a null handle.
            if ((wnd && it->hwnd != wnd) || !InRange(it->message, first, last)) continue;
            *msg = *it;
            // Erasing invalidates the iterator, so the loop has to end right after it.
            if (remove & PM_REMOVE) g_queue.erase(it);
            found = true;
            break;
        }
        // The quit message comes once nothing else is waiting.
        if (!found && g_quit_pending && InRange(WM_QUIT, first, last)) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0, Now(), g_cursor};
            // A peek without PM_REMOVE leaves the quit pending. The window filter does not hold it
            // back, and the hooks below are skipped.
            if (remove & PM_REMOVE) g_quit_pending = false;
            return TRUE;
        }
    }
    // Runs with the lock released, so a hook can post messages. Hooks also see plain peeks, but
    // the key state below advances only on removal, so peeking twice at one key counts it once.
    if (found) sysapi::RunKeyboardHooks(msg->message, msg->wParam, msg->lParam, remove & PM_REMOVE);
    if (found && (remove & PM_REMOVE)) sysapi::NoteKeyMessage(msg->message, msg->wParam, msg->lParam);
    return found ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND wnd, UINT first, UINT last) {
    while (!PeekMessageA(msg, wnd, first, last, PM_REMOVE)) {
        // A null event leaves the SDL event queued for the next pump. A post from another thread
        // does not end this wait, so it may be noticed up to 10 ms late.
        if (sysapi::OnEventThread())
            SDL_WaitEventTimeout(nullptr, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const int c = sysapi::CharForKey(static_cast<UINT>(msg->wParam), sysapi::KeyboardState());
    if (c) {
        const UINT char_msg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        // Goes to the front so the character precedes keys already waiting: with B's key-down
        // queued, A's character is still read first.
        sysapi::PostToQueue(msg->hwnd, char_msg, static_cast<WPARAM>(c), msg->lParam, true);
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    return msg && msg->hwnd ? SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int code) {
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_quit_pending = true;
    g_quit_code = code;
}

BOOL PostMessageA(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Window records belong to the main thread; other threads post unchecked.
    if (wnd && sysapi::OnEventThread() && !IsWindow(wnd)) return FALSE;
    sysapi::PostToQueue(wnd, msg, wp, lp, false);
    return TRUE;
}

namespace sysapi_test {

// InjectKey copies its mods straight into the SDL event, which works only while these values are
// equal.
static_assert(kModShift == KMOD_LSHIFT && kModCtrl == KMOD_LCTRL && kModAlt == KMOD_LALT &&
              kModNumLock == KMOD_NUM && kModCapsLock == KMOD_CAPS);

bool InjectKey(int scancode, bool down, unsigned mods, bool repeat) {
    if (!sysapi::EnsureVideo()) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // Without a focus window, the id given here decides less than TranslateKey's fallback to the
    // active window.
    e.key.windowID = sysapi::SdlIdOfWindow(GetFocus());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    e.key.keysym.mod = static_cast<uint16_t>(mods);
    return SDL_PushEvent(&e) == 1;
}

bool InjectMouseMove(HWND wnd, int x, int y, unsigned buttons) {
    const uint32_t id = sysapi::SdlIdOfWindow(wnd);
    if (!id) return false;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    // List every button that is held: TranslateMotion replaces the whole state, so one left out
    // counts as released.
    if (buttons & MK_LBUTTON) e.motion.state |= SDL_BUTTON_LMASK;
    if (buttons & MK_RBUTTON) e.motion.state |= SDL_BUTTON_RMASK;
    if (buttons & MK_MBUTTON) e.motion.state |= SDL_BUTTON_MMASK;
    return SDL_PushEvent(&e) == 1;
}

bool InjectMouseButton(HWND wnd, MouseButton button, bool down, int x, int y) {
    const uint32_t id = sysapi::SdlIdOfWindow(wnd);
    if (!id) return false;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = button == MouseButton::Left ? SDL_BUTTON_LEFT
                      : button == MouseButton::Right ? SDL_BUTTON_RIGHT
                                                     : SDL_BUTTON_MIDDLE;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e) == 1;
}

bool InjectWindowEvent(HWND wnd, WinEvent event) {
    const uint32_t id = sysapi::SdlIdOfWindow(wnd);
    if (!id) return false;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    switch (event) {
        case WinEvent::Minimize: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
        case WinEvent::Restore: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
        case WinEvent::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
        case WinEvent::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
        case WinEvent::Close: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
    }
    return SDL_PushEvent(&e) == 1;
}

void ResetMessages() {
    // Pending SDL events are first turned into messages so the clear below drops them too;
    // otherwise they would surface in the next test. It locks the queue itself, hence the order.
    sysapi::PumpSdlEvents();
    std::lock_guard<std::mutex> lock(g_queue_lock);
    g_queue.clear();
    g_quit_pending = false;
    std::memset(sysapi::KeyboardState(), 0, 256);
    g_buttons = 0;
}

}  // namespace sysapi_test
