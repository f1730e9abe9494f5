// The game folder's palettes and full-screen pictures: the menu palette of 16
// hues x 16 shades, a home and an away kit palette per team, three skin
// palettes, and the 640 x 400 pictures drawn by program.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/palette.h"
#include "tools/pcxwrite/pcxwriter.h"

namespace picart {

using Pal6 = std::array<uint8_t, PALETTE_BYTES>;  // 6-bit components

// The menu palette: index = hue x 16 + shade, shade 15 the lightest; index 1
// (the darkest grey) is the shadow colour.
Pal6 menu_palette();
// A club's kit: jersey, trim and pants in its colour (home: light jersey,
// away: jersey in the club colour), the skin range 64-127 a light skin.
Pal6 kit_palette(int team, bool home);
enum class Skin { White, Black, Latin };
// Entries 64-79 the skin, 80-95 the hair, 96-127 the skin again.
Pal6 skin_palette(Skin skin);

// 8-bit RGB drawing surface.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Image(int width, int height, Rgb fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    Rgb at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    void rect(int x0, int y0, int x1, int y1, Rgb c);  // [x0, x1) x [y0, y1)
    // Rows y0..y1-1 from `top` to `bottom` in `steps` bands.
    void vgradient(int x0, int y0, int x1, int y1, Rgb top, Rgb bottom, int steps);
    void ellipse(double cx, double cy, double rx, double ry, Rgb c);
    // A filled convex or concave polygon (even-odd rule).
    void polygon(const std::vector<std::pair<double, double>>& points, Rgb c);
};

// Text from an outline font: the left end of the baseline at (x, y), or
// centred on x. False with a reason when the font cannot be used.
struct Font {
    std::string file;
    int pixel_size;
};
bool draw_text(Image& image, const Font& font, int x, int y, const std::string& text, Rgb colour, bool centred,
               std::string& error);

// The picture as at most 256 colours (channels reduced until they fit).
pcxw::Picture to_picture(const Image& image);

// The four pictures, 640 x 400; font_dir holds the DejaVu fonts.
constexpr int PICTURE_W = 640, PICTURE_H = 400;
bool loading_picture(const std::string& font_dir, Image& out, std::string& error);
// The ticket leaves two 64 x 64 boxes for the clubs' logos at (125, 105) and (470, 285).
bool ticket_picture(const std::string& font_dir, Image& out, std::string& error);
bool all_star_picture(const std::string& font_dir, Image& out, std::string& error);
bool menu_picture(const std::string& font_dir, Image& out, std::string& error);

// A park chooser's picture from a 640 x 400 shot of the park (RGB triples):
// scaled to 400 x 250, in the menu palette, the sky index 0 (keyed).
constexpr uint32_t PARK_PICTURE_W = 400, PARK_PICTURE_H = 250;
pcxw::Picture park_picture(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

// A picture drawn from a source table, one command a line ('#' starts a comment):
//   fill R G B
//   gradient X0 Y0 X1 Y1 R G B R G B STEPS   (top colour to bottom colour)
//   rect X0 Y0 X1 Y1 R G B                   ([X0, X1) x [Y0, Y1))
//   frame X0 Y0 X1 Y1 WIDTH R G B            (a rectangle's border inside it)
//   ellipse CX CY RX RY R G B
//   text FONT SIZE X Y R G B left|centre|shadow "TEXT"   (FONT a file of font_dir)
// False with the line and the reason when a line cannot be read or drawn.
bool table_picture(const std::string& font_dir, const std::string& table, Image& out, std::string& error);

}  // namespace picart
