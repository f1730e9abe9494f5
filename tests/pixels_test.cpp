// The display's pixel format: channel shifts, palette conversion and the fade table.
#include <gtest/gtest.h>

#include "engine/platform/memory.h"
#include "foundation/pixels.h"

namespace {

struct Format {
    uint32_t red, green, blue;
};

// The top five bits of a channel.
uint32_t Channel5(uint32_t pixel, uint32_t mask, uint32_t shift) { return ((pixel & mask) >> shift) & 31; }

TEST(Pixels, BeforeAnyDisplayTheFormatIsX1R5G5B5) {
    EXPECT_EQ(red_shift, 10u);
    EXPECT_EQ(green_shift, 5u);
    EXPECT_EQ(blue_shift, 0u);
    const uint8_t rgb[] = {63, 0, 0, 0, 63, 0, 0, 0, 63, 1, 1, 1, 62, 32, 2};
    uint16_t out[5];
    convert_palette_entries(rgb, 5, out);
    EXPECT_EQ(out[0], 0x7C00);
    EXPECT_EQ(out[1], 0x03E0);
    EXPECT_EQ(out[2], 0x001F);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], (31 << 10) | (16 << 5) | 1);
}

TEST(Pixels, ChannelShiftsOfFiveAndSixBitMasks) {
    const struct {
        uint32_t mask, shift;
    } cases[] = {{0x7C00, 10}, {0x03E0, 5}, {0x001F, 0}, {0xF800, 11}, {0x07E0, 6}, {0x3F, 1}};
    for (const auto& c : cases) EXPECT_EQ(channel_shift(c.mask), c.shift) << std::hex << c.mask;
}

TEST(Pixels, AMaskOfAnotherWidthEndsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint32_t mask : {0x0F00u, 0u, 0xFF0000u, 0x7C01u})
        EXPECT_EXIT(channel_shift(mask), testing::ExitedWithCode(255),
                    "Video card requested textures that weren't 5 or 6 bits per color gun\\.")
            << std::hex << mask;
}

TEST(Pixels, TheFadeTableHalvesEveryChannelAndIsMadeOnce) {
    const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
    ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    const Format f565{0xF800, 0x07E0, 0x001F};
    init_fade_tables_from_masks(f565.red, f565.green, f565.blue);
    EXPECT_EQ(red_shift, 11u);
    EXPECT_EQ(green_shift, 6u);
    EXPECT_EQ(blue_shift, 0u);
    ASSERT_NE(fade_table, nullptr);
    EXPECT_EQ(MEM_RegionHeap(fade_table), 1u);
    EXPECT_EQ(fade_table[0xFFFF], 0x7BCF);
    for (uint32_t v = 0; v < 0x10000; ++v) {
        const uint16_t h = fade_table[v];
        ASSERT_EQ(Channel5(h, f565.red, 11), Channel5(v, f565.red, 11) / 2) << v;
        ASSERT_EQ(Channel5(h, f565.green, 6), Channel5(v, f565.green, 6) / 2) << v;
        ASSERT_EQ(Channel5(h, f565.blue, 0), Channel5(v, f565.blue, 0) / 2) << v;
        ASSERT_EQ(h & 0x0020, 0) << v;  // the unused low bit of green stays clear
    }
    // Palette conversion follows the new positions.
    const uint8_t white[] = {63, 63, 63};
    uint16_t px;
    convert_palette_entries(white, 1, &px);
    EXPECT_EQ(px, 0xFFDF);

    // A second display takes its shifts; the table made at first stays.
    uint16_t* first = fade_table;
    const uint16_t kept = fade_table[0xFFFF];
    init_fade_tables_from_masks(0x7C00, 0x03E0, 0x001F);
    EXPECT_EQ(red_shift, 10u);
    EXPECT_EQ(fade_table, first);
    EXPECT_EQ(fade_table[0xFFFF], kept);
    MEM_ShutDown();
}

}  // namespace
