/*
 * Runs the shell's fades and label zooms frame by frame. set_transition loads the shared state,
 * and run_transition calls transition_step once a frame until both flags are down. The text
 * drawing reads the same zoom mode and step, so each zoom step must be followed by a menu redraw
 * to show. fade_in_shell and fade_out_shell run their own loops and leave that state alone.
 */
#include "frontend/transitions.h"

#include <algorithm>
#include <cstring>

#include "foundation/display.h"
#include "foundation/frame.h"
#include "foundation/pixels.h"
#include "foundation/sprites.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/surfaces.h"

TransitionState transition{0, 0, 0, 0, ZOOM_NORMAL, 0};

namespace {

constexpr int32_t SCREEN_W = 640, SCREEN_H = 400;

// The locked back buffer darkened by one more bit.
void darken_back_buffer(int level) {
    lock_shell_surface(SHELL_BACK);
    // The screen size is cut to the surface's own, so a smaller buffer is not overrun.
    if (shell_pixels)
        darken_shell_surface(level, shell_pixels, std::min<int32_t>(SCREEN_W, shell_surface_frame.decode_width),
                             std::min<int32_t>(SCREEN_H, shell_surface_frame.decode_height),
                             shell_surface_frame.decode_width);
    unlock_shell_surface(SHELL_BACK);
}

}  // namespace

void set_transition(int32_t fade_on, int32_t fade_mode, int32_t zoom_on, int32_t zoom, int32_t, int32_t) {
    transition.fade_on = static_cast<uint16_t>(fade_on);
    transition.fade_mode = static_cast<uint16_t>(fade_mode);
    transition.zoom_on = static_cast<uint16_t>(zoom_on);
    transition.zoom_mode = static_cast<uint16_t>(zoom);
    transition.fade_step = 0;
    transition.zoom_step = 0;
    // The darkened picture must be read again by the next background load.
    if (fade_on && fade_mode == FADE_DARKEN) clear_bkgnd_name();
}

// Leaves zoom_mode at 0, which the label drawing treats like ZOOM_NORMAL.
void clear_transition() { set_transition(0, 0, 0, 0, 0, 0); }

void transition_step() {
    bool redraw = false;
    if (transition.zoom_on) {
        if (transition.zoom_mode == ZOOM_IN) {
            // The flag drops on the third step, yet that step is still redrawn, showing the labels
            // at full width.
            if (++transition.zoom_step >= 3) transition.zoom_on = 0;
            redraw = true;
        } else if (transition.zoom_mode == ZOOM_OUT) {
            if (transition.zoom_step < 3) {
                ++transition.zoom_step;
                redraw = true;
            } else {
                // Steps 1 to 3 have shrunk the labels to nothing; the fourth call only marks them
                // hidden.
                transition.zoom_step = 4;
                transition.zoom_on = 0;
                transition.zoom_mode = ZOOM_HIDDEN;
            }
        } else {
            transition.zoom_on = 0;
        }
    }
    if (transition.fade_on) {
        if (transition.fade_mode == FADE_DARKEN) {
            ++transition.fade_step;
            // Each step halves the already darkened picture again; the fifth replaces it with
            // colour 0.
            if (transition.fade_step <= 4) {
                darken_back_buffer(1);
            } else {
                transition.fade_on = 0;
                fill_screen(0);
            }
        } else {
            transition.fade_on = 0;
        }
    }
    if (redraw) {
        refresh_shell_screen();
        menu_redraw(menu_nodes.head);
    }
}

int32_t run_transition(int32_t fade_on, int32_t fade_mode, int32_t zoom_on, int32_t zoom, int32_t a, int32_t b) {
    set_transition(fade_on, fade_mode, zoom_on, zoom, a, b);
    while (transition.fade_on || transition.zoom_on) {
        frame_start();
        // Frame tasks wait while a fade is running.
        if (!transition.fade_on) run_frame_tasks();
        transition_step();
        present_frame();
        wait_frame(2);
    }
    // Even after a zoom out, the next drawing shows labels again.
    transition.zoom_mode = ZOOM_NORMAL;
    return 0;
}

void darken_shell_surface(int level, uint16_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    if (level < 1 || level > 4 || !pixels) return;
    const uint32_t mask = fade_masks[level];
    auto* bytes = reinterpret_cast<uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bytes + size_t(y) * pitch * 2;
        for (int32_t x = 0; x + 1 < width; x += 2) {
            uint32_t w;
            std::memcpy(&w, row + size_t(x) * 2, 4);
            // Two pixels are shifted at once. The mask must first clear the bits that would slide
            // into the neighbouring channel. At level 2 a channel of 20 becomes 5.
            w = (w & mask) >> level;
            std::memcpy(row + size_t(x) * 2, &w, 4);
        }
    }
}

void darken_by_one_bit(uint16_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    darken_shell_surface(1, pixels, width, height, pitch);
}

void fade_in_shell() {
    for (int level = 4; level >= 0; --level) {
        frame_start();
        // Starting from the clean background keeps the levels from adding up; level 0 changes
        // nothing and shows the full picture.
        restore_shell_background();
        darken_back_buffer(level);
        present_frame();
        wait_frame(1);
    }
    copy_front_buffer_to_back();
}

void fade_out_shell() {
    for (int i = 0; i < 5; ++i) {
        frame_start();
        // Nothing is restored here, so the passes add up: a channel of 24 goes 12, 6, 3, 1, 0.
        darken_back_buffer(1);
        present_frame();
        wait_frame(1);
    }
}
