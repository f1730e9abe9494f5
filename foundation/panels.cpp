/*
 * Draws filled rectangles, bevelled panels and lines into pixel surfaces, copies screen blocks
 * out, and loads team palettes. Panels are filled first and framed afterwards, so the bevel pieces
 * lie on top. The pixel size has two sources: sprite_draw_mode for bare surfaces, and the
 * SPRITE_TARGET16 flag for SpriteImage targets. draw_line is the exception and writes single bytes
 * in either mode.
 */
#include "foundation/panels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/platform/memory.h"
#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/palette.h"
#include "foundation/pixels.h"
#include "foundation/sprites.h"
#include "foundation/teams.h"
#include "frontend/pictures.h"
#include "frontend/text.h"

uint16_t* kit_palettes[KIT_PALETTES];

namespace {

constexpr uint16_t OPAQUE_BIT = 0x8000;

bool targets_16bit() { return sprite_draw_mode != 1; }

// Gives null for a frame that is not loaded or out of range. piece_w and piece_h turn that into 0,
// which draw_bevel_frame tests before it uses a size as a loop step.
const SpriteImage* panel_frame(int frame) {
    const SpriteSet& s = sprite_sets[SET_GMNU];
    if (!s.frames || frame < 0 || frame >= s.frame_count) return nullptr;
    return &s.frames[frame];
}
int32_t piece_w(int frame) {
    const SpriteImage* f = panel_frame(frame);
    return f ? f->width : 0;
}
int32_t piece_h(int frame) {
    const SpriteImage* f = panel_frame(frame);
    return f ? f->height : 0;
}

// The line plotter's target and colour, set by draw_line for its own walk.
struct LineTarget {
    uint8_t* surface;
    int32_t width, height;
    uint8_t colour;
} g_line;

// Points off the surface are dropped one by one, so a line may start or end outside it.
void plot_line_point(int32_t x, int32_t y) {
    if (x >= 0 && x < g_line.width && y >= 0 && y < g_line.height) g_line.surface[size_t(y) * g_line.width + x] = g_line.colour;
}

// Orders the ends and clamps them into 0..limit; false when nothing is left.
bool clip_span(int32_t& a, int32_t& b, int32_t limit) {
    // The span is half open. With limit 320, the ends 330 and -5 become 0 and 320, while 5 and 5
    // leave nothing.
    if (b < a) std::swap(a, b);
    if (b <= 0 || a >= limit) return false;
    a = std::max(a, 0);
    b = std::min(b, limit);
    return a < b;
}

void put_pixel(SpriteImage* t, int32_t x, int32_t y, uint8_t colour, const uint16_t* palette) {
    // Rows are decode_width pixels apart, although the callers clip against width.
    const size_t at = size_t(y) * t->decode_width + x;
    if (t->flags & SPRITE_TARGET16)
        reinterpret_cast<uint16_t*>(t->pixels)[at] = palette ? palette[colour] : 0;
    else
        t->pixels[at] = colour;
}

}  // namespace

void fill_rect(uint8_t* dst, int32_t pitch, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               uint8_t colour) {
    if (!dst) return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    // x1 is the last column filled but y1 is the row after the last, hence the different limits.
    // From 3 to 5 fills three columns but two rows.
    x1 = std::min(x1, pitch - 1);
    y1 = std::min(y1, height);
    if (x1 < x0 || y1 <= y0) return;
    if (!targets_16bit()) {
        for (int32_t y = y0; y < y1; ++y) std::memset(dst + size_t(y) * pitch + x0, colour, size_t(x1 - x0 + 1));
        return;
    }
    if (!menu_palette16) return;
    const uint16_t pixel = menu_palette16[colour] | OPAQUE_BIT;
    auto* px = reinterpret_cast<uint16_t*>(dst);
    // pitch counts pixels, not bytes, so the same offset works for both pixel sizes.
    for (int32_t y = y0; y < y1; ++y) std::fill_n(px + size_t(y) * pitch + x0, x1 - x0 + 1, pixel);
}

void draw_panel_piece(uint8_t* dst, int32_t pitch, int32_t height, int frame, int32_t x, int32_t y) {
    const SpriteImage* img = panel_frame(frame);
    if (!img || !dst) return;
    int16_t hx, hy;
    get_frame_origin(SET_GMNU, frame, &hx, &hy);
    draw_sprite(dst, static_cast<uint16_t>(pitch), static_cast<uint16_t>(height), x - hx, y - hy, img, img->width,
                img->height, 0, BLIT_NO_COLOUR, BLIT_NO_HUE, BLIT_NO_DELTA, 0, menu_palette16);
}

void draw_bevel_frame(int style, uint8_t* dst, int32_t pitch, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1) {
    // Style 1 uses frames 8 to 15, other styles 0 to 7. From the base, the corners are 0 top left,
    // 1 bottom left, 2 bottom right and 3 top right; the edges are 4 top, 5 left, 6 bottom and 7
    // right.
    const int b = style == 1 ? 8 : 0;
    // The bottom edge is stepped by the top piece's width and the right edge by the left piece's
    // height, so each pair should match in size. The corners come after their edges to cover the
    // overlap: from 0 to 100 with corners 8 wide and a step of 10, the last top piece covers 88 to
    // 97 and the right corner starts at 92.
    const int32_t top_step = piece_w(b + 4);
    if (top_step > 0)
        for (int32_t x = x0 + piece_w(b); x < x1 - piece_w(b + 3); x += top_step) {
            draw_panel_piece(dst, pitch, height, b + 4, x, y0);
            draw_panel_piece(dst, pitch, height, b + 6, x, y1 - piece_h(b + 6));
        }
    draw_panel_piece(dst, pitch, height, b, x0, y0);
    draw_panel_piece(dst, pitch, height, b + 3, x1 - piece_w(b + 3), y0);
    const int32_t side_step = piece_h(b + 5);
    if (side_step > 0)
        for (int32_t y = y0 + piece_h(b); y < y1 - piece_h(b + 1); y += side_step) {
            draw_panel_piece(dst, pitch, height, b + 5, x0, y);
            draw_panel_piece(dst, pitch, height, b + 7, x1 - piece_w(b + 7), y);
        }
    draw_panel_piece(dst, pitch, height, b + 1, x0, y1 - piece_h(b + 1));
    draw_panel_piece(dst, pitch, height, b + 2, x1 - piece_w(b + 2), y1 - piece_h(b + 2));
}

void draw_panel(int style, uint8_t* dst, int32_t pitch, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                int32_t y1, uint8_t colour) {
    // As fill_rect includes x1 but not y1, both far sides keep four pixels clear for the bevel.
    fill_rect(dst, pitch, height, x0 + 3, y0 + 3, x1 - 5, y1 - 4, colour);
    draw_bevel_frame(style, dst, pitch, height, x0, y0, x1, y1);
}

void draw_gradient_panel(int style, uint8_t* dst, int32_t pitch, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1, const uint8_t* ramp, uint16_t n) {
    if (n > 0) {
        int32_t y = y0 + 3;
        const int32_t span = (y1 - 2) - (y0 + 3);
        const int32_t band = span / n;
        const int32_t remainder = span - n * band;
        int32_t acc = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t extra = 0;
            // Spreads the rows left over by the division. A span of 100 in 8 bands gives band 12
            // and remainder 4; acc reaches 8 at each second band, so four bands get 13 rows and
            // the total is 100.
            acc += remainder;
            if (acc >= n) {
                extra = 1;
                acc = 0;
            }
            fill_rect(dst, pitch, height, x0 + 3, y, x1 - 3, y + extra + band, ramp[i]);
            y = std::min(y + extra + band, y1 - 2);
        }
        // Setting acc back to 0 can lose rows. A span of 99 in 8 bands has remainder 3 and gets
        // two extra rows instead of three, so the last colour fills the row that remains.
        if (y - band < y1 - 4) fill_rect(dst, pitch, height, x0 + 3, y, x1 - 3, y1 - 2, ramp[n - 1]);
    }
    draw_bevel_frame(style, dst, pitch, height, x0, y0, x1, y1);
}

void walk_line(int16_t ax, int16_t ay, int16_t bx, int16_t by, LinePlot plot) {
    int32_t x0 = ax, y0 = ay, x1 = bx, y1 = by;
    // The ends are ordered from top to bottom, so y only ever grows and just x needs a direction.
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    int32_t sx = 1;
    if (dx <= 0) {
        sx = -1;
        dx = -dx;
    }
    int32_t x = x0, y = y0;
    plot(x, y);
    if (dy >= dx) {
        int32_t e = 2 * dx - dy;
        for (int32_t i = 0; i < dy; ++i) {
            if (e < 0) {
                e += 2 * dx;
            } else {
                x += sx;
                e += 2 * dx - 2 * dy;
            }
            ++y;
            plot(x, y);
        }
    } else {
        // e decides when the shorter axis steps. From (0, 0) to (4, 2) it starts at 0 and the
        // points are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2); both ends are plotted.
        int32_t e = 2 * dy - dx;
        for (int32_t i = 0; i < dx; ++i) {
            if (e >= 0) {
                ++y;
                e += 2 * dy - 2 * dx;
            } else {
                e += 2 * dy;
            }
            x += sx;
            plot(x, y);
        }
    }
}

void draw_line(uint8_t* surface, int32_t width, int32_t height, uint8_t colour, int16_t x0, int16_t y0, int16_t x1,
               int16_t y1) {
    if (!surface) return;
    // The plot callback receives just x and y, so the target travels in this shared variable and
    // two calls must not overlap.
    g_line = {surface, width, height, colour};
    walk_line(x0, y0, x1, y1, plot_line_point);
}

void draw_hline(SpriteImage* target, uint8_t colour, const uint16_t* palette, int32_t x0, int32_t x1, int32_t y) {
    if (!target || !target->pixels || y < 0 || y >= target->height) return;
    if (!clip_span(x0, x1, target->width)) return;
    for (int32_t x = x0; x < x1; ++x) put_pixel(target, x, y, colour, palette);
}

void draw_vline(SpriteImage* target, uint8_t colour, const uint16_t* palette, int32_t x, int32_t y0, int32_t y1) {
    if (!target || !target->pixels || x < 0 || x >= target->width) return;
    if (!clip_span(y0, y1, target->height)) return;
    for (int32_t y = y0; y < y1; ++y) put_pixel(target, x, y, colour, palette);
}

void draw_span_pair(SpriteImage* target, uint8_t colour, const uint16_t* palette, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1) {
    // A slanted pair draws nothing, and neither do two equal points, because their span is empty.
    if (x0 == x1)
        draw_vline(target, colour, palette, x0, y0, y1);
    else if (y0 == y1)
        draw_hline(target, colour, palette, x0, x1, y0);
}

void draw_thick_frame(SpriteImage* target, uint8_t colour, const uint16_t* palette, int32_t x0, int32_t y0,
                      int32_t x1, int32_t y1) {
    for (int32_t row : {y0, y0 + 1, y1 - 2, y1 - 1}) draw_hline(target, colour, palette, x0, x1, row);
    // The columns leave out the two rows at each end that the horizontal lines have already drawn.
    for (int32_t col : {x0, x0 + 1, x1 - 2, x1 - 1}) draw_vline(target, colour, palette, col, y0 + 2, y1 - 2);
}

void save_screen_rect(const uint8_t* surface, int32_t x, int32_t y, int32_t pitch, int32_t height, int32_t w,
                      int32_t h, ScreenRect* out) {
    if (y < 0) y = 0;
    // A block that sticks out is moved inward, not cut. With pitch 640 and w 100, x = 600 becomes
    // 539, so the block ends one column before the edge.
    if (y >= height - h) y = height - h - 1;
    if (x < 0) x = 0;
    if (x >= pitch - w) x = pitch - w - 1;
    // A block as large as the surface keeps inside it.
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = std::min(w, pitch - x);
    h = std::min(h, height - y);
    // The final place and size are stored before the pixel checks, so they are set even when
    // nothing is copied.
    out->x = static_cast<int16_t>(x);
    out->y = static_cast<int16_t>(y);
    out->w = static_cast<int16_t>(w);
    out->h = static_cast<int16_t>(h);
    if (!surface || !out->pixels || w <= 0 || h <= 0) return;
    const size_t bpp = targets_16bit() ? 2 : 1;
    // Rows are packed without gaps, so out->pixels needs room for w * h * bpp bytes.
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(out->pixels + size_t(row) * w * bpp, surface + (size_t(y + row) * pitch + x) * bpp, size_t(w) * bpp);
}

void load_team_palette(int team, const char* suffix, uint16_t* out) {
    if (team < 0 || team >= TEAM_COUNT) return;
    char path[32];
    std::snprintf(path, sizeof path, "pal\\%s%s", team_asset_prefixes[team], suffix);
    // The memory is cleared because the load result is not checked: a file that cannot be opened
    // converts as zeros, not as leftover bytes.
    auto* rgb = static_cast<uint8_t*>(MEM_Alloc(PALETTE_BYTES, MEMF_TOP | MEMF_CLEAR));
    if (!rgb) return;
    load_palette_file(path, rgb);
    convert_palette_entries(rgb, PALETTE_ENTRIES, out);
    MEM_Free(rgb);
}

void alloc_work_buffers() {
    // The old pointers are overwritten, so a second call without free_work_buffers would lose the
    // first blocks.
    for (uint16_t*& p : kit_palettes) p = static_cast<uint16_t*>(MEM_Alloc(KIT_PALETTE_BYTES, 0));
}

void free_work_buffers() {
    for (uint16_t*& p : kit_palettes) {
        if (p) MEM_Free(p);
        // Nulling the pointer lets this run again without freeing a block twice.
        p = nullptr;
    }
}
