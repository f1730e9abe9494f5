/*
 * Gives the shell's drawing code access to the pixels of its two surfaces. The outermost lock
 * fetches the pixels and stores them in the surface's frame, nested locks only count, and the last
 * unlock clears them again, so pixel pointers must not be kept beyond it.
 */
#include "frontend/surfaces.h"

#include "engine/render/image_buffer.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/modes.h"
#include "foundation/sprites.h"

uint16_t* shell_pixels;
int32_t lock_count;
int32_t surface_lock_counts[2];

namespace {

DxImageBuffer* surface_of(int which) { return which == SHELL_BACK ? gfx_back : gfx_back_save; }
SpriteImage& frame_of(int which) { return which == SHELL_BACK ? shell_surface_frame : saved_surface_frame; }
int index_of(int which) { return which == SHELL_BACK ? 0 : 1; }

}  // namespace

void lock_shell_surface(int which) {
    // Asking whether the application is active restores surfaces lost while it was away.
    if (gfx_device) IK3d_DeviceCheckActive(gfx_device);
    // Both counts rise even if taking the surface fails below, so a caller must unlock regardless
    // of whether it got pixels.
    ++lock_count;
    // Only the outermost lock of a surface takes it; inner drawers share its pixels.
    if (surface_lock_counts[index_of(which)]++ > 0) return;
    DxImageLock lock{};
    uint16_t* pixels = DX_ImageBufferLock(surface_of(which), &lock) ? static_cast<uint16_t*>(lock.desc.lpSurface)
                                                                     : nullptr;
    SpriteImage& frame = frame_of(which);
    frame.pixels = reinterpret_cast<uint8_t*>(pixels);
    // Two bytes per pixel: a 640 by 480 frame gives 614400. Without pixels the size is 0.
    frame.pixels_size = pixels ? size_t{frame.decode_width} * frame.decode_height * 2 : 0;
    if (which == SHELL_BACK) {
        shell_pixels = pixels;
        frame.flags = SPRITE_TARGET16;
    }
}

void unlock_shell_surface(int which) {
    int32_t& count = surface_lock_counts[index_of(which)];
    // Tested before either count is lowered, so neither can fall below zero.
    if (count == 0) fatal_error("Unlock called when no lock was on.", -1);
    --lock_count;
    if (--count > 0) return;
    DX_ImageBufferUnlock(surface_of(which));
    SpriteImage& frame = frame_of(which);
    frame.pixels = nullptr;
    frame.pixels_size = 0;
    if (which == SHELL_BACK) shell_pixels = nullptr;
}
