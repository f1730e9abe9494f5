/*
 * Expands run-length data through one loop, Decode, which is compiled once for each kind of
 * output. Bytes8 stores the bytes as they are and Pixels16 looks each one up in a palette. The two
 * public functions check their arguments and choose the output.
 */
#include "foundation/rle.h"

#include <cstring>

namespace {

struct Bytes8 {
    uint8_t* dst;
    void Copy(uint32_t at, const uint8_t* src, uint32_t n) const { std::memcpy(dst + at, src, n); }
    void Fill(uint32_t at, uint8_t v, uint32_t n) const { std::memset(dst + at, v, n); }
};

struct Pixels16 {
    uint16_t* dst;
    const uint16_t* palette;
    void Copy(uint32_t at, const uint8_t* src, uint32_t n) const {
        for (uint32_t i = 0; i < n; ++i) dst[at + i] = palette[src[i]];
    }
    void Fill(uint32_t at, uint8_t v, uint32_t n) const {
        const uint16_t p = palette[v];
        for (uint32_t i = 0; i < n; ++i) dst[at + i] = p;
    }
};

// Counts are in output elements, not bytes. With count 4, the source 83 05 02 07 08 (hex) repeats
// 5 three times, then cuts the copy of two to one: 5 5 5 7, returning 4.
template <class Out>
uint32_t Decode(const uint8_t* src, size_t size, uint32_t count, const Out& out) {
    size_t at = 0;
    uint32_t written = 0;
    while (written < count && at < size) {
        const uint8_t c = src[at++];
        uint32_t n = c & RLE_MAX_RUN;
        if (n == 0) n = 1;
        if (n > count - written) n = count - written;  // an overrun of the data: cut at the count
        if (c < RLE_REPEAT) {
            // A copy run cut short by the source still delivers the bytes that are there.
            if (n > size - at) n = static_cast<uint32_t>(size - at);
            out.Copy(written, src + at, n);
            at += n;
        } else {
            // A repeat with no value byte after it writes nothing.
            if (at >= size) break;
            out.Fill(written, src[at++], n);
        }
        written += n;
    }
    return written;
}

}  // namespace

uint32_t rle_decode(const uint8_t* src, size_t src_size, uint8_t* dst, uint32_t count) {
    if (!src || !dst || count == 0) return 0;
    return Decode(src, src_size, count, Bytes8{dst});
}

uint32_t rle_decode_image(const SpriteImage* image, void* dst, const uint16_t* palette) {
    if (!image || !image->pixels || !dst) return 0;
    // The dimensions are read as signed 16-bit values, and their product fits in 32 bits.
    const int32_t pixels = static_cast<int32_t>(static_cast<int16_t>(image->decode_width)) *
                           static_cast<int16_t>(image->decode_height);
    if (pixels <= 0) return 0;
    const uint32_t count = static_cast<uint32_t>(pixels);
    if (!(image->flags & SPRITE_TARGET16)) return Decode(image->pixels, image->pixels_size, count, Bytes8{static_cast<uint8_t*>(dst)});
    if (!palette) return 0;
    return Decode(image->pixels, image->pixels_size, count, Pixels16{static_cast<uint16_t*>(dst), palette});
}

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
uint32_t align4(uint32_t n) { return (n + 3) & ~3u; }

void align4_i16(int16_t* v) { *v = static_cast<int16_t>((*v + 3) & ~3); }
