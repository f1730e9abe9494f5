// The run-length decoders with random counts and source bounds, into
// destinations of exactly their size; and the encoder's output decoding back.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/rle.h"
#include "tools/rlewrite/rlewriter.h"

// Input: count (u16), source bound (u16), image width and height (u8 each),
// flags, then the source bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const uint32_t count = static_cast<uint32_t>(data[0] | data[1] << 8);
    const size_t bound = static_cast<size_t>(data[2] | data[3] << 8);
    const uint16_t width = data[4], height = data[5];
    const uint8_t flags = data[6];
    const uint8_t* src = data + 7;
    const size_t src_size = size - 7 < bound ? size - 7 : bound;

    std::vector<uint8_t> out(count ? count : 1);
    const uint32_t n = rle_decode(src, src_size, out.data(), count);
    if (n > count) std::abort();

    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(i * 257);
    SpriteImage image{};
    image.pixels = const_cast<uint8_t*>(src);
    image.pixels_size = src_size;
    image.decode_width = width;
    image.decode_height = height;
    image.flags = (flags & 1) ? SPRITE_TARGET16 : 0;
    const size_t pixels = static_cast<size_t>(width) * height;
    std::vector<uint16_t> wide(pixels ? pixels : 1);
    std::vector<uint8_t> narrow(pixels ? pixels : 1);
    void* dst = (flags & 1) ? static_cast<void*>(wide.data()) : static_cast<void*>(narrow.data());
    if (rle_decode_image(&image, dst, palette) > pixels) std::abort();

    // What the encoder writes decodes to what it was given.
    const std::vector<uint8_t> plain(src, src + src_size);
    const std::vector<uint8_t> code = rlew::Encode(plain);
    std::vector<uint8_t> back(plain.size() + 1, 0);
    if (rle_decode(code.data(), code.size(), back.data(), static_cast<uint32_t>(plain.size())) != plain.size() ||
        (!plain.empty() && std::memcmp(back.data(), plain.data(), plain.size()) != 0))
        std::abort();
    return 0;
}
