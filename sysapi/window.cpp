// Windows, classes and the window calls, on SDL windows.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "sysapi/sysapi_test.h"
#include "sysapi/window_private.h"

namespace {

constexpr uint32_t kWindowMagic = 0x574E4457;  // "WDNW"
constexpr int kSizingFrame = 4;
constexpr int kThinBorder = 1;
constexpr int kClientEdge = 2;
constexpr int kCaption = 21;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

struct WindowClass {
    std::string name;
    std::string menu_name;
    WNDCLASSA wc;
};

std::vector<WindowClass> g_classes;
// Every record ever made: handles of destroyed windows stay distinct.
std::vector<std::unique_ptr<SysWindow>> g_windows;
std::vector<sysapi::WindowObserver> g_observers;
HWND g_focus = nullptr;
HWND g_active = nullptr;
int g_cursor_count = 0;
int g_desktop_w = 1024;
int g_desktop_h = 768;
bool g_mouse_present = true;
POINT g_placed{0, 0};

// Stand-ins for stock objects, icons and cursors: only their addresses matter.
char g_stock[20];
char g_icons[6];
char g_cursors[8];

bool IsIntResource(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }
uintptr_t ResourceId(LPCSTR name) { return reinterpret_cast<uintptr_t>(name); }

int FindClass(LPCSTR name) {
    if (!name) return -1;
    if (IsIntResource(name)) {
        uintptr_t atom = ResourceId(name);
        return atom >= 1 && atom <= g_classes.size() ? static_cast<int>(atom - 1) : -1;
    }
    for (size_t i = 0; i < g_classes.size(); ++i)
        if (g_classes[i].name == name) return static_cast<int>(i);
    return -1;
}

bool TopLevel(const SysWindow* w) { return !w->parent && !(w->style & WS_CHILD); }

void ClientOrigin(const SysWindow* w, int* x, int* y) {
    int side, caption;
    sysapi::FrameInsets(w->style, w->ex_style, &side, &caption);
    *x = w->x + side;
    *y = w->y + side + caption;
}

void ApplyCursor() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(g_cursor_count < 0 ? SDL_DISABLE : SDL_ENABLE);
}

// Paints the client area with the class's background: a stock brush, else black.
void EraseBackground(SysWindow* w) {
    if (!w->renderer) return;
    static const uint8_t kStockGrey[] = {255, 192, 128, 64, 0};  // WHITE_BRUSH .. BLACK_BRUSH
    uint8_t grey = 0;
    const auto* brush = reinterpret_cast<const char*>(g_classes[static_cast<size_t>(w->class_index)].wc.hbrBackground);
    if (brush >= g_stock && brush < g_stock + sizeof kStockGrey) grey = kStockGrey[brush - g_stock];
    if (brush == g_stock + NULL_BRUSH) return;
    SDL_SetRenderDrawColor(w->renderer, grey, grey, grey, 255);
    SDL_RenderClear(w->renderer);
    SDL_RenderPresent(w->renderer);
}

void ReleaseSdl(SysWindow* w) {
    if (w->texture) SDL_DestroyTexture(w->texture);
    if (w->renderer) SDL_DestroyRenderer(w->renderer);
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    w->texture = nullptr;
    w->renderer = nullptr;
    w->sdl = nullptr;
    w->tex_width = w->tex_height = 0;
}

// A visible top-level window gets an SDL window the size of its client area.
void MakeSdlWindow(SysWindow* w) {
    if (w->sdl || !TopLevel(w) || !sysapi::EnsureVideo() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    int cx, cy, cw, ch;
    ClientOrigin(w, &cx, &cy);
    sysapi::ClientSize(w, &cw, &ch);
    w->sdl = SDL_CreateWindow(w->title, cx, cy, std::max(cw, 1), std::max(ch, 1), SDL_WINDOW_SHOWN);
    if (!w->sdl) return;
    w->renderer = SDL_CreateRenderer(w->sdl, -1, 0);
    if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_SOFTWARE);
    EraseBackground(w);
    ApplyCursor();
}

void SyncSdlGeometry(SysWindow* w) {
    if (!w->sdl) return;
    int cx, cy, cw, ch;
    ClientOrigin(w, &cx, &cy);
    sysapi::ClientSize(w, &cw, &ch);
    SDL_SetWindowPosition(w->sdl, cx, cy);
    SDL_SetWindowSize(w->sdl, std::max(cw, 1), std::max(ch, 1));
}

void SetVisible(SysWindow* w, bool show) {
    w->visible = show;
    if (show) {
        w->style |= WS_VISIBLE;
        if (w->sdl)
            SDL_ShowWindow(w->sdl);
        else
            MakeSdlWindow(w);
    } else {
        w->style &= ~WS_VISIBLE;
        if (w->sdl) SDL_HideWindow(w->sdl);
    }
}

// Drops a window without messages (a failed creation or the end of DestroyWindow).
void Retire(SysWindow* w) {
    ReleaseSdl(w);
    w->alive = false;
    w->shown.clear();
    HWND h = w;
    if (g_focus == h) g_focus = nullptr;
    if (g_active == h) g_active = nullptr;
    sysapi::PurgeQueue(h);
}

}  // namespace

namespace sysapi {

void FrameInsets(DWORD style, DWORD ex_style, int* side, int* caption) {
    int s = 0;
    if (style & WS_THICKFRAME)
        s = kSizingFrame;
    else if (style & (WS_BORDER | WS_DLGFRAME))
        s = kThinBorder;
    if (ex_style & WS_EX_CLIENTEDGE) s += kClientEdge;
    *side = s;
    *caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
}

void ClientSize(const SysWindow* w, int* width, int* height) {
    int side, caption;
    FrameInsets(w->style, w->ex_style, &side, &caption);
    *width = std::max(0, w->width - 2 * side);
    *height = std::max(0, w->height - 2 * side - caption);
}

SysWindow* FindWindowRecord(HWND wnd) {
    if (!wnd) return nullptr;
    for (auto& w : g_windows)
        if (w.get() == wnd) return w->alive && w->magic == kWindowMagic ? w.get() : nullptr;
    return nullptr;
}

bool ClientRectOnScreen(HWND wnd, RECT* out) {
    SysWindow* w = FindWindowRecord(wnd);
    if (!w || !out) return false;
    int x, y, cw, ch;
    ClientOrigin(w, &x, &y);
    ClientSize(w, &cw, &ch);
    *out = {x, y, x + cw, y + ch};
    return true;
}

void DesktopSize(int* width, int* height) {
    *width = g_desktop_w;
    *height = g_desktop_h;
}

void AddWindowObserver(WindowObserver fn) {
    if (fn && std::find(g_observers.begin(), g_observers.end(), fn) == g_observers.end())
        g_observers.push_back(fn);
}

void RemoveWindowObserver(WindowObserver fn) {
    g_observers.erase(std::remove(g_observers.begin(), g_observers.end(), fn), g_observers.end());
}

void NotifyObservers(HWND wnd, WindowEvent event) {
    std::vector<WindowObserver> copy = g_observers;  // an observer may remove itself
    for (WindowObserver fn : copy) fn(wnd, event);
}

HWND WindowFromSdlId(uint32_t id) {
    if (!id) return nullptr;
    for (auto& w : g_windows)
        if (w->alive && w->sdl && SDL_GetWindowID(w->sdl) == id) return w.get();
    return nullptr;
}

uint32_t SdlIdOfWindow(HWND wnd) {
    SysWindow* w = FindWindowRecord(wnd);
    return w && w->sdl ? SDL_GetWindowID(w->sdl) : 0;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    for (auto& w : g_windows)
        if (w->alive && TopLevel(w.get())) out.push_back(w.get());
    return out;
}

void NoteClientMoved(HWND wnd, int client_x, int client_y) {
    SysWindow* w = FindWindowRecord(wnd);
    if (!w) return;
    int side, caption;
    FrameInsets(w->style, w->ex_style, &side, &caption);
    w->x = client_x - side;
    w->y = client_y - side - caption;
}

void ReleaseSdlObjects() {
    for (auto& w : g_windows) ReleaseSdl(w.get());
}

bool PresentPixels(HWND wnd, const void* pixels, int width, int height, int pitch_bytes, bool rgb565) {
    SysWindow* w = FindWindowRecord(wnd);
    if (!w || !pixels || width <= 0 || height <= 0 || pitch_bytes < width * 2) return false;
    w->shown.resize(static_cast<size_t>(width) * height);
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y)
        std::memcpy(&w->shown[static_cast<size_t>(y) * width], src + static_cast<size_t>(y) * pitch_bytes,
                    static_cast<size_t>(width) * 2);
    w->shown_width = width;
    w->shown_height = height;
    w->shown_565 = rgb565;
    if (!w->renderer) return true;
    if (!w->texture || w->tex_width != width || w->tex_height != height || w->tex_565 != rgb565) {
        if (w->texture) SDL_DestroyTexture(w->texture);
        w->texture = SDL_CreateTexture(w->renderer, rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
        w->tex_width = w->texture ? width : 0;
        w->tex_height = w->texture ? height : 0;
        w->tex_565 = rgb565;
        if (!w->texture) return false;
    }
    SDL_UpdateTexture(w->texture, nullptr, pixels, pitch_bytes);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
    SDL_RenderPresent(w->renderer);
    return true;
}

bool ReadPresentedPixels(HWND wnd, std::vector<uint16_t>* pixels, int* width, int* height, bool* rgb565) {
    SysWindow* w = FindWindowRecord(wnd);
    if (!w || w->shown.empty()) return false;
    if (pixels) *pixels = w->shown;
    if (width) *width = w->shown_width;
    if (height) *height = w->shown_height;
    if (rgb565) *rgb565 = w->shown_565;
    return true;
}

}  // namespace sysapi

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IsIntResource(wc->lpszClassName) ||
        !*wc->lpszClassName || FindClass(wc->lpszClassName) >= 0)
        return 0;
    WindowClass c;
    c.name = wc->lpszClassName;
    if (wc->lpszMenuName && !IsIntResource(wc->lpszMenuName)) c.menu_name = wc->lpszMenuName;
    c.wc = *wc;
    c.wc.lpszClassName = nullptr;  // the copies above own the texts
    c.wc.lpszMenuName = nullptr;
    g_classes.push_back(std::move(c));
    return static_cast<ATOM>(g_classes.size());
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    const int ci = FindClass(class_name);
    if (ci < 0) return nullptr;
    if (parent && !sysapi::FindWindowRecord(parent)) return nullptr;
    sysapi::EnsureVideo();

    auto rec = std::make_unique<SysWindow>();
    SysWindow* w = rec.get();
    w->magic = kWindowMagic;
    w->alive = true;
    w->style = style & ~WS_VISIBLE;  // shown after WM_CREATE
    w->ex_style = ex_style;
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    w->x = x;
    w->y = y;
    w->width = std::max(width, 0);
    w->height = std::max(height, 0);
    w->proc = g_classes[static_cast<size_t>(ci)].wc.lpfnWndProc;
    w->instance = instance;
    w->parent = parent;
    w->menu = menu;
    w->class_index = ci;
    std::snprintf(w->title, sizeof w->title, "%s", title ? title : "");
    g_windows.push_back(std::move(rec));

    CREATESTRUCTA cs{param,   instance, menu,  parent, w->height, w->width, w->y,
                     w->x,    static_cast<LONG>(style), title, class_name, ex_style};
    const LPARAM lp = reinterpret_cast<LPARAM>(&cs);
    if (!SendMessageA(w, WM_NCCREATE, 0, lp)) {
        Retire(w);
        return nullptr;
    }
    if (SendMessageA(w, WM_CREATE, 0, lp) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    if (style & WS_VISIBLE) SetVisible(w, true);
    return w;
}

BOOL ShowWindow(HWND wnd, int cmd) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w) return FALSE;
    const BOOL was_visible = w->visible;
    switch (cmd) {
        case SW_HIDE:
            SetVisible(w, false);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SetVisible(w, true);
            if (w->sdl) SDL_MinimizeWindow(w->sdl);
            break;
        case SW_RESTORE:
            SetVisible(w, true);
            if (w->sdl && w->minimized) SDL_RestoreWindow(w->sdl);
            g_active = wnd;
            break;
        case SW_SHOWNOACTIVATE:
            SetVisible(w, true);
            break;
        default:
            SetVisible(w, true);
            g_active = wnd;
            break;
    }
    return was_visible;
}

BOOL UpdateWindow(HWND wnd) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w) return FALSE;
    if (w->shown.empty()) EraseBackground(w);
    return TRUE;
}

HWND SetFocus(HWND wnd) {
    if (wnd && !sysapi::FindWindowRecord(wnd)) return nullptr;
    HWND prev = sysapi::FindWindowRecord(g_focus) ? g_focus : nullptr;
    g_focus = wnd;
    return prev;
}

HWND GetFocus() { return sysapi::FindWindowRecord(g_focus) ? g_focus : nullptr; }

HWND SetActiveWindow(HWND wnd) {
    if (!sysapi::FindWindowRecord(wnd)) return nullptr;
    HWND prev = GetActiveWindow();
    g_active = wnd;
    return prev;
}

HWND GetActiveWindow() { return sysapi::FindWindowRecord(g_active) ? g_active : nullptr; }

BOOL DestroyWindow(HWND wnd) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    SendMessageA(wnd, WM_DESTROY, 0, 0);
    SendMessageA(wnd, WM_NCDESTROY, 0, 0);
    Retire(w);
    return TRUE;
}

BOOL IsWindow(HWND wnd) { return sysapi::FindWindowRecord(wnd) ? TRUE : FALSE; }

LRESULT DefWindowProcA(HWND wnd, UINT msg, WPARAM, LPARAM lp) {
    switch (msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(wnd);
            return 0;
        case WM_NCHITTEST: {
            RECT r;
            if (!sysapi::ClientRectOnScreen(wnd, &r)) return HTNOWHERE;
            const int x = static_cast<SHORT>(LOWORD(lp));
            const int y = static_cast<SHORT>(HIWORD(lp));
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? HTCLIENT : HTNOWHERE;
        }
        default:
            return 0;
    }
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD ex_style) {
    if (!rect) return FALSE;
    int side, caption;
    sysapi::FrameInsets(style, ex_style, &side, &caption);
    rect->left -= side;
    rect->top -= side + caption;
    rect->right += side;
    rect->bottom += side;
    return TRUE;
}

BOOL GetClientRect(HWND wnd, RECT* rect) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w || !rect) return FALSE;
    int cw, ch;
    sysapi::ClientSize(w, &cw, &ch);
    *rect = {0, 0, cw, ch};
    return TRUE;
}

BOOL GetWindowRect(HWND wnd, RECT* rect) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w || !rect) return FALSE;
    *rect = {w->x, w->y, w->x + w->width, w->y + w->height};
    return TRUE;
}

BOOL ClientToScreen(HWND wnd, POINT* point) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w || !point) return FALSE;
    int x, y;
    ClientOrigin(w, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL SetWindowPos(HWND wnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOMOVE)) {
        w->x = x;
        w->y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        w->width = std::max(cx, 0);
        w->height = std::max(cy, 0);
    }
    SyncSdlGeometry(w);
    if (flags & SWP_SHOWWINDOW) SetVisible(w, true);
    if (flags & SWP_HIDEWINDOW) SetVisible(w, false);
    if (!(flags & SWP_NOACTIVATE) && w->visible) g_active = wnd;
    return TRUE;
}

HMENU GetMenu(HWND) { return nullptr; }

LONG_PTR GetWindowLongA(HWND wnd, int index) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w) return 0;
    switch (index) {
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
        case GWL_USERDATA: return w->user_data;
        default: return 0;
    }
}

LONG_PTR SetWindowLongA(HWND wnd, int index, LONG_PTR value) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    if (!w) return 0;
    const LONG_PTR old = GetWindowLongA(wnd, index);
    switch (index) {
        case GWL_WNDPROC:
            if (value) w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_STYLE:
            // WS_VISIBLE follows ShowWindow, not the style word.
            w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
            break;
        case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); break;
        case GWL_USERDATA: w->user_data = value; break;
        default: return 0;
    }
    return old;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    return proc ? proc(wnd, msg, wp, lp) : 0;
}

LRESULT SendMessageA(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    SysWindow* w = sysapi::FindWindowRecord(wnd);
    return w && w->proc ? w->proc(wnd, msg, wp, lp) : 0;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return g_desktop_w;
        case SM_CYSCREEN: return g_desktop_h;
        case SM_MOUSEPRESENT: return g_mouse_present ? 1 : 0;
        default: return 0;
    }
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    // Programs carry no resources; only the system icons exist.
    if (instance || !IsIntResource(name)) return nullptr;
    uintptr_t id = ResourceId(name);
    return id >= 32512 && id < 32512 + sizeof g_icons ? reinterpret_cast<HICON>(&g_icons[id - 32512]) : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || !IsIntResource(name)) return nullptr;
    uintptr_t id = ResourceId(name);
    return id >= 32512 && id < 32512 + sizeof g_cursors ? reinterpret_cast<HCURSOR>(&g_cursors[id - 32512])
                                                         : nullptr;
}

HGDIOBJ GetStockObject(int object) {
    return object >= 0 && object < static_cast<int>(sizeof g_stock) ? reinterpret_cast<HGDIOBJ>(&g_stock[object])
                                                                     : nullptr;
}

int ShowCursor(BOOL show) {
    g_cursor_count += show ? 1 : -1;
    ApplyCursor();
    return g_cursor_count;
}

BOOL SetCursorPos(int x, int y) {
    g_placed = {x, y};
    for (HWND h : sysapi::TopLevelWindows()) {
        SysWindow* w = sysapi::FindWindowRecord(h);
        RECT r;
        if (!w->sdl || !w->visible || !sysapi::ClientRectOnScreen(h, &r)) continue;
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        // Mouse events carry SDL window coordinates as client coordinates,
        // so the client point is where the pointer goes in the SDL window.
        // The move is posted here: not every video driver reports a warp.
        if (sysapi::RealVideoDriver()) SDL_WarpMouseInWindow(w->sdl, x - r.left, y - r.top);
        sysapi::PostPlacedMouse(h, x - r.left, y - r.top);
        break;
    }
    return TRUE;
}

namespace sysapi_test {

POINT PlacedCursor() { return g_placed; }

void SetMousePresent(bool present) { g_mouse_present = present; }
void SetDesktopSize(int width, int height) {
    g_desktop_w = width;
    g_desktop_h = height;
}
int CursorShowCount() { return g_cursor_count; }
bool CursorHidden() { return g_cursor_count < 0; }

void DestroyAllWindows() {
    // By index: a window procedure may make windows while others go.
    for (size_t i = 0; i < g_windows.size(); ++i)
        if (g_windows[i]->alive) DestroyWindow(g_windows[i].get());
    g_focus = g_active = nullptr;
}

}  // namespace sysapi_test
