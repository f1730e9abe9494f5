/*
 * Holds the display's 16-bit channel layout in shared globals and derives from it the halving
 * table, the darkening masks and palette colours. init_fade_tables_from_masks sets the shifts that
 * build_fade_masks and convert_palette_entries read, so with a display's own layout it must run
 * before them.
 */
#include "foundation/pixels.h"

#include <bit>

#include "engine/platform/memory.h"
#include "foundation/fatal.h"

uint32_t red_shift = 10, green_shift = 5, blue_shift = 0;
uint32_t red_mask = 0x7C00, green_mask = 0x03E0, blue_mask = 0x001F;
uint16_t* fade_table = nullptr;
uint32_t fade_masks[5];

namespace {
constexpr uint32_t kFadeEntries = 0x10000;

// The channel without the lowest of its five bits, in place.
uint32_t HalvingMask(uint32_t mask, uint32_t shift) { return ((mask >> shift) & 0xFFFE) << shift; }
}  // namespace

uint32_t channel_shift(uint32_t mask) {
    if (mask != 0) {
        const uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
        if ((mask >> shift) == 31) return shift;
        // Green mask 0x07E0 has five trailing zeros and leaves 63, so its shift becomes 6 and its
        // lowest bit goes unused.
        if ((mask >> shift) == 63) return shift + 1;
    }
    fatal_error("Video card requested textures that weren't 5 or 6 bits per color gun.", -1);
}

void init_fade_tables_from_masks(uint32_t red, uint32_t green, uint32_t blue) {
    red_shift = channel_shift(red);
    green_shift = channel_shift(green);
    blue_shift = channel_shift(blue);
    red_mask = red;
    green_mask = green;
    blue_mask = blue;
    if (fade_table) return;
    const uint32_t keep = HalvingMask(red, red_shift) | HalvingMask(green, green_shift) | HalvingMask(blue, blue_shift);
    fade_table = static_cast<uint16_t*>(MEM_Alloc(kFadeEntries * sizeof(uint16_t), 1));
    if (!fade_table) fatal_error("Not enough memory for fade table", -1);
    // Dropping each channel's lowest bit first keeps it from sliding into the channel below: 31
    // becomes 30, then 15.
    for (uint32_t v = 0; v < kFadeEntries; ++v) fade_table[v] = static_cast<uint16_t>((v & keep) >> 1);
}

void build_fade_masks() {
    for (uint32_t level = 1; level <= 4; ++level) {
        // Level 2 keeps 0x1C, so a channel of 31 becomes 28 and shifts down to 7.
        const uint32_t kept = (0x1Fu >> level) << level;  // of a channel's five bits
        const uint32_t m = kept << red_shift | kept << green_shift | kept << blue_shift;
        fade_masks[level] = (m & 0xFFFF) | (m & 0xFFFF) << 16;
    }
}

// Components must not pass 63: a larger one would still exceed five bits after halving and spill
// into a neighbouring channel.
void convert_palette_entries(const uint8_t* rgb, uint32_t count, uint16_t* out) {
    for (uint32_t i = 0; i < count; ++i, rgb += 3)
        out[i] = static_cast<uint16_t>((rgb[0] >> 1) << red_shift | (rgb[1] >> 1) << green_shift |
                                       (rgb[2] >> 1) << blue_shift);
}
