#include "tools/sprgen/fonts.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

#include "tools/sprgen/canvas.h"
#include "tools/sprgen/palette.h"

namespace sprgen {

namespace {

// The menus' own glyphs in every font: "$" is the on-mark before a chosen
// option, "[", "\\" and "]" the left end, the middle and the right end of a
// capsule button around a text (each advancing by its hot-spot x, half its
// width, so that pieces overlap into one band).
void add_menu_glyphs(sprw::Set& font) {
    const sprw::Frame& a = font.frames[size_t('A' - '!')];
    const int cap = std::max(4, a.hot_y);  // rows of a capital above the baseline
    {
        const int d = std::max(4, cap * 2 / 3);
        Canvas c(d, d, 0);
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) {
                const int m = std::abs(2 * x - (d - 1)) + std::abs(2 * y - (d - 1));
                if (m <= d - 1) c.put(x, y, FONT_COLOUR);
            }
        font.frames[size_t('$' - '!')] = sprw::MakeFrame(d, d, 0, (cap + d) / 2, std::move(c.px));
    }
    const int h = cap + std::max(6, cap * 5 / 6) + 2;  // a band from above the capitals to below the descenders
    const int top = cap + std::max(3, cap / 2);        // rows above the baseline
    const int r = h / 2;
    const uint8_t edge = menu_colour(HUE_NAVY, 2), fill = menu_colour(HUE_BLUE, 6),
                  light = menu_colour(HUE_BLUE, 10);
    auto band = [&](Canvas& c, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < h; ++y) c.put(x, y, y == 0 || y == h - 1 ? edge : y < h / 3 ? light : fill);
    };
    auto end = [&](bool left) {
        const int w = 2 * r;
        Canvas c(w, h, 0);
        // The round end on its outer half, the band on its inner half.
        const double cx = left ? r : w - r - 1;
        c.disc(cx, (h - 1) / 2.0, r, edge);
        c.disc(cx, (h - 1) / 2.0, r - 1, fill);
        if (left) band(c, r, w);
        else band(c, 0, w - r);
        return sprw::MakeFrame(w, h, w / 2, top, std::move(c.px));
    };
    font.frames[size_t('[' - '!')] = end(true);
    {
        const int w = std::max(4, cap);
        Canvas c(w, h, 0);
        band(c, 0, w);
        font.frames[size_t('\\' - '!')] = sprw::MakeFrame(w, h, w / 2, top, std::move(c.px));
    }
    font.frames[size_t(']' - '!')] = end(false);
}

}  // namespace

bool render_font(const std::string& font_file, int pixel_size, const std::string& set_name, sprw::Set& out,
                 std::string& error) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib)) {
        error = "FreeType did not start";
        return false;
    }
    bool ok = true;
    if (FT_New_Face(lib, font_file.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size))) {
        error = "cannot read the font " + font_file;
        ok = false;
    }
    out = {set_name, {}};
    for (int c = '!'; ok && c <= '~'; ++c) {
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) {
            error = font_file + ": no glyph for '" + char(c) + "'";
            ok = false;
            break;
        }
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // The glyph's box from its left bearing, so that the pen advance keeps the spacing.
        const int left = g->bitmap_left > 0 ? g->bitmap_left : 0;
        const int w = std::max(1, int(bm.width) + left);
        const int h = std::max(1, int(bm.rows));
        std::vector<uint8_t> px(size_t(w) * size_t(h), 0);
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                const uint8_t byte = bm.buffer[int(y) * bm.pitch + int(x / 8)];
                if (byte & (0x80 >> (x % 8))) px[size_t(y) * size_t(w) + size_t(int(x) + left)] = FONT_COLOUR;
            }
        const int hot_y = g->bitmap_top;  // rows above the baseline
        if (hot_y < -128 || hot_y > 127) {
            error = font_file + ": glyph '" + char(c) + "' reaches too far from the baseline";
            ok = false;
            break;
        }
        out.frames.push_back(sprw::MakeFrame(w, h, 0, hot_y, std::move(px)));
    }
    if (ok) add_menu_glyphs(out);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

void draw_key_arrows(sprw::Set& font) {
    const sprw::Frame& capital = font.frames[size_t('A' - '!')];
    const int n = std::max(5, capital.hot_y) | 1;  // odd, so the arrow has a middle column
    // The up arrow: a head over the top half, a stem below it.
    std::vector<uint8_t> up(size_t(n) * size_t(n), 0);
    const int mid = n / 2, stem = std::max(1, n / 5);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool head = y <= mid && std::abs(x - mid) <= y;
            const bool body = y > mid && std::abs(x - mid) <= stem / 2;
            if (head || body) up[size_t(y) * size_t(n) + size_t(x)] = FONT_COLOUR;
        }
    // Quarter turns clockwise: right, down, left.
    const char keys[4] = {'~', '|', '}', '{'};
    std::vector<uint8_t> turned = up;
    for (int k = 0; k < 4; ++k) {
        font.frames[size_t(keys[k] - '!')] = sprw::MakeFrame(n, n, 0, n, turned);
        std::vector<uint8_t> next(turned.size());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) next[size_t(x) * size_t(n) + size_t(n - 1 - y)] = turned[size_t(y) * size_t(n) + size_t(x)];
        turned = next;
    }
}

}  // namespace sprgen
