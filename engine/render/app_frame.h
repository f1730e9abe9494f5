// The application frame: up to eight frame windows each with a view of the
// device, a buffer set that saves the rendered back buffer and Z-buffer once
// and restores them instead of clearing, a frames-per-second counter drawn
// with GDI into a small surface, and APP_Frame, which draws one frame of every
// enabled window through callbacks.
#pragma once
#include <cstdint>

#include "engine/platform/clock.h"
#include "engine/render/image_buffer.h"
#include "engine/render/object.h"
#include "engine/render/view.h"
#include "sysapi/gdi.h"

constexpr uint32_t APP_MAX_FRAME_WINDOWS = 8;
constexpr uint32_t APP_FPS_FRAMES_PER_UPDATE = 25;
constexpr int APP_FPS_TEXT_SIZE = 64;
constexpr const char* APP_FPS_WIDEST_TEXT = "000.00 fps (0000.00 mspf avg.)";

// AppBufferSet flags
constexpr uint32_t ABS_CAPTURE = 0x1;  // copy into the saves at the end of this frame
constexpr uint32_t ABS_RESTORE = 0x2;  // copy the saves back at the start of each frame
constexpr uint32_t ABS_STARTED = 0x4;
constexpr uint32_t ABS_MADE = 0x8;

struct AppGfx;
struct AppFrameWindow;
struct AppFrameArgs;

using AppFrameFn = void (*)(AppFrameArgs* args);
using AppWindowCreatedFn = void (*)(AppGfx* gfx, AppFrameWindow* window, void* context);
using AppWindowDestroyFn = void (*)(AppFrameWindow* window);

struct AppFpsCounter {
    uint32_t state;  // 0 off, 1 on
    uint32_t frames_per_update;
    uint32_t frames_since_update;
    uint32_t frames_since_start;
    uint32_t start_time;  // milliseconds
    float fps;
    double ticks;  // accumulated frame ticks
    double mspf;
    HFONT font;
    SIZE text;  // of the text last rendered
    DxSurfaceHolder surface;
    SIZE surface_size;
};

struct AppFrameWindow {
    uint32_t made;
    uint32_t enabled;  // only enabled windows are drawn
    uint32_t index;
    K3dView* view;
    uintptr_t user[2];
    AppWindowDestroyFn destroy;
    AppFpsCounter fps;
    DxViewHandles handles;
    HWND window;
};

struct AppFrameArgs {
    uintptr_t user;
    AppFrameFn pre_view;
    AppFrameFn draw;
    AppFrameFn post_view;
    AppGfx* gfx;
    AppFrameWindow* window;  // one window, or null for all; holds the window being drawn
};

struct AppBufferSet {
    uint32_t flags;
    DxImageBuffer* front;
    DxImageBuffer* back;
    DxImageBuffer* z;
    DxImageBuffer* back_save;
    DxImageBuffer* z_save;
    uint32_t back_save_present;
    uint32_t z_save_present;
};

// Frame windows
int APP_FrameWindowsCreate(AppGfx* gfx, uint32_t creation_flags, AppWindowCreatedFn created, void* context);
int APP_FrameWindowsDestroy(AppGfx* gfx);
HWND APP_NewWindow();
int APP_FrameWindowInit(AppGfx* gfx, AppFrameWindow* window, HWND hwnd);
int APP_FrameWindowClear(AppFrameWindow* window);

// Buffer set
int APP_BufferSetCreate(K3dDevice* device, AppBufferSet* set, uint32_t min_texture_memory, uint32_t back_save,
                        uint32_t z_save, uint32_t back_save_system, uint32_t z_save_system);
int APP_BufferSetDestroy(AppBufferSet* set);
int APP_BufferSetCapture(AppBufferSet* set);
int APP_BufferSetStopRestore(AppBufferSet* set);
void APP_BufferSetRestore(AppBufferSet* set);
void APP_BufferSetCaptureNow(AppBufferSet* set);
int APP_BufferSetShouldClear(const AppBufferSet* set);

// Frame and counter
int APP_Frame(const AppFrameArgs* args);
int APP_FpsInit(AppFrameWindow* window);
void APP_FpsRelease(AppFrameWindow* window);
void APP_FpsReset(AppFrameWindow* window);
int APP_FpsRender(AppFrameWindow* window);
void APP_FpsUpdate(AppFrameWindow* window, const Stopwatch* stopwatch);
void APP_FpsDraw(AppFrameWindow* window);
// The counter's text: "%d.%02d fps (%d.%02d mspf avg.)" of the truncated hundredths.
void APP_FpsFormat(char out[APP_FPS_TEXT_SIZE], float fps, double mspf);
