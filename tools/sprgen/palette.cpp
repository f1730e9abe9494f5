/*
 * Fills two 256-entry colour tables for viewing the sprite art by laying down 16-shade ramps, each
 * scaled from a top colour; the kit table starts as a copy of the menu table and has entries 0 to
 * 191 replaced.
 */
#include "tools/sprgen/palette.h"

#include <cstddef>

namespace sprgen {

namespace {

constexpr Rgb HUE_RGB[16] = {
    {255, 255, 255}, {230, 40, 40},  {240, 140, 30}, {245, 225, 60}, {70, 180, 60},  {30, 110, 40},
    {40, 200, 210},  {50, 100, 230}, {25, 40, 120},  {140, 60, 200}, {220, 60, 180}, {130, 80, 40},
    {215, 180, 130}, {245, 160, 180}, {130, 140, 50}, {120, 140, 160},
};

Rgb shade_of(Rgb top, int shade) {
    // Shade 15 gives the top colour itself and shade 0 a sixteenth of it, so a component of 240
    // becomes 15 at shade 0 and 120 at shade 7.
    const int k = shade + 1;  // 1..16
    return {uint8_t(top.r * k / 16), uint8_t(top.g * k / 16), uint8_t(top.b * k / 16)};
}

void ramp(ViewPalette& p, int first, Rgb top) {
    for (int s = 0; s < 16; ++s) p[size_t(first + s)] = shade_of(top, s);
}

}  // namespace

ViewPalette menu_view_palette() {
    ViewPalette p{};
    for (int h = 0; h < 16; ++h) ramp(p, h * 16, HUE_RGB[h]);
    // The grey ramp ends in white one shade early: its last entry is the
    // front end's greyed-out colour.
    p[MENU_GREYED - 1] = HUE_RGB[HUE_GREY];
    p[MENU_GREYED] = {128, 128, 132};
    return p;
}

ViewPalette kit_view_palette() {
    ViewPalette p = menu_view_palette();
    ramp(p, 0, {255, 255, 255});
    p[KIT_SHADOW] = {20, 30, 20};
    ramp(p, KIT_JERSEY, {235, 235, 240});
    ramp(p, KIT_TRIM, {220, 30, 40});
    ramp(p, KIT_PANTS, {225, 225, 230});
    // Skin fills the ramps at 64, 80, 96 and 112; the hair ramp must come after, as it overwrites
    // the one at 80.
    for (int s = KIT_SKIN; s < 128; s += 16) ramp(p, s, {240, 190, 150});
    ramp(p, KIT_HAIR, {110, 70, 40});
    ramp(p, KIT_DARK, {90, 90, 100});
    ramp(p, KIT_GLOVE, {170, 100, 40});
    ramp(p, KIT_BAT, {230, 190, 120});
    ramp(p, KIT_WHITE, {255, 255, 255});
    return p;
}

}  // namespace sprgen
