/*
 * Draws simple shapes and text into a raster of colour indices by testing or filling one pixel at
 * a time. Nothing is blended: a later shape replaces what lies under it, so callers draw from back
 * to front. The shapes may reach past the edges, because writes go through put, which ignores
 * outside pixels, or through rect, which clips its bounds first. Labels are built from rect, one
 * square for each lit dot of a glyph.
 */
#include "tools/sprgen/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sprgen {

// Clipping the bounds up front allows direct writes without a check per pixel. A rectangle that is
// reversed or wholly outside leaves the loops empty.
void Canvas::rect(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) px[size_t(y) * size_t(w) + size_t(x)] = c;
}

void Canvas::frame(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int x = x0; x < x1; ++x) {
        put(x, y0, c);
        // The far edges are exclusive, as in rect, so the last row and column drawn are y1 - 1 and
        // x1 - 1.
        put(x, y1 - 1, c);
    }
    for (int y = y0; y < y1; ++y) {
        put(x0, y, c);
        put(x1 - 1, y, c);
    }
}

void Canvas::disc(double cx, double cy, double r, uint8_t c) { ellipse(cx, cy, r, r, c); }

void Canvas::ellipse(double cx, double cy, double rx, double ry, uint8_t c) {
    // Also keeps the divisions below from a zero radius.
    if (rx <= 0 || ry <= 0) return;
    const int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
    const int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Measures from pixel centres, hence the 0.5. A circle of radius 1 around (2, 2)
            // covers the four pixels from (1, 1) to (2, 2), whose centres lie about 0.71 away.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) put(x, y, c);
        }
}

void Canvas::capsule(double x0, double y0, double x1, double y1, double width, uint8_t c) {
    // The radius never drops below half a pixel, so that very thin lines do not break up.
    const double r = std::max(width / 2, 0.5);
    const int bx0 = int(std::floor(std::min(x0, x1) - r)), bx1 = int(std::ceil(std::max(x0, x1) + r));
    const int by0 = int(std::floor(std::min(y0, y1) - r)), by1 = int(std::ceil(std::max(y0, y1) + r));
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const double px_ = x + 0.5, py_ = y + 0.5;
            // Finds the point of the segment nearest to the pixel centre; clamping t gives the
            // round ends. For a segment from (0, 0) to (10, 0), a centre at x = 12.5 has t = 1.25,
            // cut to 1, and is measured from the end point. A segment without length becomes a
            // disc.
            double t = len2 > 0 ? ((px_ - x0) * dx + (py_ - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - px_, ey = y0 + t * dy - py_;
            if (ex * ex + ey * ey <= r * r) put(x, y, c);
        }
}

void Canvas::blit(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            if (uint8_t v = src.at(i, j)) put(x + i, y + j, v);
}

namespace {

// Rows of 5 bits, top first.
struct Glyph5x7 {
    char c;
    // Bit 16 is the leftmost column and bit 1 the rightmost, so 17 lights the two outer columns
    // and 31 the full row.
    uint8_t rows[7];
};

constexpr Glyph5x7 GLYPHS[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},    {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {30, 1, 1, 14, 1, 1, 30}},     {'4', {2, 6, 10, 18, 31, 2, 2}},   {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},     {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}},
    {'F', {31, 16, 16, 30, 16, 16, 16}}, {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},    {'K', {17, 18, 20, 24, 20, 18, 17}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}}, {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}}, {'W', {17, 17, 17, 21, 21, 21, 10}},
    {'X', {17, 17, 10, 4, 10, 17, 17}},  {'Y', {17, 17, 10, 4, 4, 4, 4}},   {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'+', {0, 4, 4, 31, 4, 4, 0}},     {'.', {0, 0, 0, 0, 0, 12, 12}},
    {'!', {4, 4, 4, 4, 4, 0, 4}},        {'?', {14, 17, 1, 2, 4, 0, 4}},    {'/', {1, 1, 2, 4, 8, 16, 16}},
};

// Small letters are drawn as capitals. A character without a glyph, such as a space, gives
// nullptr.
const Glyph5x7* find_glyph(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph5x7& g : GLYPHS)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

// Each character takes five columns and a gap, and the gap after the last is taken off: two
// characters at scale 2 are 24 - 2 = 22 pixels wide.
int label_width(const std::string& text, int scale) { return text.empty() ? 0 : int(text.size()) * 6 * scale - scale; }

void draw_label(Canvas& c, int x, int y, const std::string& text, uint8_t colour, int scale) {
    for (char ch : text) {
        if (const Glyph5x7* g = find_glyph(ch))
            for (int r = 0; r < 7; ++r)
                for (int b = 0; b < 5; ++b)
                    if (g->rows[r] & (16 >> b)) c.rect(x + b * scale, y + r * scale, x + (b + 1) * scale, y + (r + 1) * scale, colour);
        // Advances even when there was no glyph, so a space leaves a blank cell and the text keeps
        // the width label_width gives.
        x += 6 * scale;
    }
}

}  // namespace sprgen
