// The game's run-length code, used inside sprite files and frame animations.
//
// A run is led by a control byte c with n = c & 0x7F (a count of 0 still makes
// one byte): below 0x80 the next n bytes are copied, from 0x80 the next byte is
// repeated n times. Runs may cross image rows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/sprites.h"

constexpr uint8_t RLE_REPEAT = 0x80;
constexpr uint32_t RLE_MAX_RUN = 0x7F;

// Decodes runs from the `src_size` bytes at `src` until `count` bytes are
// written to `dst`; a run that would pass `count` is cut there, and decoding
// stops where the source ends. Returns the bytes written. Null pointers or a
// count of 0 do nothing.
uint32_t rle_decode(const uint8_t* src, size_t src_size, uint8_t* dst, uint32_t count);

// Decodes an image's run-length data (its pixels, pixels_size bytes) into
// decode_width x decode_height pixels at `dst`: 8-bit indices, or with
// SPRITE_TARGET16 set, 16-bit pixels palette[index]. Returns the pixels written.
uint32_t rle_decode_image(const SpriteImage* image, void* dst, const uint16_t* palette);

// Sizes brought to whole 32-bit words.
uint32_t align4(uint32_t n);
void align4_i16(int16_t* v);
