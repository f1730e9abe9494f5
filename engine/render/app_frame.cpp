/*
 * Windows, saved buffers and the rate counter all hang off one AppGfx, and APP_Frame ties them
 * together. Creating the windows gives each record a view, its DirectDraw handles and a counter,
 * and destroying them undoes this in an order that keeps the handles alive until the counter is
 * gone. The buffer set is steered by flags: a capture request is honoured at the end of a frame,
 * and later frames then start from the saved copies until restoring is stopped. Calls named IK3d_
 * report success with 0, while the APP_ functions here that report failure do so with 0.
 */
#include "engine/render/app_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/platform/host.h"
#include "engine/render/app_gfx.h"
#include "engine/render/dx_errors.h"

namespace {

constexpr int APP_FPS_FONT_HEIGHT = 24;
constexpr int APP_FPS_FONT_WEIGHT = 400;
constexpr DWORD APP_FPS_PITCH_AND_FAMILY = 2;
constexpr COLORREF APP_FPS_TEXT_COLOUR = 0xFFFF;  // yellow
constexpr TagWord APP_NO_TAGS[] = {TAG_END};

// A missing device or context counts as windowed.
bool FullScreen(const AppGfx* gfx) {
    return gfx->device && gfx->device->context && gfx->device->context->mode.full_screen;
}

}  // namespace

// Frame windows

HWND APP_NewWindow() {
    const HostWindowParams* p = HOST_GetWindowParams();
    if (!p) return nullptr;
    HWND w = CreateWindowExA(p->ex_style, p->class_name, p->title, p->style, p->x, p->y, p->width, p->height,
                             p->parent, p->menu, p->instance, p->create_param);
    if (!w) return nullptr;
    ShowWindow(w, SW_SHOWDEFAULT);
    UpdateWindow(w);
    return w;
}

// The handle is stored before anything can fail, so APP_FrameWindowsDestroy can still find and
// destroy the window when no view could be made for it.
int APP_FrameWindowInit(AppGfx* gfx, AppFrameWindow* w, HWND hwnd) {
    w->window = hwnd;
    if (!hwnd) return 0;
    const TagWord windowed[] = {VWTAG_WINDOW, reinterpret_cast<TagWord>(hwnd), TAG_END};
    if (IK3d_ViewCreateWhole(&w->view, gfx->device, FullScreen(gfx) ? APP_NO_TAGS : windowed) != 0) return 0;
    w->made = 1;
    return 1;
}

// Wipes the whole record except the window handle, which the caller still needs for DestroyWindow.
// The view pointer is taken out first because the wipe would lose it. A record without a view
// counts as success.
int APP_FrameWindowClear(AppFrameWindow* w) {
    K3dView* view = w->view;
    const HWND window = w->window;
    *w = {};
    w->window = window;
    return view && IK3d_ViewDelete(view) != 0 ? 0 : 1;
}

int APP_FrameWindowsCreate(AppGfx* gfx, uint32_t, AppWindowCreatedFn created, void* context) {
    // The count must fit both the fixed limit and the capacity of this record, since it indexes
    // gfx->windows directly.
    if (!gfx || gfx->window_count > APP_MAX_FRAME_WINDOWS || gfx->window_count > gfx->capacity) return 0;
    bool ok = true;
    for (uint32_t i = 0; i < gfx->window_count && ok; i++) {
        AppFrameWindow* w = &gfx->windows[i];
        // Window 0 borrows the host's window and the others get windows of their own. The destroy
        // relies on the same split by index.
        const HWND hwnd = i == 0 ? HOST_GetWindow() : APP_NewWindow();
        ok = APP_FrameWindowInit(gfx, w, hwnd) != 0;
        if (ok) {
            w->index = i;
            ok = DX_ViewGetHandles(&w->handles, w->view) == 0;
            if (ok) APP_FpsInit(w);  // a window without its counter is still a window
        }
        // The callback also runs for the window that failed, just before the loop ends, so it
        // can't assume that the view or the handles are there.
        if (created) created(gfx, w, context);
    }
    if (ok && gfx->window_count) {
        SetActiveWindow(HOST_GetWindow());
        // Only the first window is switched on here. APP_Frame passes over the others until
        // something sets their enabled field.
        gfx->windows[0].enabled = 1;
    }
    return ok ? 1 : 0;
}

int APP_FrameWindowsDestroy(AppGfx* gfx) {
    if (!gfx) return 1;
    int ok = 1;
    // Every record is taken down, whatever failed before it.
    for (uint32_t i = 0; i < APP_MAX_FRAME_WINDOWS; i++) {
        AppFrameWindow* w = &gfx->windows[i];
        // The window's own callback goes first, while its view, handles and counter still exist.
        // The counter follows, because releasing its surface needs handles.directdraw, which the
        // clear wipes.
        if (w->destroy) w->destroy(w);
        APP_FpsRelease(w);
        const HWND window = w->window;
        if (!APP_FrameWindowClear(w)) ok = 0;
        // The host's window at index 0 is left standing, as it was not made here.
        if (window && i != 0) DestroyWindow(window);
        *w = {};
    }
    return ok;
}

// Buffer set

namespace {

// A save in the likeness of `templ`: where DirectDraw puts it, unless that
// leaves a hardware device short of texture memory, else in system memory.
bool MakeSave(K3dDevice* device, DxImageBuffer* templ, DxImageBuffer** save, uint32_t system, uint32_t min_texture) {
    if (!system && DX_ImageBufferCreateOffscreen(save, templ, APP_NO_TAGS)) {
        K3dDeviceInfo info{};
        // Only a hardware device is held to the texture minimum. With a minimum of 4 MB and 3 MB
        // left after the save was made, the save is given up and the system-memory path below is
        // taken.
        if (IK3d_DeviceGetInfo(device, &info) == 0 && (info.flags & K3DI_HW_SW) && info.texture_free < min_texture)
            DX_ImageBufferDestroy(save);
    }
    bool ok = true;
    if (!*save) {
        const TagWord tags[] = {IBTAG_SYSTEM_MEMORY, TAG_END};
        ok = DX_ImageBufferCreateOffscreen(save, templ, tags) != 0;
    }
    // A failed page lock returns false but leaves *save set, so the buffer set still holds the
    // pointer and its destroy can take it down.
    if (*save && !DX_ImageBufferPageLock(*save)) ok = false;
    return ok && *save;
}

}  // namespace

// The set is overwritten without being destroyed, so a set in use must go through
// APP_BufferSetDestroy first. After a failure the caller still has to destroy it, because whatever
// was made stays in it.
int APP_BufferSetCreate(K3dDevice* device, AppBufferSet* set, uint32_t min_texture, uint32_t back_save,
                        uint32_t z_save, uint32_t back_save_system, uint32_t z_save_system) {
    if (!set) return 0;
    *set = {};
    set->flags = ABS_STARTED;
    bool ok = DX_ImageBufferFromDevice(&set->front, device, DX_IMAGE_FRONT) &&
              DX_ImageBufferFromDevice(&set->back, device, DX_IMAGE_BACK);
    if (ok) {
        if (back_save) {
            ok = MakeSave(device, set->back, &set->back_save, back_save_system, min_texture);
            set->back_save_present = set->back_save ? 1 : 0;
        }
        K3dDeviceInfo info{};
        // On a device without a Z-buffer a request for a Z save is passed over and the set still
        // succeeds. z_save_present then stays 0, which is how callers can tell.
        if (IK3d_DeviceGetInfo(device, &info) == 0 && (info.flags & K3DI_Z_BUFFER)) {
            if (!DX_ImageBufferFromDevice(&set->z, device, DX_IMAGE_Z)) {
                ok = false;
            } else if (z_save) {
                if (!MakeSave(device, set->z, &set->z_save, z_save_system, min_texture)) ok = false;
                set->z_save_present = set->z_save ? 1 : 0;
            }
        }
    }
    set->flags |= ABS_MADE;  // what was made is taken down by the destroy
    return ok ? 1 : 0;
}

int APP_BufferSetDestroy(AppBufferSet* set) {
    if (!set || !(set->flags & ABS_MADE)) return 1;
    // The saves were page-locked when made, so each is unlocked before it is destroyed.
    if (set->z_save) DX_ImageBufferPageUnlock(set->z_save);
    DX_ImageBufferDestroy(&set->z_save);
    DX_ImageBufferDestroy(&set->z);
    if (set->back_save) DX_ImageBufferPageUnlock(set->back_save);
    DX_ImageBufferDestroy(&set->back_save);
    DX_ImageBufferDestroy(&set->back);
    DX_ImageBufferDestroy(&set->front);
    *set = {};
    return 1;
}

int APP_BufferSetCapture(AppBufferSet* set) {
    if (!set) return 0;
    // This only records the request. The copy waits for APP_BufferSetCaptureNow, when a frame has
    // been fully drawn.
    set->flags |= ABS_CAPTURE;
    return 1;
}

int APP_BufferSetStopRestore(AppBufferSet* set) {
    if (!set) return 0;
    // The saves themselves are kept. The next frame clears its views again instead of starting
    // from the copies.
    set->flags &= ~ABS_RESTORE;
    return 1;
}

void APP_BufferSetRestore(AppBufferSet* set) {
    if (!set || !(set->flags & ABS_RESTORE)) return;
    if (set->back_save_present) DX_ImageBufferCopy(set->back, set->back_save);
    if (set->z_save_present) DX_ImageBufferCopy(set->z, set->z_save);
}

void APP_BufferSetCaptureNow(AppBufferSet* set) {
    if (!set || !(set->flags & ABS_CAPTURE)) return;
    if (set->back_save_present) DX_ImageBufferCopy(set->back_save, set->back);
    if (set->z_save_present) DX_ImageBufferCopy(set->z_save, set->z);
    // One request gives one capture, after which restoring takes over. A set with flags 0xD (made,
    // started, capture) leaves here with 0xE (made, started, restore).
    set->flags = (set->flags & ~ABS_CAPTURE) | ABS_RESTORE;
}

int APP_BufferSetShouldClear(const AppBufferSet* set) {
    // Clearing would wipe out what APP_BufferSetRestore has just copied in. A frame that is itself
    // to be captured is cleared all the same, so the new save does not build on the old one.
    if (set && (set->flags & ABS_RESTORE) && !(set->flags & ABS_CAPTURE)) return 0;
    return 1;
}

// Frame

int APP_Frame(const AppFrameArgs* in) {
    if (!in || !in->gfx) return 1;
    AppGfx* gfx = in->gfx;
    // An inactive device skips the whole frame, callbacks included, and the result is 1 as it is
    // on every other path.
    if (IK3d_DeviceCheckActive(gfx->device) != 0) return 1;
    APP_BufferSetRestore(&gfx->buffers);
    IK3d_DeviceBegin(gfx->device);
    // The callbacks get this copy, so the caller's arguments keep their window field. A change a
    // callback makes to it carries over to the windows drawn later in the same frame.
    AppFrameArgs args = *in;
    AppFrameWindow* only = in->window;
    const uint32_t count = only ? 1 : std::min(gfx->window_count, APP_MAX_FRAME_WINDOWS);
    Stopwatch watch;
    CLK_Init(CLK_MODE_SET, &watch);
    for (uint32_t i = 0; i < count; i++) {
        AppFrameWindow* w = only ? only : &gfx->windows[i];
        if (!w->enabled || !w->view) continue;
        args.window = w;
        CLK_Reset(&watch);
        // The timed span runs from pre_view to the drawing of the display list. The counter's own
        // drawing, the present and post_view fall outside it, so the milliseconds shown can be
        // less than 1000 / fps.
        CLK_Start(&watch);
        if (args.pre_view) args.pre_view(&args);
        IK3d_ViewBegin(w->view);
        if (APP_BufferSetShouldClear(&gfx->buffers)) IK3d_ViewClear();
        IK3d_DisplayListBegin(gfx->list);
        IK3d_DisplayListClear();
        if (args.draw) args.draw(&args);
        IK3d_DisplayListEnd();
        IK3d_ViewDrawDisplayList(gfx->list);
        CLK_Stop(&watch);
        APP_FpsUpdate(w, &watch);
        // Drawn after the display list so that the text lies on top of the scene, and before the
        // view is presented.
        APP_FpsDraw(w);
        IK3d_ViewEnd();
        IK3d_ViewPresent(w->view);
        if (args.post_view) args.post_view(&args);
    }
    IK3d_DeviceEnd();
    // The copy is taken before the device presents, while the back buffer still holds the finished
    // frame.
    APP_BufferSetCaptureNow(&gfx->buffers);
    IK3d_DevicePresent(gfx->device);
    return 1;
}

// Frame-rate counter

void APP_FpsFormat(char out[APP_FPS_TEXT_SIZE], float fps, double mspf) {
    // wsprintfA has no floating-point formats, so each value is cut to whole hundredths and split.
    // 59.947 becomes 5994 and prints as 59.94.
    const auto f = static_cast<int32_t>(fps * 100.0f);
    const auto m = static_cast<int32_t>(mspf * 100.0);
    wsprintfA(out, "%d.%02d fps (%d.%02d mspf avg.)", f / 100, f % 100, m / 100, m % 100);
}

// Clears only the counting state. The font and surface are left alone, so they must be released
// separately.
void APP_FpsReset(AppFrameWindow* w) {
    AppFpsCounter& c = w->fps;
    c.state = 0;
    c.frames_per_update = 0;
    c.frames_since_update = 0;
    c.frames_since_start = 0;
    c.fps = 0;
    c.ticks = 0;
    c.mspf = 0;
    c.start_time = timeGetTime();
}

void APP_FpsRelease(AppFrameWindow* w) {
    AppFpsCounter& c = w->fps;
    if (c.font) DeleteObject(c.font);
    c.font = nullptr;
    DX_SurfaceHolderRelease(&c.surface, w->handles.directdraw);
    c.state = 0;
}

int APP_FpsInit(AppFrameWindow* w) {
    APP_FpsReset(w);
    AppFpsCounter& c = w->fps;
    c.font = CreateFontA(APP_FPS_FONT_HEIGHT, 0, 0, 0, APP_FPS_FONT_WEIGHT, 0, 0, 0, 0, 0, 0, 0,
                         APP_FPS_PITCH_AND_FAMILY, "Arial");
    if (!c.font) return 0;
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, c.font);
    SIZE size{};
    const BOOL measured =
        GetTextExtentPoint32A(screen, APP_FPS_WIDEST_TEXT, static_cast<int>(std::strlen(APP_FPS_WIDEST_TEXT)), &size);
    // The font is taken out of the screen DC before the DC goes back, since GDI can't properly
    // delete a font that is still selected.
    if (old) SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(size.cx);
    desc.dwHeight = static_cast<DWORD>(size.cy);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    // Black is the transparent colour of the blit, matching the black background that
    // APP_FpsRender paints behind the text.
    DDCOLORKEY black{0, 0};
    if (!measured || size.cx <= 0 || size.cy <= 0 || !w->handles.directdraw ||
        !DX_SurfaceHolderCreate(&c.surface, &desc, w->handles.directdraw) ||
        DX_Failed(c.surface.surface->SetColorKey(DDCKEY_SRCBLT, &black))) {
        APP_FpsRelease(w);
        return 0;
    }
    c.surface_size = size;
    // APP_FpsRender does nothing while the state is 0, so the counter is switched on just long
    // enough to paint a first text of zeros. It then stays hidden until something sets the state.
    c.state = 1;
    APP_FpsRender(w);
    c.frames_per_update = APP_FPS_FRAMES_PER_UPDATE;
    c.state = 0;
    return 1;
}

void APP_FpsUpdate(AppFrameWindow* w, const Stopwatch* watch) {
    AppFpsCounter& c = w->fps;
    c.frames_since_update++;
    c.frames_since_start++;
    c.ticks += CLK_Elapsed(watch);
    if (c.frames_since_update < c.frames_per_update) return;
    const uint32_t now = timeGetTime();
    // The counts are kept, so the next frame tries again, and the division below never sees a zero
    // interval.
    if (now == c.start_time) return;  // no time has passed yet: counted on
    // 25 frames in 500 ms give 25 / 0.5 = 50 fps. The unsigned subtraction stays right when the
    // millisecond clock wraps.
    c.fps = static_cast<float>(c.frames_since_start / ((now - c.start_time) * 0.001));
    const double rate = CLK_GetRate();
    // 250000 ticks over 25 frames at a rate of 1000000 per second give 10 ms a frame.
    c.mspf = rate > 0 ? c.ticks / c.frames_since_start / rate * 1000.0 : 0;
    c.frames_since_update = 0;
    c.frames_since_start = 0;
    c.ticks = 0;
    c.start_time = now;
    APP_FpsRender(w);
}

int APP_FpsRender(AppFrameWindow* w) {
    AppFpsCounter& c = w->fps;
    if (!c.state || !c.surface.surface) return 1;
    char text[APP_FPS_TEXT_SIZE];
    APP_FpsFormat(text, c.fps, c.mspf);
    HDC dc = nullptr;
    if (DX_Failed(c.surface.surface->GetDC(&dc)) || !dc) return 1;
    SelectObject(dc, c.font);
    SetTextColor(dc, APP_FPS_TEXT_COLOUR);
    SetBkColor(dc, 0);
    SetBkMode(dc, OPAQUE);
    const int length = static_cast<int>(std::strlen(text));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, length, &size);
    // The text is kept to its surface.
    c.text.cx = std::clamp<LONG>(size.cx, 0, c.surface_size.cx);
    c.text.cy = std::clamp<LONG>(size.cy, 0, c.surface_size.cy);
    // Only the area of the new text is repainted. Remains of a longer earlier text may stay beside
    // it, but APP_FpsDraw copies no more than c.text.
    const RECT r{0, 0, c.text.cx, c.text.cy};
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, text, static_cast<UINT>(length), nullptr);
    // The DC has to be given back before the surface can be blitted from.
    c.surface.surface->ReleaseDC(dc);
    return 1;
}

void APP_FpsDraw(AppFrameWindow* w) {
    AppFpsCounter& c = w->fps;
    DxSurfaceSet* surfaces = w->handles.surfaces;
    const DxModeRecord* mode = w->handles.mode;
    if (!c.state || !c.surface.surface || !surfaces || !surfaces->back || !mode) return;
    const LONG width = std::min(c.text.cx, c.surface_size.cx), height = std::min(c.text.cy, c.surface_size.cy);
    // BltFast does not clip, so text that would not fit inside the render size is not drawn.
    if (width <= 0 || height <= 0 || width >= static_cast<LONG>(mode->render_width) ||
        height >= static_cast<LONG>(mode->render_height))
        return;
    // Centres the text and rounds to the nearest pixel: a width of 201 on 640 gives 219.5 + 0.5 =
    // 220.
    const auto x = static_cast<DWORD>((static_cast<float>(mode->render_width) - static_cast<float>(width)) * 0.5f + 0.5f);
    RECT source{0, 0, width, height};
    if (DX_Failed(surfaces->back->BltFast(x, 0, c.surface.surface, &source, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT)))
        DX_ReportError("");
}
