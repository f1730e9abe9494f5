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
#include "foundation/pcx.h"
#include "foundation/sprites.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"

char bkgnd_name[BKGND_NAME_MAX];
uint8_t pointer_hidden;
uint16_t pointer_frame;
uint8_t pointer_pressing;
uint8_t pointer_clicked;
ScreenRect pointer_save;

namespace {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 400;

const SpriteImage* frame_image(int set, int frame) {
    if (set < 0 || set >= SPRITE_SETS) return nullptr;
    const SpriteSet& s = sprite_sets[set];
    if (!s.frames || frame < 0 || frame >= s.frame_count) return nullptr;
    return &s.frames[frame];
}

}  // namespace

int bkgnd_needs_load(const char* name) {
    if (strcasecmp(name, bkgnd_name) == 0) return 0;
    std::snprintf(bkgnd_name, sizeof bkgnd_name, "%s", name);
    return 1;
}

void clear_bkgnd_name() { bkgnd_name[0] = '\0'; }

void save_shell_background() { save_background(); }
void restore_shell_background() { restore_background(); }

void pcx_to_bkgnd(const char* name, int) {
    if (!bkgnd_needs_load(name)) {
        restore_shell_background();
        return;
    }
    auto* buffer = static_cast<uint16_t*>(MEM_Alloc(size_t(SCREEN_W) * SCREEN_H * 2, 0));
    if (!buffer) fatal_error("Couldn't malloc mem. for pcx_to_bkgnd load buff.", -1);
    load_pcx(name, buffer, nullptr, 0, SCREEN_H, SCREEN_W, 0, 0, false);
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels) {
        const int rows = std::min<int>(SCREEN_H, shell_surface_frame.decode_height);
        const int cols = std::min<int>(SCREEN_W, shell_surface_frame.decode_width);
        copy_rect(buffer, 0, 0, SCREEN_W, shell_pixels, 0, 0, shell_surface_frame.decode_width, cols, rows);
    }
    unlock_shell_surface(SHELL_BACK);
    MEM_Free(buffer);
    save_shell_background();
}

void show_bkgnd_pcx(const char* name, int flag) { pcx_to_bkgnd(name, flag); }

void alloc_pointer_save() {
    mouse_init();
    pointer_hidden = 1;
    pointer_clicked = 0;
    pointer_pressing = 0;
    pointer_frame = 0;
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

void draw_frame_ex(int32_t x, int32_t y, int frame, int set, int16_t colour, int16_t clip) {
    const SpriteImage* img = frame_image(set, frame);
    if (!img || !shell_surface_frame.pixels) return;
    draw_sprite_ex(&shell_surface_frame, x - img->hot_x, y - img->hot_y, img, img->width, img->height, 0,
                   colour, BLIT_NO_HUE, clip, 0, menu_palette16);
}

void draw_frame(int32_t x, int32_t y, int frame, int set) {
    draw_frame_ex(x, y, frame, set, BLIT_NO_COLOUR, BLIT_NO_DELTA);
}
