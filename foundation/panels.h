// 2D primitives besides sprites: filled rectangles, menu panels with bevelled
// frames from the "gmnu" set and gradient fills, lines, spans and two-pixel
// outlines, the save of a screen block, and the six team-kit palettes.
#pragma once
#include <cstdint>

struct SpriteImage;

// A saved screen block.
struct ScreenRect {
    uint8_t* pixels;
    int16_t x, y, w, h;
};

constexpr int KIT_PALETTES = 6;
constexpr uint32_t KIT_PALETTE_BYTES = 512;
// Home kit with white, black and Latin skin, then the away kit with the same.
extern uint16_t* kit_palettes[KIT_PALETTES];

// Columns x0..x1 inclusive of rows y0..y1-1, clipped to the target (pitch
// pixels a row, height rows). 8-bit targets get the index, 16-bit targets the
// menu palette's pixel with bit 15 set.
void fill_rect(uint8_t* dst, int32_t pitch, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               uint8_t colour);
// A "gmnu" frame with its hot spot at (x, y), in the menu palette.
void draw_panel_piece(uint8_t* dst, int32_t pitch, int32_t height, int frame, int32_t x, int32_t y);
// Style 1 uses frames 8-15, any other style frames 0-7.
void draw_bevel_frame(int style, uint8_t* dst, int32_t pitch, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1);
void draw_panel(int style, uint8_t* dst, int32_t pitch, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                int32_t y1, uint8_t colour);
// n bands of the ramp's colours top to bottom, the remainder rows spread over
// them; n = 0 draws only the frame.
void draw_gradient_panel(int style, uint8_t* dst, int32_t pitch, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1, const uint8_t* ramp, uint16_t n);

using LinePlot = void (*)(int32_t x, int32_t y);
// Bresenham from the upper end: max(|dx|, |dy|) + 1 points.
void walk_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, LinePlot plot);
// A one-pixel line into an 8-bit surface of width x height bytes.
void draw_line(uint8_t* surface, int32_t width, int32_t height, uint8_t colour, int16_t x0, int16_t y0, int16_t x1,
               int16_t y1);

// Spans x0..x1-1 of row y, or y0..y1-1 of column x (ends ordered first),
// clipped to the target; a row or column outside the target draws nothing.
// 16-bit targets get palette[colour].
void draw_hline(SpriteImage* target, uint8_t colour, const uint16_t* palette, int32_t x0, int32_t x1, int32_t y);
void draw_vline(SpriteImage* target, uint8_t colour, const uint16_t* palette, int32_t x, int32_t y0, int32_t y1);
// A vertical span when x0 = x1, a horizontal one when y0 = y1, else nothing.
void draw_span_pair(SpriteImage* target, uint8_t colour, const uint16_t* palette, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1);
// A two-pixel outline of [x0, x1) x [y0, y1).
void draw_thick_frame(SpriteImage* target, uint8_t colour, const uint16_t* palette, int32_t x0, int32_t y0,
                      int32_t x1, int32_t y1);

// Copies a w x h block of the surface into the record's buffer after moving it
// inside the surface, and records where it came from.
void save_screen_rect(const uint8_t* surface, int32_t x, int32_t y, int32_t pitch, int32_t height, int32_t w,
                      int32_t h, ScreenRect* out);

// "pal\" + the team's asset prefix + suffix, converted into 256 display pixels;
// a missing or short file gives black for what it lacks.
void load_team_palette(int team, const char* suffix, uint16_t* out);
void alloc_work_buffers();
void free_work_buffers();
