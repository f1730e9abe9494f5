// GDI of the stand-in: a built-in 5 x 7 font scaled to the asked height, drawn
// into 16-bit surface contexts; the screen context answers the system palette.
#include "sysapi/gdi.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "sysapi/ddraw_internal.h"

namespace {

// Draws text by scaling small bitmap glyphs into a surface's pixels, and manages the fonts and
// contexts this takes. Handles are plain pointers to the structs here, and two sets of live
// pointers decide which ones are accepted. A surface context is created, given a font and colours,
// read by ExtTextOutA for each drawing call and finally destroyed. The screen's context is one
// static object without a surface: it keeps state and answers size and palette queries, but
// drawing to it has no effect.
struct Font {
    int height;
};

// Every context starts with this one; it cannot be deleted.
Font g_default_font{16};

struct DeviceContext {
    sysapi::SurfaceObject* surface;  // null for the screen
    Font* font = &g_default_font;
    COLORREF text = 0;
    COLORREF back = 0xFFFFFF;
    int bk_mode = OPAQUE;
};

// Live fonts and surface contexts. The default font and the screen context are static and not
// listed here, so the functions below compare against their addresses separately and do not pass
// them to delete.
std::set<const void*> g_fonts;
std::set<const void*> g_dcs;
DeviceContext g_screen{nullptr};

// Rows of five bits, most significant bit on the left.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},                      {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},
    {',', {0, 0, 0, 0, 0x0C, 0x04, 0x08}},             {':', {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0}},
    {'-', {0, 0, 0, 0x1F, 0, 0, 0}},                   {'+', {0, 0x04, 0x04, 0x1F, 0x04, 0x04, 0}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'=', {0, 0, 0x1F, 0, 0x1F, 0, 0}},                {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0, 0x04}},    {'_', {0, 0, 0, 0, 0, 0, 0x1F}},
    {'x', {0, 0, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
};
// Drawn for a character that has no glyph.
const uint8_t kBox[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

// An exact match is tried before upper case, so 'x' keeps its own small glyph while 'a' is drawn
// as 'A'. The result is not null, and rows 0 to 6 can be read from it.
const uint8_t* GlyphRows(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    // toupper is undefined for negative values other than EOF, and a char above 127 is negative
    // where char is signed.
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == up) return g.rows;
    return kBox;
}

// Checks the pointer against the known contexts before anyone dereferences it, so a destroyed or
// foreign handle gives null.
DeviceContext* AsDC(HDC dc) {
    if (g_dcs.count(dc) == 0 && dc != reinterpret_cast<HDC>(&g_screen)) return nullptr;
    return reinterpret_cast<DeviceContext*>(dc);
}

// Cell geometry: the 5 x 7 glyph scaled by s down and by about two thirds of s across,
// in a cell of 6 columns and 8 rows, close to a proportional face of that height.
int Scale(const DeviceContext* dc) { return std::max(1, dc->font->height / 8); }
// The +1 rounds two thirds to the nearest integer. Height 24 gives a scale of 3 down and 7 / 3 = 2
// across, a cell of 12 by 24 pixels; the default height 16 gives 2 and 1, a cell of 6 by 16.
int ScaleX(const DeviceContext* dc) { return std::max(1, (2 * Scale(dc) + 1) / 3); }

// Packs a COLORREF into the surface's 16-bit layout. Outside 565, a colour that is not black also
// gets bit 15: pure red is 31 << 10 = 0x7C00 and becomes 0xFC00. Components below 8 shift down to
// nothing, so (7, 7, 7) counts as black there.
uint16_t Colour(const sysapi::SurfaceObject* s, COLORREF c) {
    const uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (s->Rgb565()) return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    const uint16_t v = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    return v ? static_cast<uint16_t>(v | 0x8000) : 0;  // black stays 0, so a {0, 0} key drops it
}

// Right and bottom are exclusive. The rectangle is clipped to the surface first, and one that is
// empty or inverted after that paints nothing.
void FillRect(sysapi::SurfaceObject* s, RECT r, uint16_t colour) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, static_cast<LONG>(s->width));
    r.bottom = std::min<LONG>(r.bottom, static_cast<LONG>(s->height));
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            // memcpy writes the two bytes without assuming that the row pointer is aligned for
            // uint16_t. At other depths a pixel is one byte and takes the low byte of the colour.
            if (s->bits_per_pixel == 16) std::memcpy(s->Row(y) + 2 * x, &colour, 2);
            else s->Row(y)[x] = static_cast<uint8_t>(colour);
        }
}

}  // namespace

namespace sysapi {

// The context borrows the surface, which must outlive any drawing through the handle; the context
// itself is freed by DestroySurfaceDC.
HDC CreateSurfaceDC(SurfaceObject* surface) {
    auto* dc = new DeviceContext{surface};
    g_dcs.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

void DestroySurfaceDC(HDC h) {
    // Erasing first means that an unknown handle, one already destroyed or the screen's own
    // returns here and does not reach delete.
    if (!g_dcs.erase(h)) return;
    delete reinterpret_cast<DeviceContext*>(h);
}

}  // namespace sysapi

// Only the height matters; the other arguments are ignored. A negative height is taken by its
// size, so -24 and 24 give the same font, and 0 gives 16.
HFONT CreateFontA(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR) {
    auto* f = new Font{height < 0 ? -height : (height == 0 ? 16 : height)};
    g_fonts.insert(f);
    return reinterpret_cast<HFONT>(f);
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
    DeviceContext* dc = AsDC(h);
    if (!dc || !object) return nullptr;
    auto* font = reinterpret_cast<Font*>(object);
    // Only the default font or a live created one may be stored, because Scale later dereferences
    // the pointer unchecked.
    if (font != &g_default_font && !g_fonts.count(object)) return nullptr;
    HGDIOBJ old = reinterpret_cast<HGDIOBJ>(dc->font);
    dc->font = font;
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto* font = reinterpret_cast<Font*>(object);
    // Reports success but keeps the font, since it is static and contexts fall back to it.
    if (font == &g_default_font) return TRUE;
    if (!g_fonts.erase(object)) return FALSE;
    // contexts still holding it fall back to the default font
    if (g_screen.font == font) g_screen.font = &g_default_font;
    // The contexts must let go of the font before the delete below, or their next Scale call would
    // read freed memory.
    for (const void* p : g_dcs) {
        auto* dc = const_cast<DeviceContext*>(static_cast<const DeviceContext*>(p));
        if (dc->font == font) dc->font = &g_default_font;
    }
    delete font;
    return TRUE;
}

// Every cell has the same width, so the characters are not read. Five characters in the default
// font measure 30 by 16; a count of 0 gives width 0 and the full height.
BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int count, SIZE* size) {
    DeviceContext* dc = AsDC(h);
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    size->cx = 6 * ScaleX(dc) * count;
    size->cy = 8 * Scale(dc);
    return TRUE;
}

// Stores the colour unconverted, because the pixel value depends on the surface and is worked out
// in ExtTextOutA. The old colour is returned so that a caller can restore it.
COLORREF SetTextColor(HDC h, COLORREF colour) {
    DeviceContext* dc = AsDC(h);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->text;
    dc->text = colour;
    return old;
}

COLORREF SetBkColor(HDC h, COLORREF colour) {
    DeviceContext* dc = AsDC(h);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->back;
    dc->back = colour;
    return old;
}

int SetBkMode(HDC h, int mode) {
    DeviceContext* dc = AsDC(h);
    // Neither mode has the value 0, so 0 is unambiguous as the failure result.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bk_mode;
    dc->bk_mode = mode;
    return old;
}

// x and y are the top left corner of the first cell. The spacing array is ignored: characters
// advance by a fixed 6 * ScaleX pixels, matching GetTextExtentPoint32A.
BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT*) {
    DeviceContext* dc = AsDC(h);
    if (!dc || (count > 0 && !text)) return FALSE;
    sysapi::SurfaceObject* s = dc->surface;
    if (!s) return TRUE;  // the screen shows nothing drawn through GDI
    const int sc = Scale(dc), sx = ScaleX(dc);
    const uint16_t fg = Colour(s, dc->text), bg = Colour(s, dc->back);
    // Has to come before the glyphs, which it would otherwise cover. It also runs with a count of
    // 0, so a call without text can clear a rectangle.
    if ((options & ETO_OPAQUE) && rect) FillRect(s, *rect, bg);
    // Clipping starts from the surface bounds and the caller's rectangle can only shrink it, which
    // keeps px and py inside the pixel rows.
    RECT clip{0, 0, static_cast<LONG>(s->width), static_cast<LONG>(s->height)};
    if ((options & ETO_CLIPPED) && rect) {
        clip.left = std::max(clip.left, rect->left);
        clip.top = std::max(clip.top, rect->top);
        clip.right = std::min(clip.right, rect->right);
        clip.bottom = std::min(clip.bottom, rect->bottom);
    }
    for (UINT i = 0; i < count; ++i) {
        const uint8_t* rows = GlyphRows(text[i]);
        const int cx = x + static_cast<int>(i) * 6 * sx;
        for (int gy = 0; gy < 8 * sc; ++gy)
            for (int gx = 0; gx < 6 * sx; ++gx) {
                const int px = cx + gx, py = y + gy;
                if (px < clip.left || py < clip.top || px >= clip.right || py >= clip.bottom) continue;
                const int row = gy / sc, col = gx / sx;
                // Row 7 and column 5 are the gap between cells. Testing them first keeps rows[7]
                // from being read and the shift from going negative. Column 0 tests bit 4 and
                // column 4 tests bit 0.
                const bool on = row < 7 && col < 5 && (rows[row] >> (4 - col) & 1);
                // In OPAQUE mode the unset pixels, gaps included, are painted with the background
                // colour; in TRANSPARENT mode they keep what was there.
                if (!on && dc->bk_mode != OPAQUE) continue;
                const uint16_t v = on ? fg : bg;
                if (s->bits_per_pixel == 16) std::memcpy(s->Row(py) + 2 * px, &v, 2);
                else s->Row(py)[px] = static_cast<uint8_t>(v);
            }
    }
    s->Touch();
    return TRUE;
}

UINT GetSystemPaletteEntries(HDC h, UINT start, UINT count, LPPALETTEENTRY entries) {
    // Rejecting start >= 256 also keeps the unsigned 256 - start below from wrapping. With start
    // 250 and count 20, six entries are written and 6 is returned.
    if (!AsDC(h) || !entries || start >= 256) return 0;
    count = std::min(count, 256 - start);
    // the 20 static colours at both ends, a colour cube in between
    static const BYTE low[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0}, {0, 0, 128},
                                    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    static const BYTE high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
                                     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (UINT i = 0; i < count; ++i) {
        const UINT n = start + i;
        const BYTE* c;
        BYTE cube[3];
        if (n < 10) c = low[n];
        else if (n >= 246) c = high[n - 246];
        else {
            // k runs from 0 to 235, with red changing fastest and blue slowest. Entry 100 has k =
            // 90, giving red 0, green 3 * 51 = 153 and blue 2 * 42 = 84.
            const UINT k = n - 10;
            cube[0] = static_cast<BYTE>((k % 6) * 51);
            cube[1] = static_cast<BYTE>((k / 6 % 6) * 51);
            cube[2] = static_cast<BYTE>((k / 36 % 7) * 42);
            c = cube;
        }
        entries[i] = {c[0], c[1], c[2], 0};
    }
    return count;
}

// Every caller shares the one static screen context, so a font or colour set on it is still there
// at the next GetDC, and ReleaseDC has nothing to free.
HDC GetDC(HWND wnd) { return wnd ? nullptr : reinterpret_cast<HDC>(&g_screen); }

int ReleaseDC(HWND, HDC dc) { return dc == reinterpret_cast<HDC>(&g_screen) ? 1 : 0; }
