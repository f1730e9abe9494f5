// PCX pictures through load_pcx: runs across rows, keyed pixels, the palette,
// clipping to the destination, cut files, the stream hold and the fatal texts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/platform/le.h"
#include "engine/platform/tasks.h"
#include "foundation/buffered.h"
#include "foundation/decomp.h"
#include "foundation/pcx.h"
#include "foundation/pixels.h"
#include "foundation/stream_hold.h"
#include "tests/support/game_files.h"
#include "tools/pcxwrite/pcxwriter.h"

namespace {

// TestPalette cannot produce this value: its red and green stop at 224, which is 28 of 31, while
// here both fields are full.
constexpr uint16_t kUntouched = 0xFFFD;
// Pixels on each side of a Target. A stray write further out than this goes unnoticed.
constexpr size_t kGuard = 64;

// A palette whose entries all differ at five bits a channel.
std::array<uint8_t, PCX_PALETTE_BYTES> TestPalette() {
    std::array<uint8_t, PCX_PALETTE_BYTES> p{};
    for (int i = 0; i < 256; ++i) {
        // The index is spread over the channels, three bits to red, three to green and two to
        // blue: entry 199 becomes 224, 0, 200. The 8 in blue keeps entry 0 from being plain black.
        p[i * 3] = static_cast<uint8_t>((i & 7) << 5);
        p[i * 3 + 1] = static_cast<uint8_t>(((i >> 3) & 7) << 5);
        p[i * 3 + 2] = static_cast<uint8_t>((i >> 6) << 6 | 8);
    }
    return p;
}

// The display pixel of a palette entry, as load_pcx makes it.
uint16_t Pixel(const std::array<uint8_t, PCX_PALETTE_BYTES>& p, uint8_t i) {
    // The stored channels have eight bits and the converter is given six, so 200 goes in as 50.
    const uint8_t rgb[3] = {static_cast<uint8_t>(p[i * 3] >> 2), static_cast<uint8_t>(p[i * 3 + 1] >> 2),
                            static_cast<uint8_t>(p[i * 3 + 2] >> 2)};
    uint16_t px;
    convert_palette_entries(rgb, 1, &px);
    return px;
}

// A destination of pitch x rows pixels with guard pixels before and after it.
struct Target {
    Target(int pitch, int rows) : pitch(pitch), rows(rows), all(kGuard * 2 + size_t(pitch) * rows, kUntouched) {}
    uint16_t* data() { return all.data() + kGuard; }
    uint16_t at(int x, int y) const { return all[kGuard + size_t(y) * pitch + x]; }
    // Compares one pixel from the front and one from the back on each turn, so both guard strips
    // are covered in kGuard steps.
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (all[i] != kUntouched || all[all.size() - 1 - i] != kUntouched) return false;
        return true;
    }
    int pitch, rows;
    std::vector<uint16_t> all;
};

class Pcx : public testenv::GameFileTest {
protected:
    void SetUp() override {
        GameFileTest::SetUp();
        // The hold count is global; clearing it keeps a hold left by another test out of the
        // counts checked here.
        stream_hold_reset();
    }
    // Written under the host's path and loaded by Load as PC:pix\test.pcx; the two names must stay
    // in step.
    void Write(const std::vector<uint8_t>& bytes) { ioenv::WriteFile(dir_ / "pix/test.pcx", bytes); }
    void Write(const pcxw::Picture& p) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(pcxw::EncodePcx(p, bytes, error)) << error;
        Write(bytes);
    }
    // Expects 1 from every load, including those of cut files and of pictures that lie wholly
    // outside the target. The target's pitch is passed along, but its row count is not: row_limit
    // alone bounds the rows, so it must not exceed t.rows.
    void Load(Target& t, int row_limit, int dx, int dy, bool keyed, uint8_t* palette_out = nullptr) {
        EXPECT_EQ(load_pcx("PC:pix\\test.pcx", t.data(), palette_out, 0, static_cast<int16_t>(row_limit),
                           static_cast<int16_t>(t.pitch), static_cast<int16_t>(dx), static_cast<int16_t>(dy), keyed),
                  1);
    }
};

// Header, image data, the marker and the palette, by hand.
std::vector<uint8_t> HandMade(uint16_t width, uint16_t height, const std::vector<uint8_t>& data,
                              const std::array<uint8_t, PCX_PALETTE_BYTES>& palette) {
    // The fields not set below stay zero, so the picture's size rests on the extents alone. These
    // are inclusive: a width of 10 is stored as 9, and a width of 0 would wrap to 65535.
    PcxHeaderRaw h{};
    h.manufacturer = PCX_MANUFACTURER;
    LE_Put16(h.xmax, static_cast<uint16_t>(width - 1));
    LE_Put16(h.ymax, static_cast<uint16_t>(height - 1));
    // The one extra byte is the palette marker. The data goes in as given, so the caller has to
    // write the run bytes himself.
    std::vector<uint8_t> f(sizeof h + data.size() + 1 + palette.size());
    std::memcpy(f.data(), &h, sizeof h);
    std::copy(data.begin(), data.end(), f.begin() + sizeof h);
    f[sizeof h + data.size()] = PCX_PALETTE_MARKER;
    std::copy(palette.begin(), palette.end(), f.end() - static_cast<std::ptrdiff_t>(palette.size()));
    return f;
}

// Mixes stretches of index 0, for keying, with changing indices up to 250, some of which need a
// run byte of their own. In row 0, x 0 to 2 give 0 and x 3 gives 39.
pcxw::Picture Pattern(uint32_t w, uint32_t h) {
    pcxw::Picture p;
    p.width = w;
    p.height = h;
    p.palette = TestPalette();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p.pixels.push_back(static_cast<uint8_t>((x / 3 + y * 7) % 5 == 0 ? 0 : (x * 13 + y * 31) % 251));
    return p;
}

TEST_F(Pcx, ARunThatCrossesTheRowEndGoesOnInTheNextRow) {
    const auto pal = TestPalette();
    // 10 wide: 5 of colour 7, then 7 of colour 2 over the row end, then 8 of colour 3.
    Write(HandMade(10, 2, {0xC5, 0x07, 0xC7, 0x02, 0xC8, 0x03}, pal));
    Target t(10, 2);
    Load(t, 2, 0, 0, false);
    // The low six bits of a run byte are its length, so 0xC7 means seven. Five of those pixels
    // fill row 0 and the other two open row 1.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(t.at(x, 0), Pixel(pal, x < 5 ? 7 : 2)) << x;
    for (int x = 0; x < 10; ++x) EXPECT_EQ(t.at(x, 1), Pixel(pal, x < 2 ? 2 : 3)) << x;
    EXPECT_TRUE(t.GuardsIntact());
    // load_pcx has closed its file again; the global would otherwise still point at it.
    EXPECT_EQ(buffered_file, nullptr);
}

TEST_F(Pcx, KeyedColourZeroLeavesTheDestinationAndThePaletteComesAsStored) {
    const pcxw::Picture p = Pattern(21, 9);
    Write(p);
    for (bool keyed : {false, true}) {
        Target t(21, 9);
        uint8_t palette[PCX_PALETTE_BYTES];
        Load(t, 9, 0, 0, keyed, palette);
        // The palette handed back has the file's eight-bit channels, not the six-bit ones used to
        // make pixels.
        EXPECT_EQ(std::memcmp(palette, p.palette.data(), sizeof palette), 0);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 21; ++x) {
                const uint8_t i = p.pixels[y * 21 + x];
                EXPECT_EQ(t.at(x, y), keyed && i == 0 ? kUntouched : Pixel(p.palette, i)) << x << "," << y;
            }
    }
}

TEST_F(Pcx, OnlyTheDestinationIsWrittenWhereverThePictureLies) {
    const pcxw::Picture p = Pattern(23, 11);
    Write(p);
    struct Case {
        // No case has row_limit above rows. Where it is smaller, the rows below it must stay
        // untouched although the target has room for them.
        int pitch, rows, row_limit, dx, dy;
    };
    const Case cases[] = {
        {23, 11, 11, 0, 0},   // exactly
        {40, 20, 20, 9, 5},   // inside, offset
        {23, 11, 11, -5, 0},  // left of the destination
        {23, 11, 11, 0, -4},  // above it
        {23, 11, 11, -7, -3},
        {15, 11, 11, 0, 0},   // a pitch narrower than the picture
        {15, 11, 11, 6, 2},   // and pushed past its right edge
        {30, 11, 6, 2, 0},    // row_limit cuts the picture
        {30, 11, 6, 0, 4},
        {30, 11, 3, 0, -2},
        {30, 11, 0, 0, 0},    // nothing may be drawn
        {23, 11, 11, 40, 0},  // wholly to the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " limit " << c.row_limit << " at " << c.dx << ","
                                        << c.dy);
        Target t(c.pitch, c.rows);
        uint8_t palette[PCX_PALETTE_BYTES];
        Load(t, c.row_limit, c.dx, c.dy, false, palette);
        EXPECT_TRUE(t.GuardsIntact());
        EXPECT_EQ(std::memcmp(palette, p.palette.data(), sizeof palette), 0);  // lines up however clipped
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.pitch; ++x) {
                // Maps a target pixel back to the picture: with dx at -5, target column 0 shows
                // picture column 5. The pitch needs no test in the next line because x never
                // reaches it.
                const int px = x - c.dx, py = y - c.dy;
                const bool drawn = y < c.row_limit && px >= 0 && px < 23 && py >= 0 && py < 11;
                const uint16_t want = drawn ? Pixel(p.palette, p.pixels[py * 23 + px]) : kUntouched;
                ASSERT_EQ(t.at(x, y), want) << x << "," << y;
            }
    }
}

TEST_F(Pcx, ACutFileDecodesWhatItHolds) {
    // 20 x 20 pixels of one byte each; the file ends after 150 of them, palette and all gone.
    std::vector<uint8_t> data(400);
    // Values run from 1 to 150, all below 0xC0, so each byte is one pixel and not a run. With none
    // of them 0, each decoded byte shows up in the count below.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(1 + i % 150);
    std::vector<uint8_t> file = HandMade(20, 20, data, TestPalette());
    file.resize(PCX_HEADER_BYTES + 150);
    Write(file);
    Target t(20, 20);
    Load(t, 20, 0, 0, false);
    int written = 0;
    for (int i = 0; i < 400; ++i) written += t.all[kGuard + i] != kUntouched;
    EXPECT_EQ(written, 150);
    EXPECT_TRUE(t.GuardsIntact());

    // A run byte whose colour byte is missing draws nothing; a header alone draws nothing.
    file.resize(PCX_HEADER_BYTES);
    file.push_back(0x05);
    file.push_back(0xC9);
    Write(file);
    Target u(20, 20);
    Load(u, 20, 0, 0, false);
    written = 0;
    for (int i = 0; i < 400; ++i) written += u.all[kGuard + i] != kUntouched;
    EXPECT_EQ(written, 1);
    // Fifty bytes do not even fill the header. The load must still return 1, keep inside the
    // target and close the file.
    Write(std::vector<uint8_t>(50, 0xC1));
    Target v(20, 20);
    Load(v, 20, 0, 0, false);
    EXPECT_TRUE(v.GuardsIntact());
    EXPECT_EQ(buffered_file, nullptr);
}

// The highest hold state the watcher has seen. Zero after a load would mean that no watcher call
// fell inside a hold, so it is cleared before each load.
uint32_t g_max_hold;
void NoteHold(Task*) {
    if (static_cast<uint32_t>(stream_hold_active()) > g_max_hold) g_max_hold = static_cast<uint32_t>(stream_hold_active());
}

TEST_F(Pcx, TheStreamsAreHeldWhileThePictureIsRead) {
    Write(Pattern(64, 40));
    Task watcher;
    TSK_InitTask(&watcher);
    watcher.callback = NoteHold;
    // The task must get its turns while load_pcx is working, or it would record nothing. It lives
    // on this test's stack, so it has to be removed before the test returns.
    TSK_Add(&watcher);
    g_max_hold = 0;
    stream_hold_begin();  // a hold of the caller's stays
    Target t(64, 40);
    Load(t, 40, 0, 0, false);
    TSK_Remove(&watcher);
    // The watcher sees 1 whether or not the caller holds the streams as well; the count left
    // afterwards tells the cases apart, 1 here and 0 below.
    EXPECT_EQ(g_max_hold, 1u);
    EXPECT_EQ(stream_hold_count, 1u);
    stream_hold_end();
    EXPECT_EQ(stream_hold_active(), 0);
    g_max_hold = 0;
    TSK_Add(&watcher);
    // With the caller's hold gone, a 1 seen by the watcher can come only from load_pcx itself.
    Load(t, 40, 0, 0, false);
    TSK_Remove(&watcher);
    EXPECT_EQ(g_max_hold, 1u);
    EXPECT_EQ(stream_hold_count, 0u);
}

TEST_F(Pcx, ANullDestinationOrAMissingFileEndsTheGame) {
    // Runs each death test in a fresh process that starts the test program again, instead of in a
    // bare fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This test writes no picture, so the text also shows that the destination is checked before
    // the file is opened.
    EXPECT_EXIT(load_pcx("PC:pix\\test.pcx", nullptr, nullptr, 0, 400, 640, 0, 0, false),
                testing::ExitedWithCode(255), "Quillmark '97: NULL buffer pointer in load_pcx\n");
    // The expected text is a regular expression: the plain dot after pix stands for the backslash
    // in the path, and the escaped one is the real dot.
    EXPECT_EXIT(
        {
            uint16_t px;
            load_pcx("PC:pix\\none.pcx", &px, nullptr, 0, 1, 1, 0, 0, false);
        },
        testing::ExitedWithCode(255), "Quillmark '97: open_buffered failed: PC:pix.none\\.pcx\n");
}

}  // namespace
