// A raster of 8-bit colour indices with the few drawing primitives the
// generated sprite art needs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sprgen {

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Canvas() = default;
    Canvas(int width, int height, uint8_t fill = 0) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    uint8_t at(int x, int y) const { return (x >= 0 && y >= 0 && x < w && y < h) ? px[size_t(y) * size_t(w) + size_t(x)] : 0; }
    void rect(int x0, int y0, int x1, int y1, uint8_t c);  // [x0, x1) x [y0, y1)
    void frame(int x0, int y0, int x1, int y1, uint8_t c);  // one-pixel outline
    void disc(double cx, double cy, double r, uint8_t c);
    void ellipse(double cx, double cy, double rx, double ry, uint8_t c);
    // A segment of the given width with round ends.
    void capsule(double x0, double y0, double x1, double y1, double width, uint8_t c);
    void blit(const Canvas& src, int x, int y);  // index 0 of src is transparent
};

// A small built-in 5 x 7 pixel font for labels on generated art: capitals,
// digits and a few signs.
void draw_label(Canvas& c, int x, int y, const std::string& text, uint8_t colour, int scale = 1);
int label_width(const std::string& text, int scale = 1);

}  // namespace sprgen
