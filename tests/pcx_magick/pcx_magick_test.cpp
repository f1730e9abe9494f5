// PCX pictures and ImageMagick: its pictures through load_pcx, and what
// pcxwrite writes through its reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/le.h"
#include "foundation/buffered.h"
#include "foundation/decomp.h"
#include "foundation/pcx.h"
#include "foundation/pcxfile.h"
#include "tests/support/game_files.h"
#include "tools/pcxwrite/pcxwriter.h"

namespace {

class PcxMagick : public testenv::GameFileTest {
protected:
    // Runs the command through the shell and expects exit status 0. The ASSERT leaves only this
    // helper, so after a failure the caller goes on to read files that may not be there.
    void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    // ImageMagick's decode of a picture: 8-bit RGB triples.
    std::vector<uint8_t> MagickRgb(const std::string& name) {
        // The output goes beside the input with a suffix added: m.pcx becomes m.pcx.rgb. The rgb:
        // format has no header, so the file's size must be width x height x 3.
        const std::string out = dir_ / (name + ".rgb");
        Run(std::string(CONVERT_PATH) + " " + (dir_ / name) + " -depth 8 rgb:" + out);
        return ioenv::ReadFile(out);
    }
};

TEST_F(PcxMagick, ItsPalettePicturesDecodeToItsOwnDecodeAtFiveBitsAChannel) {
    struct Case {
        const char* make;
        int width, height;
    };
    const Case cases[] = {
        {"-size 7x5 xc:red -fill blue -draw \"rectangle 2,1 4,3\" -fill lime -draw \"point 6,4\"", 7, 5},
        {"-size 16x9 gradient:red-blue -colors 8", 16, 9},
        {"-size 13x7 xc: -seed 5 +noise Random -colors 30", 13, 7},
        {"-size 150x4 gradient:yellow-navy -colors 3", 150, 4},  // runs longer than 63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        Run(std::string(CONVERT_PATH) + " " + c.make + " -type Palette " + (dir_ / "m.pcx"));
        const std::vector<uint8_t> file = ioenv::ReadFile(dir_ / "m.pcx");
        // Checked first because the reads below index into the header and back from the end.
        ASSERT_GT(file.size(), PCX_HEADER_BYTES + PCX_PALETTE_BYTES);
        // The form the game reads: one plane of 8 bits, rows of exactly the width, the marker before the palette.
        EXPECT_EQ(file[3], 8);
        EXPECT_EQ(file[65], 1);
        // For the pictures 7 and 13 wide this shows that no padding byte rounds the row up to an
        // even length.
        EXPECT_EQ(LE_Get16(&file[66]), c.width);
        EXPECT_EQ(file[file.size() - PCX_PALETTE_BYTES - 1], PCX_PALETTE_MARKER);

        const std::vector<uint8_t> rgb = MagickRgb("m.pcx");
        ASSERT_EQ(rgb.size(), size_t(c.width) * c.height * 3);
        // The fill reads as 31, 31, 29 in the three channels, so a pixel that load_pcx skips
        // stands out unless its colour happens to be just that.
        std::vector<uint16_t> dst(size_t(c.width) * c.height, 0xFFFD);
        load_pcx("PC:m.pcx", dst.data(), nullptr, 0, static_cast<int16_t>(c.height), static_cast<int16_t>(c.width), 0,
                 0, false);
        for (size_t i = 0; i < dst.size(); ++i) {
            // Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. Dropping the low
            // three bits of the 8-bit value gives the same scale: 255 becomes 31.
            const uint16_t p = dst[i];
            ASSERT_EQ((p >> 10) & 31, rgb[i * 3] >> 3) << "pixel " << i;
            ASSERT_EQ((p >> 5) & 31, rgb[i * 3 + 1] >> 3) << "pixel " << i;
            ASSERT_EQ(p & 31, rgb[i * 3 + 2] >> 3) << "pixel " << i;
        }
    }
}

TEST_F(PcxMagick, ItReadsWhatTheWriterWritesToTheSamePixels) {
    for (uint32_t width : {1u, 6u, 33u, 200u}) {
        SCOPED_TRACE(width);
        pcxw::Picture p;
        p.width = width;
        p.height = 5;
        // Red equals the index, so no two entries are alike and a wrong index cannot pass as the
        // right colour.
        for (int i = 0; i < 256; ++i) {
            p.palette[i * 3] = static_cast<uint8_t>(i);
            p.palette[i * 3 + 1] = static_cast<uint8_t>(255 - i);
            p.palette[i * 3 + 2] = static_cast<uint8_t>(i * 7);
        }
        // Row 2 is all 0xC7, whose top two bits look like a run count, so the writer must wrap
        // even a single such pixel in a run. At width 200 the other rows end in 110 equal pixels,
        // more than the 63 one run can hold.
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                p.pixels.push_back(static_cast<uint8_t>(y == 2 ? 0xC7 : x < 90 ? (x * 5 + y) & 0xFF : 0xFE));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(pcxw::EncodePcx(p, bytes, error)) << error;
        ioenv::WriteFile(dir_ / "w.pcx", bytes);
        const std::vector<uint8_t> rgb = MagickRgb("w.pcx");
        ASSERT_EQ(rgb.size(), p.pixels.size() * 3);
        // Compared at the full eight bits, since load_pcx and its five-bit pixels take no part
        // here.
        for (size_t i = 0; i < p.pixels.size(); ++i)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(rgb[i * 3 + k], p.palette[p.pixels[i] * 3 + k]) << "pixel " << i;
    }
}

TEST_F(PcxMagick, TheToolTurnsAPictureIntoAPcxAndAPalette) {
    Run(std::string(CONVERT_PATH) + " -size 17x6 gradient:white-maroon -colors 12 -depth 8 " + (dir_ / "in.ppm"));
    Run(std::string(PCXWRITE_PATH) + " --pal " + (dir_ / "out.pal") + " " + (dir_ / "in.ppm") + " " +
        (dir_ / "out.pcx"));
    const std::vector<uint8_t> want = MagickRgb("in.ppm");
    EXPECT_EQ(MagickRgb("out.pcx"), want);
    const std::vector<uint8_t> pcx = ioenv::ReadFile(dir_ / "out.pcx");
    const std::vector<uint8_t> pal = ioenv::ReadFile(dir_ / "out.pal");
    ASSERT_EQ(pal.size(), PALETTE_BYTES);
    ASSERT_GT(pcx.size(), PCX_PALETTE_BYTES);
    // The separate palette holds six-bit channels where the PCX holds eight: 255 is stored as 63.
    for (size_t i = 0; i < PALETTE_BYTES; ++i) EXPECT_EQ(pal[i], pcx[pcx.size() - PCX_PALETTE_BYTES + i] >> 2) << i;
    // Index 0 is the colour of the first pixel.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pcx[pcx.size() - PCX_PALETTE_BYTES + k], want[k]);
}

}  // namespace
