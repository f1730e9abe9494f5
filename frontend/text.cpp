/*
 * Measures and draws the shell's text one sprite at a time. A style selects a sprite set through
 * style_fonts, and the screen, sprite and raw-buffer entry points all end in draw_formatted_text,
 * which feeds draw_glyph with a moving pen. Measuring and drawing both step by glyph_advance,
 * which keeps computed widths and pen movement in agreement. While labels zoom, draw_glyph also
 * reads the zoom_mode and zoom_step shared with the transition code.
 */
#include "frontend/text.h"

#include <algorithm>
#include <cstring>

#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"
#include "frontend/surfaces.h"
#include "frontend/transitions.h"

uint16_t sprite_draw_mode = 2;
uint16_t colour_mode = 1;

const int16_t style_fonts[TEXT_STYLES] = {SET_GILL14, SET_GILL12, SET_GILL10, SET_FLOR24, SET_TEK14, SET_GARM14};

namespace {

constexpr char FIRST_GLYPH = '!';
constexpr char LAST_GLYPH = '~';

// The glyph of a printable character; null for the blank and anything else.
const SpriteImage* glyph(char c, int set) {
    // Frames start at '!', so 'A' (65) is frame 32. The range test comes before any indexing and
    // also turns away bytes beyond ASCII, whether char is signed or not.
    if (c < FIRST_GLYPH || c > LAST_GLYPH || set < 0 || set >= SPRITE_SETS) return nullptr;
    const SpriteSet& s = sprite_sets[set];
    const int index = c - FIRST_GLYPH;
    if (!s.frames || index >= s.frame_count) return nullptr;
    return &s.frames[index];
}

// Only the low byte counts, read as signed: 0x00FE means -2. Callers subtract the result from the
// baseline to get the glyph's top row.
int hot_y_offset(const SpriteImage& g) { return static_cast<int8_t>(static_cast<uint16_t>(g.hot_y) & 0xFF); }

bool measured_upper(int style) { return game_options.ScreenMode != 1 && (style == 0 || style == 4 || style == 5); }

}  // namespace

int glyph_advance(char c, int set) {
    // The blank has no frame of its own, so it borrows the width and spacing of 'A'. A character
    // without a glyph moves the pen by nothing.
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
    // The limit of 127 matches the capitals buffer in draw_formatted_text. The sum includes the
    // spacing after the last character.
    for (int i = 0; i < 127 && text[i] && text[i] != '\r' && text[i] != '\n'; ++i) {
        char c = text[i];
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        width += glyph_advance(c, set);
    }
    return static_cast<int16_t>(width);
}

void text_vertical_extent(const char* text, int style, int16_t* top, int16_t* bottom) {
    const int set = style_fonts[std::clamp(style, 0, TEXT_STYLES - 1)];
    // The start values make the first glyph set the top, and keep the bottom from rising above the
    // baseline. A glyph 12 high with offset 10 gives -10 and 2. Text without glyphs leaves 32767
    // and 0.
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

void str_lower(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

namespace {

constexpr int16_t SHADOW_COLOUR = 1, OUTLINE_COLOUR = 4;

// Styles 4 and 5 depend on ScreenMode, while style 0 depends on program_state alone.
bool drawn_upper(int style) {
    return (game_options.ScreenMode != 1 && (style == 4 || style == 5)) || (style == 0 && program_state == 11);
}

}  // namespace

void draw_glyph(SpriteImage* target, int style, char c, int16_t colour, int32_t* x, int32_t y) {
    // Hidden text returns before the pen is moved.
    if (zoom_mode == ZOOM_HIDDEN) return;
    const int set = style_fonts[std::clamp(style, 0, TEXT_STYLES - 1)];
    if (c != ' ') {
        const SpriteImage* g = glyph(c, set);
        if (g) {
            int w = g->width;
            // Only the width is scaled. A 9-pixel glyph is 3 wide at step 1 when growing and 6
            // wide at step 1 when shrinking. It is centred in its full cell, and the pen still
            // moves by the full advance, so letters keep their places.
            if (zoom_mode == ZOOM_IN) w = zoom_step * g->width / 3;
            else if (zoom_mode == ZOOM_OUT) w = (3 - zoom_step) * g->width / 3;
            const int32_t left = *x + g->width / 2 - w / 2;
            if (w > 0)
                draw_sprite_ex(target, left, y - hot_y_offset(*g), g, w, g->height, 0, colour, BLIT_NO_HUE,
                               BLIT_NO_DELTA, 0, menu_palette16);
        }
    }
    *x += glyph_advance(c, set);
}

void draw_formatted_text(SpriteImage* target, int style, int32_t x, int32_t y, int16_t colour, const char* text) {
    char upper[128];
    if (drawn_upper(style)) {
        std::strncpy(upper, text, 127);
        // strncpy writes no terminator when the text fills the count, so one is set by hand.
        // Working on a copy leaves the caller's string unchanged.
        upper[127] = 0;
        str_upper(upper);
        text = upper;
    }
    for (; *text && *text != '\n' && *text != '\r'; ++text) draw_glyph(target, style, *text, colour, &x, y);
}

void draw_text_at(int style, int32_t x, int32_t y, int16_t colour, const char* text) {
    lock_shell_surface(SHELL_BACK);
    draw_formatted_text(&shell_surface_frame, style, x, y, colour, text);
    unlock_shell_surface(SHELL_BACK);
}

void draw_text_centred(int style, int32_t centre_x, int32_t y, int16_t colour, const char* text) {
    draw_text_at(style, centre_x - shell_text_width(text, style) / 2, y, colour, text);
}

void draw_text_drop_shadow(int style, int32_t x, int32_t y, int16_t colour, const char* text) {
    // The shadow goes first so that the text covers it where they overlap.
    draw_text_at(style, x + 1, y + 1, SHADOW_COLOUR, text);
    draw_text_at(style, x, y, colour, text);
}

void draw_text_shadowed(SpriteImage* target, int style, int32_t x, int32_t y, int16_t colour, const char* text) {
    draw_text_offset_shadow(target, style, x, y, colour, text, 1, 1, SHADOW_COLOUR);
}

void draw_text_offset_shadow(SpriteImage* target, int style, int32_t x, int32_t y, int16_t colour, const char* text,
                             int32_t dx, int32_t dy, int16_t shadow_colour) {
    draw_formatted_text(target, style, x + dx, y + dy, shadow_colour, text);
    draw_formatted_text(target, style, x, y, colour, text);
}

void draw_text_sprite(uint8_t* pixels, int32_t width, int32_t height, int style, int32_t x, int32_t y,
                      int16_t colour, const char* text, int depth) {
    SpriteImage target{};
    target.width = static_cast<uint16_t>(width);
    target.height = static_cast<uint16_t>(height);
    // decode_width is the row pitch, not the visible width: 30 pixels become a pitch of 32. At
    // height 10 and 16 bits the caller's buffer must then hold 32 * 10 * 2 = 640 bytes. The target
    // only borrows that buffer.
    target.decode_width = sprite_dim_for_mode(static_cast<uint16_t>(align4(static_cast<uint32_t>(width))));
    target.decode_height = static_cast<uint16_t>(height);
    target.pixels = pixels;
    target.flags = depth == 1 ? SPRITE_TARGET8 : SPRITE_TARGET16;
    target.pixels_size = size_t{target.decode_width} * target.decode_height * (depth == 1 ? 1 : 2);
    draw_formatted_text(&target, style, x, y, colour, text);
}

void draw_text_outlined(uint8_t* pixels, int32_t width, int32_t height, int style, int32_t x, int32_t y,
                        int16_t colour, const char* text, int depth) {
    draw_text_sprite(pixels, width, height, style, x + 1, y, OUTLINE_COLOUR, text, depth);
    draw_text_sprite(pixels, width, height, style, x - 1, y - 1, colour, text, depth);
}
