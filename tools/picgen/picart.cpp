/*
 * Builds palettes of 6-bit components and draws pictures in 8-bit RGB, then turns pictures into
 * indexed ones. A picture function replaces the caller's Image and paints from back to front,
 * since later shapes cover earlier ones, and text comes last. Text goes through FreeType, so a
 * font that cannot be used makes the function return false with a reason in error. table_picture
 * reaches the same drawing calls from lines of text. to_picture makes a palette from the image's
 * own colours, whereas park_picture matches a shot to the fixed menu palette; in both, index 0 has
 * a special role.
 */
#include "tools/picgen/picart.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "data/teams/team_table.h"
#include "tools/sprgen/palette.h"

namespace picart {

namespace {

constexpr double PI = 3.14159265358979323846;

// Dropping the low two bits maps 0-255 to 0-63: 255 becomes 63 and 235 becomes 58.
uint8_t six(int v) { return uint8_t(std::clamp(v, 0, 255) >> 2); }

void set6(Pal6& p, int index, Rgb c) {
    p[size_t(index) * 3] = six(c.r);
    p[size_t(index) * 3 + 1] = six(c.g);
    p[size_t(index) * 3 + 2] = six(c.b);
}

// 16 shades up to `top`, the darkest 1/16 of it.
void ramp(Pal6& p, int first, Rgb top) {
    // Shade s gets (s + 1) / 16 of the top colour, so the first is not black and the last is the
    // colour itself: a channel of 240 runs from 15 to 240, stored as 3 to 60. The 16 entries from
    // first must lie inside the palette.
    for (int s = 0; s < 16; ++s)
        set6(p, first + s, {uint8_t(top.r * (s + 1) / 16), uint8_t(top.g * (s + 1) / 16), uint8_t(top.b * (s + 1) / 16)});
}

Pal6 from_view(const sprgen::ViewPalette& v) {
    Pal6 p{};
    for (int i = 0; i < 256; ++i) set6(p, i, {v[size_t(i)].r, v[size_t(i)].g, v[size_t(i)].b});
    return p;
}

// A club's colour: the menu hue its logo is drawn in.
Rgb club_colour(int team) {
    // The 1 + skips hue 0, the greys, and shade 15 is the lightest of a hue. Team 0 reads entry 31
    // and team 14 entry 255; team 15 wraps round to the hue of team 0. The team must not be
    // negative.
    const sprgen::ViewPalette menu = sprgen::menu_view_palette();
    const sprgen::Rgb c = menu[size_t((1 + team % 15) * 16 + 15)];
    return {c.r, c.g, c.b};
}

Rgb mix(Rgb a, Rgb b, double t) {
    // The parameters are int so that y - x can go below zero when a channel falls. With t in 0 to
    // 1 the result stays between the two inputs and fits a byte.
    auto m = [t](int x, int y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Rgb quantised(Rgb c, int bits) {
    const int drop = 8 - bits;
    // Shifts bind tighter than |, so this keeps the top bits and copies the highest of them into
    // the freed low ones. At 5 bits 200 becomes 200 | 6 = 206, 255 stays 255 and 0 stays 0;
    // without the copy white would sink to 248.
    auto q = [drop](uint8_t v) { return uint8_t((v >> drop) << drop | (v >> drop) << drop >> (8 - drop)); };
    return {q(c.r), q(c.g), q(c.b)};
}

// Squared distance without the root, which is enough because callers just compare two results.
int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// One number per colour, so it can serve as a map key and be unpacked again by shifting.
uint32_t key(Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

}  // namespace

Pal6 menu_palette() { return from_view(sprgen::menu_view_palette()); }

Pal6 kit_palette(int team, bool home) {
    // Starting from the full kit view palette keeps its other entries; the three ramps replace 16
    // entries apiece. Jersey and trim swap colours between home and away, while the pants go from
    // light to grey.
    Pal6 p = from_view(sprgen::kit_view_palette());
    const Rgb club = club_colour(team);
    const Rgb light{235, 235, 240}, grey{170, 172, 180};
    ramp(p, sprgen::KIT_JERSEY, home ? light : club);
    ramp(p, sprgen::KIT_TRIM, home ? club : light);
    ramp(p, sprgen::KIT_PANTS, home ? light : grey);
    return p;
}

Pal6 skin_palette(Skin skin) {
    Pal6 p = from_view(sprgen::kit_view_palette());
    const Rgb tone = skin == Skin::White ? Rgb{240, 190, 150} : skin == Skin::Black ? Rgb{125, 80, 55} : Rgb{205, 150, 105};
    const Rgb hair = skin == Skin::White ? Rgb{120, 80, 45} : skin == Skin::Black ? Rgb{35, 25, 20} : Rgb{55, 35, 25};
    // The four ramps start at 64, 80, 96 and 112, and just the one at 80 takes the hair colour.
    for (int first = 64; first < 128; first += 16) ramp(p, first, first == 80 ? hair : tone);
    return p;
}

void Image::rect(int x0, int y0, int x1, int y1, Rgb c) {
    // Clipping the loop bounds lets callers pass rectangles partly or wholly outside the image; an
    // empty or reversed one paints nothing.
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) px[size_t(y) * size_t(w) + size_t(x)] = c;
}

void Image::vgradient(int x0, int y0, int x1, int y1, Rgb top, Rgb bottom, int steps) {
    const int rows = std::max(1, y1 - y0);
    for (int y = y0; y < y1; ++y) {
        // Integer division makes bands of nearly equal height. With 400 rows and 24 steps, rows
        // 0-16 are band 0, row 17 starts band 1 and row 399 is in band 23, which gets exactly the
        // bottom colour. Steps must be at least 1.
        const int band = std::min(steps - 1, (y - y0) * steps / rows);
        // A single step has no span to divide by, so it paints the top colour throughout.
        rect(x0, y, x1, y + 1, mix(top, bottom, steps > 1 ? double(band) / (steps - 1) : 0.0));
    }
}

void Image::ellipse(double cx, double cy, double rx, double ry, Rgb c) {
    // Walks the bounding box and tests pixel centres, hence the 0.5. Parts outside the image are
    // dropped by put, so centres near or beyond an edge are fine.
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) put(x, y, c);
        }
}

void Image::polygon(const std::vector<std::pair<double, double>>& pts, Rgb c) {
    if (pts.size() < 3) return;
    for (int y = 0; y < h; ++y) {
        // The scan line runs through the pixel centres of the row.
        const double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto [ax, ay] = pts[i];
            const auto [bx, by] = pts[(i + 1) % pts.size()];
            // The test takes in one end of an edge and leaves out the other, so a corner lying on
            // the scan line is counted once where the outline passes through and the crossings
            // stay even in number. A level edge fails both halves, which also keeps by - ay from
            // being zero.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) xs.push_back(ax + (sy - ay) * (bx - ax) / (by - ay));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i] - 0.5)); x < int(std::ceil(xs[i + 1] - 0.5)); ++x) put(x, y, c);
    }
}

// Centred text takes two passes: pass 0 adds up the advances to find the width, pass 1 draws.
// Left-aligned text starts at pass 1. If a character fails to load there, the ones before it stay
// on the image.
bool draw_text(Image& image, const Font& font, int x, int y, const std::string& text, Rgb colour, bool centred,
               std::string& error) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib)) {
        error = "FreeType did not start";
        return false;
    }
    // The size is set after the face has opened, and a failure of either gives the same error. A
    // width of 0 tells FreeType to use the height for both.
    bool ok = !FT_New_Face(lib, font.file.c_str(), 0, &face) && !FT_Set_Pixel_Sizes(face, 0, FT_UInt(font.pixel_size));
    if (!ok) error = "cannot read the font " + font.file;
    for (int pass = centred ? 0 : 1; ok && pass < 2; ++pass) {
        int pen = x;
        // Text is taken byte by byte as character codes 0-255; unsigned char keeps codes above 127
        // from turning negative.
        for (unsigned char ch : text) {
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) {
                error = font.file + ": no glyph for '" + char(ch) + "'";
                ok = false;
                break;
            }
            const FT_GlyphSlot g = face->glyph;
            if (pass == 1) {
                const FT_Bitmap& bm = g->bitmap;
                for (unsigned r = 0; r < bm.rows; ++r)
                    for (unsigned col = 0; col < bm.width; ++col) {
                        // bitmap_top counts upwards from the baseline to the glyph's first row,
                        // while image rows count downwards, so it is subtracted.
                        const int px = pen + g->bitmap_left + int(col), py = y - g->bitmap_top + int(r);
                        // Needed before the blend below, because at does not check its
                        // coordinates.
                        if (px < 0 || py < 0 || px >= image.w || py >= image.h) continue;
                        // Rows are pitch bytes apart, which may be more than the glyph's width.
                        const uint8_t cover = bm.buffer[int(r) * bm.pitch + int(col)];
                        // Four levels of coverage keep the picture's colours few.
                        const double t = std::round(cover / 255.0 * 4) / 4;
                        // A coverage of 100 rounds to 2 / 4, an even blend with what is already on
                        // the image. Coverage that rounds to zero leaves the pixel alone.
                        if (t > 0) image.put(px, py, mix(image.at(px, py), colour, t));
                    }
            }
            // FreeType gives the advance in 64ths of a pixel.
            pen += int(g->advance.x >> 6);
        }
        // The pen now stands at the end of the text, so pen - x is its width: a width of 101 moves
        // the start 50 pixels left.
        if (pass == 0) x -= (pen - x) / 2;
    }
    // The face belongs to the library and has to go first. It is still null if the font did not
    // open.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

// The image must hold at least one pixel, since the top-left one is read without a check. Its
// colour becomes index 0, which overlays rely on for their transparent colour.
pcxw::Picture to_picture(const Image& image) {
    // Five bits a channel are all the display shows.
    std::vector<Rgb> px(image.px.size());
    std::map<uint32_t, size_t> counts;
    // Stores the reduced colour and counts it in one step; later steps work on px, not on the
    // image's own pixels.
    for (size_t i = 0; i < px.size(); ++i) ++counts[key(px[i] = quantised(image.px[i], 5))];
    // The top-left colour first (index 0), then the most used.
    std::vector<Rgb> palette{px[0]};
    std::vector<std::pair<size_t, uint32_t>> by_use;
    for (auto [k, n] : counts)
        if (k != key(px[0])) by_use.emplace_back(n, k);
    // Most used first; equal counts go by colour key, so the same image gives the same palette
    // order on each run.
    std::sort(by_use.begin(), by_use.end(), [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    for (size_t i = 0; i < by_use.size() && palette.size() < 256; ++i)
        palette.push_back({uint8_t(by_use[i].second >> 16), uint8_t(by_use[i].second >> 8), uint8_t(by_use[i].second)});
    std::map<uint32_t, uint8_t> index;
    for (size_t i = 0; i < palette.size(); ++i) index[key(palette[i])] = uint8_t(i);

    pcxw::Picture out;
    out.width = uint32_t(image.w);
    out.height = uint32_t(image.h);
    out.pixels.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        auto it = index.find(key(px[i]));
        // A colour that did not make the 256 takes the nearest one that did. The answer goes into
        // index, so the search runs once per colour rather than once per pixel.
        if (it == index.end()) {
            size_t best = 0;
            for (size_t j = 1; j < palette.size(); ++j)
                if (distance(palette[j], px[i]) < distance(palette[best], px[i])) best = j;
            it = index.emplace(key(px[i]), uint8_t(best)).first;
        }
        out.pixels[i] = it->second;
    }
    for (size_t i = 0; i < palette.size(); ++i) {
        out.palette[i * 3] = palette[i].r;
        out.palette[i * 3 + 1] = palette[i].g;
        out.palette[i * 3 + 2] = palette[i].b;
    }
    return out;
}

namespace {

const Rgb WHITE{250, 250, 245}, CREAM{244, 232, 200}, INK{40, 30, 25}, RED{200, 40, 40}, GOLD{240, 200, 70},
    NAVY{18, 28, 70}, NIGHT{10, 14, 40};

Font font(const std::string& dir, const char* file, int size) { return {dir + "/" + file, size}; }

// A baseball: a white ball with two red seams.
void baseball(Image& im, double cx, double cy, double r) {
    // The grey disc is 2 pixels larger and drawn first, so it shows as a rim round the ball.
    im.ellipse(cx, cy, r + 2, r + 2, {60, 60, 60});
    im.ellipse(cx, cy, r, r, WHITE);
    for (int side = -1; side <= 1; side += 2)
        for (int k = -10; k <= 10; ++k) {
            // The angle runs from -75 to 75 degrees. A seam lies 0.6 r from the centre at its
            // middle and about 0.86 r at its ends, so the two bow towards each other. At r = 70
            // the dots are 9 pixels wide and at most about 7 apart, which joins them into a line.
            const double a = k * PI / 24;
            const double sx = cx + side * (r * 0.95 - r * 0.35 * std::cos(a)), sy = cy + r * 0.8 * std::sin(a);
            im.ellipse(sx, sy, r * 0.05 + 1, r * 0.05 + 1, RED);
        }
}

void star(Image& im, double cx, double cy, double r, Rgb c) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternating between the full radius and 0.42 of it. Rows
        // count downwards, so -PI / 2 puts the first point at the top.
        const double a = -PI / 2 + i * PI / 5, rr = i % 2 ? r * 0.42 : r;
        pts.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    im.polygon(pts, c);
}

// Text with a shadow one step down and right.
bool shadowed(Image& im, const Font& f, int x, int y, const std::string& text, Rgb c, std::string& error) {
    // The black copy goes first so the text covers it. Both are centred on x.
    return draw_text(im, f, x + 3, y + 3, text, {0, 0, 0}, true, error) && draw_text(im, f, x, y, text, c, true, error);
}

}  // namespace

bool loading_picture(const std::string& dir, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, NIGHT);
    im.vgradient(0, 0, PICTURE_W, PICTURE_H, NIGHT, {30, 60, 120}, 24);
    // A stripe moves 400 pixels right on its way from the bottom to the top, so the first starts
    // at -400 to reach the top-left corner. Stripes and gaps are both 40 wide.
    for (int x = -400; x < PICTURE_W; x += 80)
        im.polygon({{double(x), 400}, {x + 40.0, 400}, {x + 440.0, 0}, {x + 400.0, 0}}, {24, 40, 90});
    baseball(im, 320, 170, 70);
    return shadowed(im, font(dir, "DejaVuSans-Bold.ttf", 44), 320, 320, "LOADING", WHITE, error) &&
           draw_text(im, font(dir, "DejaVuSans.ttf", 18), 320, 360, "QUILLMARK 97", {170, 190, 230}, true, error);
}

bool ticket_picture(const std::string& dir, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, {70, 40, 25});
    im.vgradient(0, 0, PICTURE_W, PICTURE_H, {90, 55, 30}, {45, 25, 15}, 16);
    // The ticket with notched corners and a torn stub edge on the right.
    const Rgb shadow{30, 18, 10};
    im.rect(64, 64, 596, 356, shadow);
    im.rect(56, 56, 588, 348, CREAM);
    // Discs in a brown close to the middle of the backdrop gradient, painted over the corners,
    // look like notches cut from the card.
    for (auto [cx, cy] : {std::pair{56, 56}, {588, 56}, {56, 348}, {588, 348}}) im.ellipse(cx, cy, 18, 18, {70, 42, 24});
    for (int y = 78; y < 330; y += 14) im.ellipse(552, y, 3, 3, {200, 185, 150});
    im.rect(64, 64, 580, 70, RED);
    im.rect(64, 334, 580, 340, RED);
    // The two logo boxes.
    for (auto [x, y] : {std::pair{125, 105}, {470, 285}}) {
        // A 64 x 64 logo at (x, y) gets 3 pixels of light margin and 3 of ink round it. The labels
        // below are centred on the boxes: 125 + 32 = 157 and 470 + 32 = 502.
        im.rect(x - 6, y - 6, x + 70, y + 70, INK);
        im.rect(x - 3, y - 3, x + 67, y + 67, {255, 250, 235});
    }
    const Font big = font(dir, "DejaVuSerif-Bold.ttf", 40), mid = font(dir, "DejaVuSerif-Bold.ttf", 22),
               small = font(dir, "DejaVuSans-Bold.ttf", 14);
    return draw_text(im, big, 360, 150, "ADMIT ONE", INK, true, error) &&
           draw_text(im, small, 157, 198, "VISITORS", INK, true, error) &&
           draw_text(im, mid, 320, 225, "VS", RED, true, error) &&
           draw_text(im, small, 502, 275, "HOME", INK, true, error) &&
           draw_text(im, mid, 290, 290, "QUILLMARK 97", INK, true, error) &&
           draw_text(im, small, 290, 314, "GAME DAY  -  ROW F  -  SEAT 7", {110, 80, 60}, true, error);
}

bool all_star_picture(const std::string& dir, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, NIGHT);
    im.vgradient(0, 0, PICTURE_W, PICTURE_H, NIGHT, NAVY, 20);
    // A fixed seed gives the same sky on each run. The unsigned multiplication wraps by design,
    // and the low 8 bits are shifted out because they repeat quickly in such a generator.
    uint32_t seed = 1997;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double x = (seed >> 8) % PICTURE_W;
        seed = seed * 1103515245u + 12345u;
        const double y = (seed >> 8) % PICTURE_H;
        // Radii run from 3 to 8, and one star in three is gold.
        star(im, x, y, 3 + (seed >> 20) % 6, i % 3 ? Rgb{200, 210, 240} : GOLD);
    }
    star(im, 320, 150, 80, GOLD);
    star(im, 320, 150, 60, {250, 225, 110});
    return shadowed(im, font(dir, "DejaVuSerif-Bold.ttf", 52), 320, 300, "ALL-STAR GAME", WHITE, error) &&
           draw_text(im, font(dir, "DejaVuSans.ttf", 20), 320, 345, "QUILLMARK 97", {200, 210, 240}, true, error);
}

bool menu_picture(const std::string& dir, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, NIGHT);
    // Evening sky, the stands with their lights, then the mown field.
    im.vgradient(0, 0, PICTURE_W, 180, {12, 20, 60}, {90, 110, 170}, 24);
    im.polygon({{0, 130}, {110, 110}, {320, 100}, {530, 110}, {640, 130}, {640, 215}, {0, 215}}, {40, 40, 55});
    im.polygon({{0, 165}, {320, 150}, {640, 165}, {640, 215}, {0, 215}}, {60, 58, 70});
    for (int x = 14; x < PICTURE_W; x += 22)
        for (int row = 0; row < 3; ++row) im.rect(x, 170 + row * 13, x + 10, 175 + row * 13, {95, 90, 100});
    for (int x : {60, 200, 440, 580}) {
        im.rect(x - 2, 60, x + 2, 112, {70, 70, 80});
        im.rect(x - 16, 48, x + 16, 62, {255, 250, 210});
    }
    const Rgb light_grass{60, 150, 60}, dark_grass{45, 125, 50};
    im.rect(0, 215, PICTURE_W, PICTURE_H, dark_grass);
    // Mown strips 40 wide at the horizon fan out to five times their distance from x = 320 at the
    // bottom: the one at 320-360 ends at 320-520. The outer ones run off the picture and are
    // clipped.
    for (int k = -8; k < 9; k += 2) {
        const double a = 320 + k * 40.0, b = a + 40;
        im.polygon({{a, 215}, {b, 215}, {320 + (b - 320) * 5.0, 400}, {320 + (a - 320) * 5.0, 400}}, light_grass);
    }
    // The infield from behind home plate.
    im.polygon({{320, 240}, {520, 320}, {320, 420}, {120, 320}}, {170, 120, 70});
    // Grass laid inside the brown diamond leaves its border showing as the base paths.
    im.polygon({{320, 262}, {470, 322}, {320, 392}, {170, 322}}, light_grass);
    im.ellipse(320, 320, 22, 12, {170, 120, 70});
    for (auto [x, y] : {std::pair{320, 244}, {514, 320}, {126, 320}}) im.rect(x - 6, y - 4, x + 6, y + 4, WHITE);
    // Painted late, to cover the join between stands and grass at row 215.
    im.rect(0, 213, PICTURE_W, 216, {30, 80, 40});
    // The screens' title plaques stand at the top; the picture's own name sits below the buttons.
    return draw_text(im, font(dir, "DejaVuSans-Bold.ttf", 14), 320, 397, "Q U I L L M A R K   9 7", WHITE, true, error);
}

namespace {

bool read_rgb(std::istringstream& in, Rgb& c) {
    // Read as int, because >> into a uint8_t would take a single character. On failure c is left
    // as it was.
    int r, g, b;
    if (!(in >> r >> g >> b) || r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255) return false;
    c = {uint8_t(r), uint8_t(g), uint8_t(b)};
    return true;
}

// One command of a table on the image; false with the reason.
bool table_command(const std::string& dir, const std::string& line, Image& im, std::string& error) {
    std::istringstream in(line);
    std::string op;
    in >> op;
    Rgb a{}, b{};
    if (op == "fill") {
        // The comma operator sets error to the expected form of the command and then returns
        // false; the other commands do the same.
        if (!read_rgb(in, a)) return error = "fill R G B", false;
        std::fill(im.px.begin(), im.px.end(), a);
        return true;
    }
    if (op == "gradient") {
        int x0, y0, x1, y1, steps;
        // vgradient needs at least one step, so smaller counts are refused here.
        if (!(in >> x0 >> y0 >> x1 >> y1) || !read_rgb(in, a) || !read_rgb(in, b) || !(in >> steps) || steps < 1)
            return error = "gradient X0 Y0 X1 Y1 R G B R G B STEPS", false;
        im.vgradient(x0, y0, x1, y1, a, b, steps);
        return true;
    }
    if (op == "rect") {
        int x0, y0, x1, y1;
        if (!(in >> x0 >> y0 >> x1 >> y1) || !read_rgb(in, a)) return error = "rect X0 Y0 X1 Y1 R G B", false;
        im.rect(x0, y0, x1, y1, a);
        return true;
    }
    if (op == "frame") {
        int x0, y0, x1, y1, w;
        if (!(in >> x0 >> y0 >> x1 >> y1 >> w) || w < 1 || !read_rgb(in, a))
            return error = "frame X0 Y0 X1 Y1 WIDTH R G B", false;
        im.rect(x0, y0, x1, y0 + w, a);
        im.rect(x0, y1 - w, x1, y1, a);
        im.rect(x0, y0, x0 + w, y1, a);
        im.rect(x1 - w, y0, x1, y1, a);
        return true;
    }
    if (op == "ellipse") {
        double cx, cy, rx, ry;
        if (!(in >> cx >> cy >> rx >> ry) || !read_rgb(in, a)) return error = "ellipse CX CY RX RY R G B", false;
        im.ellipse(cx, cy, rx, ry, a);
        return true;
    }
    if (op == "text") {
        std::string file, place;
        int size, x, y;
        if (!(in >> file >> size >> x >> y) || !read_rgb(in, a) || !(in >> place))
            return error = "text FONT SIZE X Y R G B left|centre|shadow \"TEXT\"", false;
        std::string rest;
        std::getline(in, rest);
        // First and last quote, so quotes inside the text are kept. Two quotes side by side give
        // an empty text; a lone quote makes q0 equal q1 and is refused.
        const size_t q0 = rest.find('"'), q1 = rest.rfind('"');
        if (q0 == std::string::npos || q1 == q0) return error = "the text goes in double quotes", false;
        const std::string text = rest.substr(q0 + 1, q1 - q0 - 1);
        const Font f = font(dir, file.c_str(), size);
        if (place == "left") return draw_text(im, f, x, y, text, a, false, error);
        if (place == "centre") return draw_text(im, f, x, y, text, a, true, error);
        if (place == "shadow") return shadowed(im, f, x, y, text, a, error);
        return error = "left, centre or shadow, not " + place, false;
    }
    return error = "no command " + op, false;
}

}  // namespace

bool table_picture(const std::string& dir, const std::string& table, Image& im, std::string& error) {
    im = Image(PICTURE_W, PICTURE_H, {0, 0, 0});
    std::istringstream lines(table);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error matches the table's own
    // lines. Drawing stops at the first bad line, with the earlier commands already on the image.
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        if (!table_command(dir, line.substr(start), im, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

// rgb must hold width x height x 3 bytes; the size is not checked.
pcxw::Picture park_picture(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    // The sky: from the top of each column down, light and bluish or white, until the first
    // pixel that is not (the stands, a board, a roof).
    std::vector<uint8_t> sky(size_t(width) * height, 0);
    for (uint32_t x = 0; x < width; ++x)
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            const int r = p[0], g = p[1], b = p[2];
            // Blue may fall short of red or green by at most 10. (150, 160, 150) passes as sky;
            // (200, 180, 150) does not, and ends the column, so bright patches lower down are not
            // taken for sky.
            if (!(b >= 140 && b + 10 >= r && b + 10 >= g && std::min({r, g, b}) >= 100)) break;
            sky[size_t(y) * width + x] = 1;
        }
    const Pal6 pal = menu_palette();
    pcxw::Picture out;
    out.width = PARK_PICTURE_W;
    out.height = PARK_PICTURE_H;
    out.pixels.assign(size_t(out.width) * out.height, 0);
    // Widens 6 bits to 8 by repeating the top two: 63 becomes 255 and 32 becomes 130. The colour
    // search below compares against these values.
    for (int i = 0; i < int{PALETTE_ENTRIES} * 3; ++i) out.palette[size_t(i)] = static_cast<uint8_t>(pal[size_t(i)] << 2 | pal[size_t(i)] >> 4);
    // Each picture pixel averages its block of the shot; a block mostly of sky is keyed (index 0).
    for (uint32_t oy = 0; oy < out.height; ++oy)
        for (uint32_t ox = 0; ox < out.width; ++ox) {
            // From 640 to 400 columns the blocks are 1 or 2 wide: column 0 takes 0, column 1 takes
            // 1-2, column 2 takes 3. The max keeps at least one pixel in a block when the shot is
            // smaller than the picture, so n is not zero.
            const uint32_t x0 = ox * width / out.width, x1 = std::max(x0 + 1, (ox + 1) * width / out.width);
            const uint32_t y0 = oy * height / out.height, y1 = std::max(y0 + 1, (oy + 1) * height / out.height);
            int sum[3] = {0, 0, 0}, n = 0, skies = 0;
            for (uint32_t y = y0; y < y1; ++y)
                for (uint32_t x = x0; x < x1; ++x, ++n) {
                    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    skies += sky[size_t(y) * width + x];
                }
            // The pixel keeps the 0 it was assigned above. An even split counts as picture, not
            // sky.
            if (skies * 2 > n) continue;
            // The search starts at 1 so that dark parts of the park cannot land on the keyed index
            // 0. On a tie the lower index wins.
            int best = 1, best_d = 1 << 30;
            for (int i = 1; i < int{PALETTE_ENTRIES}; ++i) {
                int d = 0;
                for (int c = 0; c < 3; ++c) {
                    const int e = sum[c] / n - out.palette[size_t(i * 3 + c)];
                    d += e * e;
                }
                if (d < best_d) best_d = d, best = i;
            }
            out.pixels[size_t(oy) * out.width + ox] = static_cast<uint8_t>(best);
        }
    return out;
}

}  // namespace picart
