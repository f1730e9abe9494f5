// The game display on top of the 3D engine: its set-up at a size, the two
// shell surfaces as drawing targets, the menu and overlay palettes, the
// present (a flip, or a copy on the menu screens), the saved-background copies,
// small pixel helpers and the watchdog that waits out a lost display.
#pragma once
#include <cstdint>

#include "engine/render/device.h"
#include "foundation/sprites.h"

struct Task;

struct DisplaySize {
    uint32_t width;
    uint32_t height;
};
// 0 x 0 before the first set_video_mode.
extern DisplaySize display_size;

// Surface 0 (the back buffer) and surface 1 (the saved background) as 2D
// targets: the display's size, pixels while locked, pitch and rows of the surface.
extern SpriteImage shell_surface_frame;
extern SpriteImage saved_surface_frame;
extern K3dDeviceInfo device_info;

// 256 display pixels each, from heap 1: the menu palette "pal\mmenu.pal" and
// the table the match overlays fill.
extern uint16_t* menu_palette16;
extern uint16_t* overlay_palette16;

constexpr uint16_t KEYED_PIXEL = 0xFFFD;  // transparent in overlay pictures

// 1, or 0 when the host has no window yet.
int init_video();
// (Re)creates the game display at that size; nothing when it already is and
// force is false.
void set_video_mode(uint32_t width, uint32_t height, bool force);
// The display's channel shifts and masks, the fade table and the fade masks.
void init_fade_tables();

int present_frame();
int page_flip();
int restore_background();
int save_background();
int copy_back_buffer_to_front();
int copy_front_buffer_to_back();
void touch_shell_surfaces();

// Fills the 640 x 400 area of the back buffer with the value as a pixel.
void fill_screen(uint8_t value);
void screen_fill_hook();
// Pitches in pixels; no clipping.
void copy_rect(const uint16_t* src, int32_t sx, int32_t sy, int32_t src_pitch, uint16_t* dst, int32_t dx,
               int32_t dy, int32_t dst_pitch, int32_t w, int32_t h);
// The same, leaving the destination under KEYED_PIXEL source pixels.
void copy_rect_keyed(const uint16_t* src, int32_t sx, int32_t sy, int32_t src_pitch, uint16_t* dst, int32_t dx,
                     int32_t dy, int32_t dst_pitch, int32_t w, int32_t h);
// A rectangle of the saved background put back into the back buffer.
void blit_clean_to_dirty(int32_t x, int32_t y, int32_t w, int32_t h);

// The lost-surface watchdog (a task callback): while the display is inactive
// it pumps input and messages; afterwards the background is redrawn.
void restore_lost_surfaces(Task* task);
