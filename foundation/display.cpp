/*
 * Sets up the display and moves pictures between its front buffer, back buffer and saved
 * background. init_video sets the first mode, and set_video_mode describes the back and saved
 * surfaces in two SpriteImage frames. Drawing code here locks a surface, tests the frame's pixels
 * for null, works in 16-bit pixels and unlocks again. page_flip shows the finished picture, either
 * by a copy or by a present.
 */
#include "foundation/display.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/host.h"
#include "engine/platform/input.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/image_buffer.h"
#include "engine/render/object.h"
#include "foundation/fatal.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/palette.h"
#include "foundation/pixels.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"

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

int init_video() {
    // A zero size tells set_video_mode that no mode exists yet, so it neither returns early nor
    // releases handles.
    display_size = {0, 0};
    HWND window = HOST_GetWindow();
    if (!window) return 0;
    sprite_draw_mode = 2;
    main_window = window;
    set_video_mode(SCREEN_W, SCREEN_H, false);
    // Has to follow set_video_mode, since the colour masks are read from the back buffer.
    init_fade_tables();
    // 512 bytes hold 256 entries of 16 bits. Only the menu palette is filled here.
    menu_palette16 = static_cast<uint16_t*>(MEM_Alloc(512, 1));
    overlay_palette16 = static_cast<uint16_t*>(MEM_Alloc(512, 1));
    auto* rgb = static_cast<uint8_t*>(MEM_Alloc(PALETTE_BYTES, MEMF_CLEAR));
    if (rgb) {
        load_palette_file("pal\\mmenu.pal", rgb);
        if (menu_palette16) convert_palette_entries(rgb, PALETTE_ENTRIES, menu_palette16);
        MEM_Free(rgb);
    }
    return 1;
}

namespace {

// Describes a locked surface as a 2D target of the requested size.
void describe_surface(DxImageBuffer* buffer, SpriteImage& frame, uint32_t width, uint32_t height) {
    // Cleared first, so a failed lock leaves an empty frame of zero size. The pixel pointer stays
    // null in either case; only the layout is recorded.
    frame = {};
    DxImageLock lock{};
    if (!DX_ImageBufferLock(buffer, &lock)) return;
    const uint32_t bpp = lock.desc.ddpfPixelFormat.dwRGBBitCount;
    DX_ImageBufferUnlock(buffer);
    if (bpp != 8 && bpp != 16) fatal_error("Unaccounted for bit-depth on video card.", -1);
    frame.width = uint16_t(width);
    frame.height = uint16_t(height);
    // lPitch is in bytes while decode_width counts pixels: 1280 bytes at 16 bits make a row of
    // 640.
    frame.decode_width = uint16_t(bpp == 16 ? lock.desc.lPitch / 2 : lock.desc.lPitch);
    frame.decode_height = uint16_t(lock.desc.dwHeight);
    frame.flags = SPRITE_TARGET16;
}

// On a 480-line display the view covers only the top 400 rows, so the 80 below it are blacked out
// here. It relies on device_info and shell_surface_frame being up to date, which is why
// set_video_mode calls it last.
void clear_letterbox_rows() {
    if (device_info.height != 480 || device_info.depth != 16) return;
    lock_shell_surface(SHELL_BACK);
    if (uint16_t* px = locked_pixels(shell_surface_frame))
        for (uint32_t y = 400; y < 480 && y < shell_surface_frame.decode_height; ++y)
            std::fill_n(px + size_t(y) * shell_surface_frame.decode_width,
                        std::min<uint32_t>(device_info.width, shell_surface_frame.decode_width), uint16_t{0});
    unlock_shell_surface(SHELL_BACK);
}

}  // namespace

void set_video_mode(uint32_t width, uint32_t height, bool force) {
    if (width == display_size.width && height == display_size.height && !force) return;
    // Only an earlier mode has handles to release, and they must go before the new display is
    // created.
    if (display_size.width || display_size.height) release_gfx_handles();
    if (create_game_display()) cache_gfx_handles();
    IK3d_ViewSetRect(gfx_view, 0, 0, int32_t(width), int32_t(height == 480 ? 400 : height));
    describe_surface(gfx_back, shell_surface_frame, width, height);
    describe_surface(gfx_back_save, saved_surface_frame, width, height);
    display_size = {width, height};
    IK3d_DeviceGetInfo(gfx_device, &device_info);
    clear_letterbox_rows();
}

int page_flip() {
    timing_hook();
    // In full screen these states copy the back buffer to the front, which leaves the back
    // buffer's picture in place; other cases present the view and then the device.
    const bool copy = program_state == PS_FRONT_END || program_state == PS_PAUSE || program_state == PS_LINEUP ||
                      program_state == PS_PAUSE_LINEUP;
    if (copy && game_options.full_screen == 1) return copy_back_buffer_to_front();
    IK3d_ViewPresent(gfx_view);
    return IK3d_DevicePresent(gfx_device);
}

int present_frame() { return page_flip(); }

void init_fade_tables() {
    DxImageLock lock{};
    if (!DX_ImageBufferLock(gfx_back, &lock)) return;
    // A reference into the lock description, so the masks are copied out before the unlock.
    const DDPIXELFORMAT& f = lock.desc.ddpfPixelFormat;
    const uint32_t r = f.dwRBitMask, g = f.dwGBitMask, b = f.dwBBitMask;
    DX_ImageBufferUnlock(gfx_back);
    init_fade_tables_from_masks(r, g, b);
    build_fade_masks();
}

int restore_background() {
    touch_shell_surfaces();
    // The destination comes first: this copies the saved picture to the back buffer, and
    // save_background does the reverse.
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
        // The value is stored as a whole 16-bit pixel, not looked up in a palette: 0 is black, and
        // 255 becomes 0x00FF.
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < cols; ++x) px[size_t(y) * pitch + x] = value;
    }
    screen_fill_hook();
    unlock_shell_surface(SHELL_BACK);
}

void screen_fill_hook() {}

// Positions and pitches are in pixels, and nothing is clipped, so the caller keeps the rectangle
// inside both rasters. A negative w would turn into a huge byte count, hence the test; the rows
// must not overlap, as memcpy requires.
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
        // Pixels equal to KEYED_PIXEL leave the destination as it was.
        for (int32_t x = 0; x < w; ++x)
            if (s[x] != KEYED_PIXEL) d[x] = s[x];
    }
}

void blit_clean_to_dirty(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    // The rectangle goes through a packed block of pitch w, so the saved surface is unlocked
    // before the back buffer is locked.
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
    // A result of 0 from IK3d_DeviceCheckActive means there is nothing to wait for. The flag turns
    // away a nested call made while the loop below pumps input.
    if (g_restoring || !gfx_device || IK3d_DeviceCheckActive(gfx_device) == 0) return;
    g_restoring = true;
    while (IK3d_DeviceCheckActive(gfx_device) != 0) INP_Update();
    // Set only once the device is active again, asking for a full redraw.
    redraw_all = 1;
    g_restoring = false;
}
