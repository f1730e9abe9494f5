// Shell text: the bitmap fonts of the six text styles, glyph advances and
// text measuring, and the drawing depth of 2D targets.
#pragma once
#include <cstdint>

// Depth of 2D drawing targets: 2 the 16-bit back buffer, 1 while overlays
// draw into 8-bit actor buffers.
extern uint16_t sprite_draw_mode;
// Pixel format of sprite images: always 1 (8-bit indices).
extern uint16_t colour_mode;

constexpr int TEXT_STYLES = 6;
// The sprite set of each text style's font.
extern const int16_t style_fonts[TEXT_STYLES];

// Pixels the pen moves after the character in that font.
int glyph_advance(char c, int set);
// Width of the text's first line (at most 127 characters) in the style.
int16_t shell_text_width(const char* text, int style);
// Highest and lowest glyph extent of the text about its baseline.
void text_vertical_extent(const char* text, int style, int16_t* top, int16_t* bottom);
void text_box_size(int style, const char* text, int16_t* w, int16_t* h);
void str_upper(char* text);
void str_lower(char* text);

struct SpriteImage;

// Text drawing, glyph by glyph, into a target image (8-bit or 16-bit pixels as
// its flags say). Colours are menu palette entries; -1 keeps the glyphs' own.
// draw_glyph draws one character with its baseline at y and moves the pen x.
void draw_glyph(SpriteImage* target, int style, char c, int16_t colour, int32_t* x, int32_t y);
// One line, up to the first NUL, LF or CR; a low-resolution match shows
// styles 4 and 5 (and style 0 on the positioning pages) in capitals.
void draw_formatted_text(SpriteImage* target, int style, int32_t x, int32_t y, int16_t colour, const char* text);
// The same on the back buffer, locked around the drawing.
void draw_text_at(int style, int32_t x, int32_t y, int16_t colour, const char* text);
void draw_text_centred(int style, int32_t centre_x, int32_t y, int16_t colour, const char* text);
// A black copy one pixel right and down, then the text.
void draw_text_drop_shadow(int style, int32_t x, int32_t y, int16_t colour, const char* text);
void draw_text_shadowed(SpriteImage* target, int style, int32_t x, int32_t y, int16_t colour, const char* text);
void draw_text_offset_shadow(SpriteImage* target, int style, int32_t x, int32_t y, int16_t colour, const char* text,
                             int32_t dx, int32_t dy, int16_t shadow_colour);
// Into a raw buffer of width x height pixels (pitch the width rounded up to 4,
// or to a power of two with texture-sized sprites): 8-bit when depth is 1, else
// 16-bit.
// The raw buffer as a text target, as draw_text_sprite sees it.
SpriteImage text_target(uint8_t* pixels, int32_t width, int32_t height, int depth);
void draw_text_sprite(uint8_t* pixels, int32_t width, int32_t height, int style, int32_t x, int32_t y,
                      int16_t colour, const char* text, int depth);
// Colour 4 one pixel right, then the text one pixel left and up.
void draw_text_outlined(uint8_t* pixels, int32_t width, int32_t height, int style, int32_t x, int32_t y,
                        int16_t colour, const char* text, int depth);
