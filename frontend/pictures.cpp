/*
 * Puts full-screen pictures on the shell's back buffer and moves an animated pointer over them
 * without losing what lies beneath. A picture is decoded, copied to the back buffer and then kept
 * as the saved background, so showing it again or removing an overlay is only a restore. The
 * pointer runs in a cycle: update_pointer_from_mouse picks position and frame, draw_pointer saves
 * the covered pixels and draws, and restore_pointer_area puts them back before the next draw.
 * alloc_pointer_save must run before that cycle, since it makes the buffer for the saved pixels.
 */
#include "frontend/pictures.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/platform/memory.h"
#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/pc_input.h"
#include "foundation/options.h"
#include "foundation/pcx.h"
#include "foundation/sprites.h"
#include "frontend/preferences.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "match/overlay_draw.h"
#include "onfield/anim.h"
#include "onfield/actors.h"

char bkgnd_name[BKGND_NAME_MAX];
uint8_t pointer_hidden;
uint16_t pointer_frame;
uint8_t pointer_pressing;
uint8_t pointer_clicked;
ScreenRect pointer_save;
ActorSequence pointer_sequence{ANIM_NONE, 0, 0, 0, 0, 0, 0};
uint8_t drag_active;
const char* drag_label;
ScreenRect drag_image;

namespace {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 400;

}  // namespace

// Checks both indexes and that the set has frames, so callers may pass a set that is not loaded
// and need only test the result for null.
const SpriteImage* frame_image(int set, int frame) {
    if (set < 0 || set >= SPRITE_SETS) return nullptr;
    const SpriteSet& s = sprite_sets[set];
    if (!s.frames || frame < 0 || frame >= s.frame_count) return nullptr;
    return &s.frames[frame];
}

// The name is recorded before anything is loaded, so a caller that gets 1 must go on to load and
// save that picture. Otherwise the next request for it would restore some other background.
int bkgnd_needs_load(const char* name) {
    if (strcasecmp(name, bkgnd_name) == 0) return 0;
    std::snprintf(bkgnd_name, sizeof bkgnd_name, "%s", name);
    return 1;
}

// Once the name is emptied, the next request for a named picture decodes it again, even if it was
// the last one shown.
void clear_bkgnd_name() { bkgnd_name[0] = '\0'; }

void save_shell_background() { save_background(); }
void restore_shell_background() { restore_background(); }

void pcx_to_bkgnd(const char* name, int) {
    if (!bkgnd_needs_load(name)) {
        restore_shell_background();
        return;
    }
    // Two bytes a pixel for 640 x 400 makes 512000 bytes, held only until the rows are on the back
    // buffer.
    auto* buffer = static_cast<uint16_t*>(MEM_Alloc(size_t(SCREEN_W) * SCREEN_H * 2, 0));
    if (!buffer) fatal_error("Couldn't malloc mem. for pcx_to_bkgnd load buff.", -1);
    load_pcx(name, buffer, nullptr, 0, SCREEN_H, SCREEN_W, 0, 0, false);
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels) {
        // Each axis takes the smaller of picture and surface, so a surface below 640 x 400 is not
        // written past its edge.
        const int rows = std::min<int>(SCREEN_H, shell_surface_frame.decode_height);
        const int cols = std::min<int>(SCREEN_W, shell_surface_frame.decode_width);
        copy_rect(buffer, 0, 0, SCREEN_W, shell_pixels, 0, 0, shell_surface_frame.decode_width, cols, rows);
    }
    unlock_shell_surface(SHELL_BACK);
    MEM_Free(buffer);
    // This must follow the copy, because later calls with the same name show whatever was saved
    // here.
    save_shell_background();
}

void show_bkgnd_pcx(const char* name, int flag) { pcx_to_bkgnd(name, flag); }

void alloc_pointer_save() {
    mouse_init();
    // The pointer starts hidden, so draw_pointer does nothing until show_pointer clears the flag.
    pointer_hidden = 1;
    pointer_clicked = 0;
    pointer_pressing = 0;
    pointer_frame = 0;
    anim_start(0, &pointer_sequence, 1);
    // One buffer serves all pointer frames, so it gets the size of the largest: a 16 x 16 frame
    // with sprite_draw_mode 2 needs 512 bytes.
    size_t largest = 0;
    for (int f = 0; f < POINTER_FRAMES; ++f)
        if (const SpriteImage* img = frame_image(SET_SICO, f))
            largest = std::max(largest, size_t{img->width} * img->height * sprite_draw_mode);
    pointer_save = {};
    // Without a buffer nothing is saved under the pointer.
    pointer_save.pixels = static_cast<uint8_t*>(MEM_Alloc(largest ? largest : 1, 0));
}

void get_frame_origin(int set, int frame, int16_t* x, int16_t* y) {
    const SpriteImage* img = frame_image(set, frame);
    *x = img ? img->hot_x : 0;
    *y = img ? img->hot_y : 0;
}

// The caller must hold the surface lock; with no pixels or no such frame nothing is drawn. The hot
// spot is subtracted, so hot_x 5 at x 100 puts the left edge at 95.
void draw_frame_ex(int32_t x, int32_t y, int frame, int set, int16_t colour, int16_t clip) {
    const SpriteImage* img = frame_image(set, frame);
    if (!img || !shell_surface_frame.pixels) return;
    draw_sprite_ex(&shell_surface_frame, x - img->hot_x, y - img->hot_y, img, img->width, img->height, 0,
                   colour, BLIT_NO_HUE, clip, 0, menu_palette16);
}

void draw_frame(int32_t x, int32_t y, int frame, int set) {
    draw_frame_ex(x, y, frame, set, BLIT_NO_COLOUR, BLIT_NO_DELTA);
}

// Scales in 256ths with whole numbers. A 40 x 20 frame with hot spot (10, 10), w 80 and h -1 gives
// ratio 128, so the hot spot becomes (20, 20) and the height 512 * 20 / 256 = 40. A missing frame
// counts as size 0 with its hot spot at 0.
void sprite_frame_box(int set, int frame, int32_t x, int32_t y, int32_t w, int32_t h, int16_t* left, int16_t* top,
                      int16_t* right, int16_t* bottom) {
    const SpriteImage* img = frame_image(set, frame);
    int32_t fw = img ? img->width : 0, fh = img ? img->height : 0;
    // The low byte of hot_y is read as signed, so 250 counts as -6 and the box starts below y.
    int32_t hx = img ? img->hot_x : 0, hy = img ? static_cast<int8_t>(img->hot_y & 0xFF) : 0;
    int32_t width = fw, height = fh;
    if (w >= 0) {
        const int32_t ratio = w ? fw * 256 / w : 0;
        hx = ratio ? hx * 256 / ratio : 0;
        width = w;
        if (h < 0) {
            height = fw ? ((w * 256 / fw) * fh) / 256 : 0;
            hy = ratio ? hy * 256 / ratio : 0;
        }
    }
    // With both sizes given, hy is still unscaled here, because the width branch touches it only
    // when h is negative. It is therefore scaled just once.
    if (h >= 0) {
        const int32_t ratio = h ? fh * 256 / h : 0;
        hy = ratio ? hy * 256 / ratio : 0;
        height = h;
    }
    *left = static_cast<int16_t>(x - hx);
    *top = static_cast<int16_t>(y - hy);
    *right = static_cast<int16_t>(*left + width);
    *bottom = static_cast<int16_t>(*top + height);
}

// The record gets the clipped rectangle, and rows are packed at that clipped width. With x -5 and
// w 16 it holds x 0 and w 11, which restore_rect later relies on as the row length.
void save_rect_under(const uint8_t* surface, int32_t pitch, int32_t height, int32_t x, int32_t y, int32_t w,
                     int32_t h, ScreenRect* saved) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, pitch), y1 = std::min(y + h, height);
    saved->x = static_cast<int16_t>(x0);
    saved->y = static_cast<int16_t>(y0);
    saved->w = static_cast<int16_t>(std::max(0, x1 - x0));
    saved->h = static_cast<int16_t>(std::max(0, y1 - y0));
    // A zero size marks the record as empty, so a later restore_rect copies nothing instead of
    // stale pixels.
    if (!surface || !saved->pixels || saved->w == 0 || saved->h == 0) {
        saved->w = saved->h = 0;
        return;
    }
    const size_t bpp = sprite_draw_mode == 1 ? 1 : 2;
    for (int32_t row = 0; row < saved->h; ++row)
        std::memcpy(saved->pixels + size_t(row) * saved->w * bpp, surface + (size_t(y0 + row) * pitch + x0) * bpp,
                    size_t(saved->w) * bpp);
}

// Source offsets count from the record's own corner with saved->w as row length, so the right
// pixels are found even when clipping moves the first row or column.
void restore_rect(const ScreenRect* saved, uint8_t* surface, const SpriteImage* image) {
    if (!surface || !saved->pixels || !image) return;
    const int32_t pitch = image->decode_width, rows = image->decode_height;
    const int32_t x0 = std::max<int32_t>(saved->x, 0), y0 = std::max<int32_t>(saved->y, 0);
    const int32_t x1 = std::min<int32_t>(saved->x + saved->w, pitch), y1 = std::min<int32_t>(saved->y + saved->h, rows);
    if (x1 <= x0 || y1 <= y0) return;
    const size_t bpp = sprite_draw_mode == 1 ? 1 : 2;
    for (int32_t row = y0; row < y1; ++row)
        std::memcpy(surface + (size_t(row) * pitch + x0) * bpp,
                    saved->pixels + (size_t(row - saved->y) * saved->w + (x0 - saved->x)) * bpp, size_t(x1 - x0) * bpp);
}

void refresh_shell_screen() { restore_shell_background(); }

void overlay_pcx(const char* name, int32_t x, int32_t y) {
    const int32_t pitch = shell_surface_frame.decode_width ? shell_surface_frame.decode_width : SCREEN_W;
    const size_t count = size_t(pitch) * SCREEN_H;
    auto* buffer = static_cast<uint16_t*>(MEM_Alloc(count * 2, 0));
    if (!buffer) fatal_error("Couldn't malloc mem. for overlay_pcx load buff.", -1);
    // Pixels the picture doesn't cover keep the key value, so the keyed copy leaves the back
    // buffer visible there.
    std::fill(buffer, buffer + count, uint16_t{KEYED_PIXEL});
    // The decode places and clips the picture (any size, any corner); the copy is the whole screen.
    load_pcx(name, buffer, nullptr, 0, SCREEN_H, static_cast<int16_t>(pitch), static_cast<int16_t>(x),
             static_cast<int16_t>(y), true);
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels) {
        const int32_t w = std::min<int32_t>(pitch, shell_surface_frame.decode_width);
        const int32_t h = std::min<int32_t>(SCREEN_H, shell_surface_frame.decode_height);
        if (w > 0 && h > 0) copy_rect_keyed(buffer, 0, 0, pitch, shell_pixels, 0, 0, shell_surface_frame.decode_width, w, h);
    }
    unlock_shell_surface(SHELL_BACK);
    MEM_Free(buffer);
}

void draw_pointer(int32_t x, int32_t y) {
    if (pointer_hidden) return;
    const SpriteImage* img = frame_image(SET_SICO, pointer_frame);
    if (!img) return;
    // Over the stadium the pointer overlay draws the frame; nothing is saved here.
    if (program_state == PS_POSITIONING || program_state == PS_PAUSE) {
        if (hidden_overlay_actor) show_overlay_frame(hidden_overlay_actor, SET_SICO, pointer_frame, x, y);
        return;
    }
    lock_shell_surface(SHELL_BACK);
    auto* px = reinterpret_cast<uint8_t*>(shell_pixels);
    const int32_t pitch = shell_surface_frame.decode_width, rows = shell_surface_frame.decode_height;
    // Both blocks are saved before label or frame is drawn, so neither holds pointer pixels and
    // the order of restoring them doesn't matter.
    if (px) {
        save_rect_under(px, pitch, rows, x - img->hot_x, y - static_cast<int8_t>(img->hot_y & 0xFF), img->width,
                        img->height, &pointer_save);
        if (drag_active && drag_label) {
            int16_t top, bottom, w, h;
            text_vertical_extent(drag_label, 4, &top, &bottom);
            text_box_size(4, drag_label, &w, &h);
            save_rect_under(px, pitch, rows, x, y + top, w, h, &drag_image);
        }
    }
    unlock_shell_surface(SHELL_BACK);
    // The label is drawn between the two locks, before the frame, so the pointer lies on top of
    // it.
    if (px && drag_active && drag_label) draw_text_at(4, x, y, 123, drag_label);
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels) draw_frame(x, y, pointer_frame, SET_SICO);
    unlock_shell_surface(SHELL_BACK);
}

void show_pointer() {
    pointer_hidden = 0;
    draw_pointer(cursor_x, cursor_y);
}

// Leaves early in the same states in which draw_pointer saves nothing, so an old block is not
// pasted over the stadium.
void restore_pointer_area() {
    if (program_state == PS_POSITIONING || program_state == PS_PAUSE || pointer_hidden) return;
    lock_shell_surface(SHELL_BACK);
    auto* px = reinterpret_cast<uint8_t*>(shell_pixels);
    if (drag_active) restore_rect(&drag_image, px, &shell_surface_frame);
    restore_rect(&pointer_save, px, &shell_surface_frame);
    unlock_shell_surface(SHELL_BACK);
}

// The restore must come first: with pointer_hidden already 1, restore_pointer_area would return
// early and the pointer would stay on screen.
void hide_pointer() {
    restore_pointer_area();
    pointer_hidden = 1;
}

// pointer_clicked lasts for one call, being cleared here and set only when the sequence returns
// 68. While pointer_pressing is set the mouse is not read, so the click lands where the press
// began.
bool update_pointer_from_mouse(int16_t* x, int16_t* y) {
    pointer_clicked = 0;
    bool moved = false;
    // Without a mouse the cursor stays where the stick put it.
    if (!pointer_pressing && mouse_pointer_values) {
        uint16_t b1, b2, mx, my;
        get_mouse_state(&b1, &b2, &mx, &my);
        const int16_t nx = static_cast<int16_t>(std::min<int>(mx, 639));
        const int16_t ny = static_cast<int16_t>(std::min<int>(my, 399));
        moved = nx != *x || ny != *y;
        *x = nx;
        *y = ny;
    }
    if (anim_advance(&pointer_sequence) == 68) {
        pointer_clicked = 1;
        pointer_pressing = 0;
    }
    // A drag overrides the pose but the sequence has still advanced, so a press made during a drag
    // reaches its end event.
    pointer_frame = drag_active ? POINTER_DRAG_FRAME : pointer_sequence.pose;
    return moved;
}
