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
