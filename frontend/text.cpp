#include "frontend/text.h"

#include <algorithm>
#include <cstring>

#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"

uint16_t sprite_draw_mode = 2;
uint16_t colour_mode = 1;

const int16_t style_fonts[TEXT_STYLES] = {SET_GILL14, SET_GILL12, SET_GILL10, SET_FLOR24, SET_TEK14, SET_GARM14};

namespace {

constexpr char FIRST_GLYPH = '!';
constexpr char LAST_GLYPH = '~';

// The glyph of a printable character; null for the blank and anything else.
const SpriteImage* glyph(char c, int set) {
    if (c < FIRST_GLYPH || c > LAST_GLYPH || set < 0 || set >= SPRITE_SETS) return nullptr;
    const SpriteSet& s = sprite_sets[set];
    const int index = c - FIRST_GLYPH;
    if (!s.frames || index >= s.frame_count) return nullptr;
    return &s.frames[index];
}

int hot_y_offset(const SpriteImage& g) { return static_cast<int8_t>(static_cast<uint16_t>(g.hot_y) & 0xFF); }

bool measured_upper(int style) { return game_options.ScreenMode != 1 && (style == 0 || style == 4 || style == 5); }

}  // namespace

int glyph_advance(char c, int set) {
    if (c == ' ') c = 'A';
    const SpriteImage* g = glyph(c, set);
    if (!g) return 0;
    int spacing = 1;
    if (in_shell_state()) {
        if (set == SET_GILL14) spacing = game_options.ScreenMode == 2 && program_state == 11 ? 2 : 3;
        else if (set == SET_FLOR24 && c >= 'A' && c <= 'Z') spacing = 2;
    }
    return g->width + spacing;
}

int16_t shell_text_width(const char* text, int style) {
    const int set = style_fonts[std::clamp(style, 0, TEXT_STYLES - 1)];
    const bool upper = measured_upper(style);
    int width = 0;
    for (int i = 0; i < 127 && text[i] && text[i] != '\r' && text[i] != '\n'; ++i) {
        char c = text[i];
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        width += glyph_advance(c, set);
    }
    return static_cast<int16_t>(width);
}

void text_vertical_extent(const char* text, int style, int16_t* top, int16_t* bottom) {
    const int set = style_fonts[std::clamp(style, 0, TEXT_STYLES - 1)];
    int t = 32767, b = 0;
    for (const char* p = text; *p; ++p) {
        const SpriteImage* g = glyph(*p, set);
        if (!g) continue;
        t = std::min(t, -hot_y_offset(*g));
        b = std::max(b, g->height - hot_y_offset(*g));
    }
    *top = static_cast<int16_t>(t);
    *bottom = static_cast<int16_t>(b);
}

void text_box_size(int style, const char* text, int16_t* w, int16_t* h) {
    int16_t width = shell_text_width(text, style);
    align4_i16(&width);
    int16_t top = 0, bottom = 0;
    text_vertical_extent(text, style, &top, &bottom);
    *w = width;
    *h = static_cast<int16_t>(bottom - top);
}

void str_upper(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}
