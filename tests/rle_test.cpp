// The game's run-length code: the decoder's rules, its bounds and the encoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/rle.h"
#include "tests/support/io_env.h"
#include "tools/rlewrite/rlewriter.h"

namespace {

// Checks rle_decode and rle_decode_image against hand-written codes, and the encoder by decoding
// what it writes. A run begins with a control byte: with the high bit set, the one byte after it
// is repeated, otherwise literal bytes follow, and the low seven bits give the count. Destinations
// are filled with a marker and checked past the expected end, so a write too far shows up. The
// alignment helpers are tested at the end.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

struct Decoded {
    uint32_t written;
    std::string out;  // the destination, '.' where nothing was written
};

// The caller must keep count within room, as the decoder is told the count but not the size of the
// destination.
Decoded Decode(const std::vector<uint8_t>& src, uint32_t count, size_t room = 16) {
    std::string out(room, '.');
    const uint32_t n = rle_decode(src.data(), src.size(), reinterpret_cast<uint8_t*>(out.data()), count);
    return {n, out};
}

TEST(RleDecode, RunsCopyOrRepeatAndStopAtTheCountOrTheSourceEnd) {
    struct Case {
        const char* what;
        std::vector<uint8_t> src;
        uint32_t count;
        uint32_t written;
        const char* out;
    };
    // The first case reads 0x03 as three literals and 0x82 as two repeats, five bytes in all. A
    // count of 0 still makes one byte. A run cut by the source writes what is there: 0x05 with two
    // bytes left gives 2, and 0x85 with no byte after it adds nothing.
    const Case cases[] = {
        {"literal then repeat", Bytes({0x03, 'a', 'b', 'c', 0x82, 'x'}), 5, 5, "abcxx..........."},
        {"a zero repeat count makes one byte", Bytes({0x80, 'y'}), 1, 1, "y..............."},
        {"a zero literal count makes one byte", Bytes({0x00, 'z', 0x81, 'w'}), 2, 2, "zw.............."},
        {"a repeat past the count is cut", Bytes({0x85, 'q'}), 3, 3, "qqq............."},
        {"a literal past the count is cut", Bytes({0x04, 'a', 'b', 'c', 'd'}), 2, 2, "ab.............."},
        {"runs cross nothing but the count", Bytes({0x82, 'a', 0x82, 'b', 0x82, 'c'}), 6, 6, "aabbcc.........."},
        {"a literal cut by the source's end", Bytes({0x05, 'a', 'b'}), 5, 2, "ab.............."},
        {"a repeat without its byte", Bytes({0x01, 'k', 0x85}), 6, 1, "k..............."},
        {"no source at all", Bytes({}), 4, 0, "................"},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(c.src, c.count);
        EXPECT_EQ(d.written, c.written) << c.what;
        EXPECT_EQ(d.out, c.out) << c.what;
    }
    // Filled with sevens, so that the calls which must return 0 can also be seen to write nothing.
    uint8_t out[4] = {7, 7, 7, 7};
    const uint8_t src[] = {0x81, 1};
    EXPECT_EQ(rle_decode(nullptr, 2, out, 4), 0u);
    EXPECT_EQ(rle_decode(src, 2, nullptr, 4), 0u);
    EXPECT_EQ(rle_decode(src, 2, out, 0), 0u);
    EXPECT_EQ(out[0], 7);
}

TEST(RleEncode, WhatItWritesDecodesBackAndUsesOnlyWholeRuns) {
    std::vector<std::vector<uint8_t>> inputs = {
        {},
        {42},
        std::vector<uint8_t>(300, 9),  // runs of 127 at most
        ioenv::Pattern(1000, 3),
        Bytes({1, 1, 2, 2, 3, 3, 3, 4, 5, 5, 5, 5, 6}),
    };
    std::vector<uint8_t> mixed;
    for (int i = 0; i < 50; ++i) {
        // Runs of 1 to 7 equal bytes, each followed by one different byte, make the encoder switch
        // between repeats and literals.
        mixed.insert(mixed.end(), static_cast<size_t>(i % 7 + 1), static_cast<uint8_t>(i));
        mixed.push_back(static_cast<uint8_t>(255 - i));
    }
    inputs.push_back(mixed);
    // Neighbouring bytes always differ, even where 255 wraps to 0, so there is nothing to repeat.
    // 400 literals exceed the 127 of one run and have to be split.
    std::vector<uint8_t> literal(400);
    for (size_t i = 0; i < literal.size(); ++i) literal[i] = static_cast<uint8_t>(i);
    inputs.push_back(literal);
    for (const std::vector<uint8_t>& in : inputs) {
        const std::vector<uint8_t> code = rlew::Encode(in);
        // Every run is whole and holds 1 to 127 bytes.
        size_t at = 0, total = 0;
        while (at < code.size()) {
            const uint32_t n = code[at] & 0x7F;
            // The decoder reads a count of 0 as one byte, so a 0 here would make the total
            // disagree with what is decoded.
            EXPECT_GE(n, 1u);
            // A repeat takes two bytes whatever its count; a literal run takes its control byte
            // and n more.
            at += code[at] & 0x80 ? 2 : 1 + n;
            total += n;
        }
        // Landing exactly on the end shows that the last run is not cut short.
        EXPECT_EQ(at, code.size());
        EXPECT_EQ(total, in.size());
        // One byte more than needed, to catch a write past the end.
        std::vector<uint8_t> out(in.size() + 1, 0xEE);
        const uint32_t n = static_cast<uint32_t>(in.size());
        EXPECT_EQ(rle_decode(code.data(), code.size(), out.data(), n), n);
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
        EXPECT_EQ(out.back(), 0xEE);
    }
    // 300 = 127 + 127 + 46: three repeat runs of two bytes each.
    EXPECT_EQ(rlew::Encode(std::vector<uint8_t>(300, 9)).size(), 6u);
}

TEST(RleDecodeImage, DecodesIndicesOrPaletteColoursOverTheImageRaster) {
    // The run of four 3s starts in the second row and ends in the third, so runs must carry on
    // across row ends.
    const std::vector<uint8_t> raster = {0, 1, 1, 1, 2, 3, 3, 3, 3, 0, 0, 4};  // 4 x 3
    std::vector<uint8_t> code = rlew::Encode(raster);
    SpriteImage image{};
    // The image only points into code, which has to stay alive and unchanged while it is decoded.
    image.pixels = code.data();
    image.pixels_size = code.size();
    image.decode_width = 4;
    image.decode_height = 3;

    std::vector<uint8_t> out8(13, 0xEE);
    EXPECT_EQ(rle_decode_image(&image, out8.data(), nullptr), 12u);
    EXPECT_TRUE(std::equal(raster.begin(), raster.end(), out8.begin()));
    EXPECT_EQ(out8[12], 0xEE);

    uint16_t palette[256];
    // No colour equals its index, so an index written without the palette lookup is noticed: index
    // 4 becomes 0x100C.
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(0x1000 + i * 3);
    image.flags = SPRITE_TARGET16;
    std::vector<uint16_t> out16(13, 0xEEEE);
    // The result counts pixels, not bytes: 12 although 24 bytes are written.
    EXPECT_EQ(rle_decode_image(&image, out16.data(), palette), 12u);
    for (size_t i = 0; i < raster.size(); ++i) EXPECT_EQ(out16[i], palette[raster[i]]) << i;
    EXPECT_EQ(out16[12], 0xEEEE);
    // 16-bit output needs a palette; without one nothing is decoded.
    EXPECT_EQ(rle_decode_image(&image, out16.data(), nullptr), 0u);

    // The image's data size bounds the source: a frame cut short decodes what it holds.
    image.flags = 0;
    image.pixels_size = 2;  // the first run: one literal 0
    std::fill(out8.begin(), out8.end(), 0xEE);
    EXPECT_EQ(rle_decode_image(&image, out8.data(), nullptr), 1u);
    EXPECT_EQ(out8[1], 0xEE);

    // Sizes are signed 16-bit: a negative raster decodes nothing.
    image.pixels_size = code.size();
    image.decode_width = 0xFFFF;
    EXPECT_EQ(rle_decode_image(&image, out8.data(), nullptr), 0u);
}

TEST(Align, SizesRoundUpToWholeWords) {
    EXPECT_EQ(align4(5), 8u);
    EXPECT_EQ(align4(8), 8u);
    EXPECT_EQ(align4(0), 0u);
    int16_t v = 13;
    align4_i16(&v);
    EXPECT_EQ(v, 16);
    // Rounding goes upwards for negative values too: -3 becomes 0, not -4.
    v = -3;
    align4_i16(&v);
    EXPECT_EQ(v, 0);
}

}  // namespace
