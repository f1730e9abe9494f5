// Internal to sysapi: the window records behind HWND, for the other parts of
// the stand-in (DirectDraw presents into windows and watches their state).
#pragma once
#include <cstdint>
#include <vector>

#include "sysapi/win_window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// One window. Positions are desktop coordinates of the outer rectangle; the
// client rectangle follows from the style by the frame metrics.
struct SysWindow {
    uint32_t magic;
    bool alive;
    bool destroying;
    bool visible;
    bool minimized;
    DWORD style;
    DWORD ex_style;
    int x, y, width, height;
    WNDPROC proc;
    LONG_PTR user_data;
    HINSTANCE instance;
    HWND parent;
    HMENU menu;
    int class_index;
    char title[128];
    // The SDL side: present only while the window is a visible top-level window.
    SDL_Window* sdl;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    int tex_width, tex_height;
    bool tex_565;
    // The last image given to PresentPixels.
    std::vector<uint16_t> shown;
    int shown_width, shown_height;
    bool shown_565;
};

namespace sysapi {

// The record of a live window; null for null, destroyed or foreign handles.
SysWindow* FindWindowRecord(HWND wnd);

// The client rectangle in desktop coordinates (the desktop is 1024 x 768 by default).
bool ClientRectOnScreen(HWND wnd, RECT* out);
void DesktopSize(int* width, int* height);

// Called just before the window procedure gets the matching messages:
// Minimize/Restore before WM_SIZE, Activate/Deactivate before WM_ACTIVATEAPP/WM_ACTIVATE.
enum class WindowEvent { Minimize, Restore, Activate, Deactivate };
using WindowObserver = void (*)(HWND wnd, WindowEvent event);
void AddWindowObserver(WindowObserver fn);
void RemoveWindowObserver(WindowObserver fn);

// Shows a 16-bit image (x1r5g5b5, or 5-6-5 when rgb565) scaled to the client
// area. The last image is kept; ReadPresentedPixels copies it out (pitch = width).
bool PresentPixels(HWND wnd, const void* pixels, int width, int height, int pitch_bytes, bool rgb565);
bool ReadPresentedPixels(HWND wnd, std::vector<uint16_t>* pixels, int* width, int* height, bool* rgb565);

// SDL video and events, initialised on first use; false when SDL cannot start at all.
bool EnsureVideo();
// Whether a real (not the dummy) video driver is in use.
bool RealVideoDriver();
// SDL_Quit at process exit; registered with std::atexit when SDL starts.
void AtExitVideo();

}  // namespace sysapi
