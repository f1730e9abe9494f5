#include "foundation/display.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/input.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/image_buffer.h"
#include "foundation/fatal.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/pixels.h"
#include "frontend/surfaces.h"

DisplaySize display_size;
SpriteImage shell_surface_frame;
SpriteImage saved_surface_frame;
K3dDeviceInfo device_info;
uint16_t* menu_palette16;
uint16_t* overlay_palette16;

namespace {

constexpr int32_t SCREEN_W = 640;
constexpr int32_t SCREEN_H = 400;

bool g_restoring;  // the watchdog's re-entry flag

uint16_t* locked_pixels(const SpriteImage& frame) { return reinterpret_cast<uint16_t*>(frame.pixels); }

}  // namespace

void init_fade_tables() {
    DxImageLock lock{};
    if (!DX_ImageBufferLock(gfx_back, &lock)) return;
    const DDPIXELFORMAT& f = lock.desc.ddpfPixelFormat;
    const uint32_t r = f.dwRBitMask, g = f.dwGBitMask, b = f.dwBBitMask;
    DX_ImageBufferUnlock(gfx_back);
    init_fade_tables_from_masks(r, g, b);
    build_fade_masks();
}

int restore_background() {
    touch_shell_surfaces();
    DX_ImageBufferCopy(gfx_back, gfx_back_save);
    return 1;
}

int save_background() {
    touch_shell_surfaces();
    DX_ImageBufferCopy(gfx_back_save, gfx_back);
    return 1;
}

int copy_back_buffer_to_front() { return DX_ImageBufferCopy(gfx_front, gfx_back); }
int copy_front_buffer_to_back() { return DX_ImageBufferCopy(gfx_back, gfx_front); }

void touch_shell_surfaces() {
    timing_hook();
    lock_shell_surface(SHELL_BACK);
    unlock_shell_surface(SHELL_BACK);
    lock_shell_surface(SHELL_SAVED);
    unlock_shell_surface(SHELL_SAVED);
}

void fill_screen(uint8_t value) {
    lock_shell_surface(SHELL_BACK);
    if (uint16_t* px = locked_pixels(shell_surface_frame)) {
        const int32_t pitch = shell_surface_frame.decode_width;
        const int32_t rows = std::min<int32_t>(SCREEN_H, shell_surface_frame.decode_height);
        const int32_t cols = std::min<int32_t>(SCREEN_W, pitch);
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < cols; ++x) px[size_t(y) * pitch + x] = value;
    }
    screen_fill_hook();
    unlock_shell_surface(SHELL_BACK);
}

void screen_fill_hook() {}

void copy_rect(const uint16_t* src, int32_t sx, int32_t sy, int32_t src_pitch, uint16_t* dst, int32_t dx,
               int32_t dy, int32_t dst_pitch, int32_t w, int32_t h) {
    if (w <= 0) return;
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(dst + ptrdiff_t(dy + row) * dst_pitch + dx, src + ptrdiff_t(sy + row) * src_pitch + sx,
                    size_t(w) * 2);
}

void copy_rect_keyed(const uint16_t* src, int32_t sx, int32_t sy, int32_t src_pitch, uint16_t* dst, int32_t dx,
                     int32_t dy, int32_t dst_pitch, int32_t w, int32_t h) {
    for (int32_t row = 0; row < h; ++row) {
        const uint16_t* s = src + ptrdiff_t(sy + row) * src_pitch + sx;
        uint16_t* d = dst + ptrdiff_t(dy + row) * dst_pitch + dx;
        for (int32_t x = 0; x < w; ++x)
            if (s[x] != KEYED_PIXEL) d[x] = s[x];
    }
}

void blit_clean_to_dirty(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    auto* temp = static_cast<uint16_t*>(MEM_Alloc(size_t(w) * h * 2, 0));
    if (!temp) fatal_error("Couldn't malloc mem. for PC VERSION copy from blit_clean_to_dirty.", -1);
    lock_shell_surface(SHELL_SAVED);
    if (const uint16_t* px = locked_pixels(saved_surface_frame))
        copy_rect(px, x, y, saved_surface_frame.decode_width, temp, 0, 0, w, w, h);
    unlock_shell_surface(SHELL_SAVED);
    lock_shell_surface(SHELL_BACK);
    if (uint16_t* px = locked_pixels(shell_surface_frame))
        copy_rect(temp, 0, 0, w, px, x, y, shell_surface_frame.decode_width, w, h);
    unlock_shell_surface(SHELL_BACK);
    MEM_Free(temp);
}

void restore_lost_surfaces(Task*) {
    if (g_restoring || !gfx_device || IK3d_DeviceCheckActive(gfx_device) == 0) return;
    g_restoring = true;
    while (IK3d_DeviceCheckActive(gfx_device) != 0) INP_Update();
    redraw_all = 1;
    g_restoring = false;
}
