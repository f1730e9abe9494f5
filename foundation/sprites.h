// Sprite images: one frame of a sprite set, or a drawing target.
#pragma once
#include <cstddef>
#include <cstdint>

// SpriteImage flags.
constexpr uint8_t SPRITE_TARGET8 = 1;     // a target of 8-bit pixels
constexpr uint8_t SPRITE_TARGET16 = 4;    // a target of 16-bit pixels; run-length data decodes to 16-bit pixels
constexpr uint8_t SPRITE_INTERFACE = 8;   // decoded into decomp_buffer when drawn
constexpr uint8_t SPRITE_PLAYER = 16;     // decoded into the actor's own buffer

struct SpriteImage {
    uint16_t width;          // drawn size in pixels
    uint16_t height;
    uint8_t* pixels;         // run-length data, a decoded raster, or a surface's pixels
    int16_t hot_x;           // the anchor point, from the top left
    int16_t hot_y;
    uint16_t decode_width;   // of the raster the data decodes to; a surface's pitch in pixels
    uint16_t decode_height;  // its rows; a surface's height
    uint16_t offset_low;     // the frame's offset in its set's data, bits 0-15
    uint8_t offset_high;     // and bits 16-23
    uint8_t flags;           // SPRITE_*
    size_t pixels_size;      // bytes readable from pixels: to the end of the set's data, or the raster's size
};
