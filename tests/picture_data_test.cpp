// The default game folder's palettes and pictures, read through the game's
// own readers: every palette the game names, the menu palette's layout, and
// the four pictures with the ticket's room for the clubs' logos.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/palette.h"
#include "foundation/pcx.h"
#include "foundation/pixels.h"
#include "foundation/teams.h"
#include "tests/support/game_files.h"
#include "tests/support/test_env.h"

namespace {

// Checks the built game folder's palettes and pictures for file size, component range, colour
// layout and coverage of the screen. SetUp finds the folder under the build directory, runs the
// base fixture, then restarts the file layer and mounts the folder as PC:, so the names in the
// tests resolve there. The tests load palettes as three bytes per colour, or decode pictures into
// 16-bit pixels, and examine the result in memory.
class PictureData : public testenv::GameFileTest {
protected:
    void SetUp() override {
        game_ = testenv::BinaryDir() + "/game/";
        ASSERT_TRUE(std::filesystem::exists(game_ + "pal/mmenu.pal")) << "build the game folder first";
        GameFileTest::SetUp();
        // Read the built folder rather than the scratch one.
        IO_ShutDown();
        ASSERT_EQ(IO_SetUp(nullptr), ENG_OK);
        ioenv::MountHost("PC:", game_.c_str(), 2);
        // Red starts at bit 10, green at 5 and blue at 0. With five bits per colour, bit 15 stays
        // clear, so 0xFFFF can mark pixels that were not drawn.
        red_shift = 10, green_shift = 5, blue_shift = 0;
    }
    std::string game_;
};

int Brightness(const uint8_t* rgb) { return rgb[0] + rgb[1] + rgb[2]; }

TEST_F(PictureData, EveryPaletteTheGameNamesIsThere) {
    std::vector<std::string> names = {"pal\\mmenu.pal", "pal\\wht_skin.pal", "pal\\blk_skin.pal", "pal\\lat_skin.pal"};
    for (int t = 0; t < TEAM_COUNT; ++t)
        for (const char* suffix : {"_hom.pal", "_awy.pal"}) names.push_back(std::string("pal\\") + team_asset_prefixes[t] + suffix);
    for (const std::string& name : names) {
        uint8_t rgb[PALETTE_BYTES] = {};
        ASSERT_TRUE(load_palette_file(name.c_str(), rgb)) << name;
        // The loader's success alone would not show trailing bytes, so the size on disk is
        // compared too. substr(4) drops the four characters of "pal\" to build a host path.
        EXPECT_EQ(std::filesystem::file_size(game_ + "pal/" + name.substr(4)), PALETTE_BYTES) << name;
        for (uint8_t c : rgb) ASSERT_LE(c, PALETTE_COMPONENT_MAX) << name;
    }
}

TEST_F(PictureData, MenuPaletteIsSixteenHuesOfSixteenShades) {
    uint8_t rgb[PALETTE_BYTES];
    ASSERT_TRUE(load_palette_file("pal\\mmenu.pal", rgb));
    // Colour hue * 16 + shade starts at three times that byte: hue 2, shade 3 is colour 35 at byte
    // 105. Row 0 stops at shade 14 because colour 15 is the grey, darker than the white before it.
    for (int hue = 0; hue < 16; ++hue)
        for (int shade = 1; shade < (hue == 0 ? 15 : 16); ++shade)
            EXPECT_GE(Brightness(rgb + (hue * 16 + shade) * 3), Brightness(rgb + (hue * 16 + shade - 1) * 3))
                << "hue " << hue << " shade " << shade;
    EXPECT_LT(Brightness(rgb + 1 * 3), 30) << "colour 1 is the shadow";
    EXPECT_EQ(Brightness(rgb + 14 * 3), 3 * 63) << "the font colour is white";
    // Greyed-out items are drawn in colour 15: a grey well apart from white and the dark.
    EXPECT_GT(Brightness(rgb + 15 * 3), 3 * 20);
    EXPECT_LT(Brightness(rgb + 15 * 3), 3 * 45);
    // The front end's text colours stand apart from the dark and from white.
    for (int index : {4, 5, 123, 127}) {
        EXPECT_GT(Brightness(rgb + index * 3), 40) << index;
        EXPECT_LT(Brightness(rgb + index * 3), 3 * 63 - 40) << index;
    }
}

TEST_F(PictureData, KitsDifferByClubAndSkinsOnlyInTheSkinRange) {
    // The set merges identical palettes, so its size counts distinct kits and a few may coincide.
    std::set<std::vector<uint8_t>> kits;
    for (int t = 0; t < TEAM_COUNT; ++t)
        for (const char* suffix : {"_hom.pal", "_awy.pal"}) {
            std::vector<uint8_t> rgb(PALETTE_BYTES);
            load_palette_file((std::string("pal\\") + team_asset_prefixes[t] + suffix).c_str(), rgb.data());
            kits.insert(rgb);
        }
    EXPECT_GE(kits.size(), 30u);
    uint8_t white[PALETTE_BYTES], black[PALETTE_BYTES];
    load_palette_file("pal\\wht_skin.pal", white);
    load_palette_file("pal\\blk_skin.pal", black);
    EXPECT_GT(Brightness(white + 72 * 3), Brightness(black + 72 * 3));
    // Colours 0 to 63, bytes 0 to 191, must match exactly; colour 72 above lies beyond them.
    EXPECT_EQ(std::vector<uint8_t>(white, white + 64 * 3), std::vector<uint8_t>(black, black + 64 * 3));
}

TEST_F(PictureData, PicturesFillTheScreenAndTheTicketLeavesRoomForTheLogos) {
    UseDecompBuffer(4096);
    for (const char* name : {"PIX\\LOADING.PCX", "PIX\\TIKLOAD.PCX", "PIX\\ALSTR.PCX", "pix\\qkmow.pcx"}) {
        SCOPED_TRACE(name);
        // One row more than the picture's 400 acts as a guard: its 640 marks must survive the
        // decoding.
        std::vector<uint16_t> px(640 * 401, 0xFFFF);
        load_pcx(name, px.data(), nullptr, 0, 401, 640, 0, 0, false);
        EXPECT_EQ(std::count(px.begin(), px.begin() + 640 * 400, 0xFFFF), 0) << "every pixel drawn";
        EXPECT_EQ(std::count(px.begin() + 640 * 400, px.end(), 0xFFFF), 640) << "no row beyond the 400th";
        if (std::string(name) == "PIX\\TIKLOAD.PCX")
            for (auto [x0, y0] : {std::pair{125, 105}, std::pair{470, 285}}) {
                // One distinct value over 64 x 64 pixels means a single flat colour.
                std::set<uint16_t> box;
                for (int y = y0; y < y0 + 64; ++y)
                    for (int x = x0; x < x0 + 64; ++x) box.insert(px[size_t(y) * 640 + x]);
                EXPECT_EQ(box.size(), 1u) << "a plain box for the logo at " << x0 << "," << y0;
            }
    }
}

}  // namespace
