// The sprite writer: the header layout, frame 0 at offset 0, the frames the
// format cannot hold, and a round trip through the game's header parser and
// run-length decoder.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/le.h"
#include "engine/platform/memory.h"
#include "foundation/rle.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "tools/sprwrite/sprwriter.h"

namespace {

// Encodes small sprite sets and checks the header bytes, then reads the header back through the
// game's parser and the data through its run-length decoder to recover the same rasters. Frame
// builds the input in groups of three zeros and three seed bytes, so a raster of more than three
// pixels holds both kinds of run. The memory system and the sprite set table must be set up before
// the parser runs. The second test puts one bad frame behind a good one and expects an error that
// names it.
sprw::Frame Frame(int w, int h, int dw, uint8_t seed) {
    sprw::Frame f;
    f.width = w;
    f.height = h;
    f.decode_w = dw;
    f.decode_h = h;
    f.hot_x = -w;
    f.hot_y = h - 1;
    f.pixels.resize(size_t(dw) * size_t(h));
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = uint8_t(i / 3 % 2 ? seed : 0);
    return f;
}

TEST(SpriteWriter, HeaderLayoutAndRoundTrip) {
    const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
    ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    init_sprite_sets();
    sprw::Set set{"box", {Frame(3, 2, 3, 9), Frame(5, 4, 7, 10), Frame(1, 1, 1, 11), Frame(2, 6, 4, 12)}};
    sprw::Encoded e;
    std::string error;
    ASSERT_TRUE(sprw::EncodeSet(set, e, error)) << error;
    ASSERT_EQ(e.header.size(), spr_header_size(4));
    EXPECT_EQ(LE_Get32(e.header.data()), 4u);
    EXPECT_EQ(LE_Get32(e.header.data() + 4), e.data.size());
    // Frame 1's record: 8 bytes of counts, then one 28-byte record for frame 0. Its four sizes all
    // differ or sit apart, so swapped fields show up.
    const uint8_t* rec1 = e.header.data() + 8 + 28;
    EXPECT_EQ(LE_Get32(rec1 + 4), 5u);
    EXPECT_EQ(LE_Get32(rec1 + 8), 4u);
    EXPECT_EQ(int16_t(LE_Get16(rec1 + 16)), -5);
    EXPECT_EQ(LE_Get16(rec1 + 18), 3);
    EXPECT_EQ(LE_Get16(rec1 + 20), 7);
    EXPECT_EQ(LE_Get16(rec1 + 22), 4);
    EXPECT_EQ(LE_Get32(e.header.data() + 8 + 28 * 4), 0u);  // frame 0 at offset 0

    char why[128];
    const uint8_t* end = e.header.data() + e.header.size();
    // The parser returns where it stopped, so equality with end proves that it consumed the whole
    // header.
    ASSERT_EQ(read_sprite_header(e.header.data(), end, SET_BOX, "box.hdr", why, sizeof why), end) << why;
    SpriteSet& s = sprite_sets[SET_BOX];
    for (int f = 0; f < 4; ++f) {
        SpriteImage img = s.frames[f];
        img.pixels = e.data.data() + sprite_frame_offset(img);
        std::vector<uint8_t> out(size_t(img.decode_width) * img.decode_height);
        EXPECT_EQ(rle_decode_image(&img, out.data(), nullptr), out.size());
        EXPECT_EQ(out, set.frames[size_t(f)].pixels) << f;
    }
    MEM_ShutDown();
}

TEST(SpriteWriter, RefusesFramesTheFormatCannotHold) {
    struct Case {
        const char* name;
        sprw::Frame frame;
    };
    sprw::Frame wide = Frame(4, 2, 3, 1);
    sprw::Frame empty = Frame(0, 0, 0, 1);
    sprw::Frame short_raster = Frame(3, 2, 3, 1);
    short_raster.pixels.pop_back();
    sprw::Frame huge = Frame(1, 1, 1, 1);
    huge.decode_w = huge.width = 32768;
    // The raster is resized to match 32768 by 1, so the refusal can only come from the size, one
    // past the largest int16_t.
    huge.pixels.resize(32768);
    sprw::Frame far = Frame(2, 2, 2, 1);
    far.hot_y = 40000;
    const Case cases[] = {{"wider than its raster", wide}, {"no raster", empty}, {"a short raster", short_raster},
                          {"32768 wide", huge},           {"hot spot out of range", far}};
    for (const Case& c : cases) {
        sprw::Encoded e;
        std::string error;
        // Frame 0 is valid, so the error has to carry the index of the bad frame, counted from 0.
        EXPECT_FALSE(sprw::EncodeSet({"x", {Frame(1, 1, 1, 1), c.frame}}, e, error)) << c.name;
        EXPECT_NE(error.find("frame 1"), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
