// The colour indices the generated sprite art is drawn in, and palettes to
// view it with.
//
// Interface art (fonts, icons, menu art) uses the menu palette's layout: 16
// hues of 16 shades, index = hue x 16 + shade (shade 15 the lightest; the
// greys end in white at 14, and 15 is the greyed-out colour).
// Player and umpire art uses the kit palettes' layout below: 0 transparent,
// 1 the shadow, 64-127 skin (replaced by the skin palettes), the rest the
// club's kit.
#pragma once
#include <array>
#include <cstdint>

namespace sprgen {

enum Hue : uint8_t {
    HUE_GREY = 0, HUE_RED, HUE_ORANGE, HUE_YELLOW, HUE_GREEN, HUE_DARK_GREEN, HUE_CYAN, HUE_BLUE,
    HUE_NAVY, HUE_PURPLE, HUE_MAGENTA, HUE_BROWN, HUE_TAN, HUE_PINK, HUE_OLIVE, HUE_STEEL,
};
// Colour 15 is the front end's greyed-out colour, so the grey ramp stops at 14 (white).
constexpr uint8_t MENU_GREYED = 15;
constexpr uint8_t menu_colour(Hue hue, int shade) {
    const int top = hue == HUE_GREY ? 14 : 15;
    return uint8_t(hue * 16 + (shade < 0 ? 0 : shade > top ? top : shade));
}

// The one colour of every font glyph: white.
constexpr uint8_t FONT_COLOUR = menu_colour(HUE_GREY, 15);

// Kit palette layout: a ramp of 16 shades each.
constexpr uint8_t KIT_SHADOW = 1;
constexpr uint8_t KIT_OUTLINE = 2;     // 2..15 greys, 2 the darkest
constexpr uint8_t KIT_JERSEY = 16;     // 16..31
constexpr uint8_t KIT_TRIM = 32;       // 32..47 cap and sleeves
constexpr uint8_t KIT_PANTS = 48;      // 48..63
constexpr uint8_t KIT_SKIN = 64;       // 64..79 (64..127 are skin)
constexpr uint8_t KIT_HAIR = 80;       // 80..95
constexpr uint8_t KIT_DARK = 128;      // 128..143 shoes, umpires' clothes
constexpr uint8_t KIT_GLOVE = 144;     // 144..159
constexpr uint8_t KIT_BAT = 160;       // 160..175
constexpr uint8_t KIT_WHITE = 176;     // 176..191 ball and socks
constexpr uint8_t kit_colour(uint8_t ramp, int shade) { return uint8_t(ramp + (shade < 0 ? 0 : shade > 15 ? 15 : shade)); }

struct Rgb {
    uint8_t r, g, b;
};
using ViewPalette = std::array<Rgb, 256>;  // 8 bits per component

// The menu layout's hues at full shade.
ViewPalette menu_view_palette();
// A sample kit (grey jersey with red trim) with a light skin.
ViewPalette kit_view_palette();

}  // namespace sprgen
