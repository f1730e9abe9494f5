// Panels, lines, spans and the kit palettes: the edge cases of each primitive
// on plain pixel buffers, panel frames built from small known pieces, and one
// golden picture of a framed gradient panel on a 16-bit target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/display.h"
#include "foundation/panels.h"
#include "foundation/palette.h"
#include "foundation/pixels.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "tests/support/game_files.h"
#include "tests/support/test_env.h"

namespace {

using Points = std::vector<std::pair<int, int>>;
// walk_line takes a plain function with no context argument, so the points are gathered in a
// global that Walk empties before each line.
Points g_points;
void Record(int32_t x, int32_t y) { g_points.emplace_back(x, y); }

Points Walk(int x0, int y0, int x1, int y1) {
    g_points.clear();
    walk_line(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), Record);
    return g_points;
}

TEST(WalkLine, PointsFromTheUpperEnd) {
    // A line that changes rows is walked from its upper end, so swapping the ends gives the same
    // list. A horizontal line has no upper end and keeps the order it was given, as the fourth
    // check shows with x running from 3 down to 0.
    EXPECT_EQ(Walk(0, 0, 3, 1), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(Walk(3, 1, 0, 0), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(Walk(2, 0, 2, 3), (Points{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(Walk(3, 0, 0, 0), (Points{{3, 0}, {2, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(Walk(5, 5, 5, 5), (Points{{5, 5}}));
    // Steep and shallow, either direction: max(|dx|, |dy|) + 1 points, each a step from the last.
    for (auto [x1, y1] : {std::pair{7, 2}, {-7, 2}, {2, 9}, {-3, -9}, {40, -13}}) {
        const Points p = Walk(0, 0, x1, y1);
        // For {40, -13} this is 41 points: the longer axis moves by one at each step, and both
        // ends are included.
        ASSERT_EQ(p.size(), size_t(std::max(std::abs(x1), std::abs(y1)) + 1));
        for (size_t i = 1; i < p.size(); ++i) {
            EXPECT_LE(std::abs(p[i].first - p[i - 1].first), 1);
            EXPECT_LE(std::abs(p[i].second - p[i - 1].second), 1);
        }
        // Either end may come first, since the walk starts at the upper one: {-3, -9} lies above
        // the origin and is visited before it.
        EXPECT_TRUE((p.front() == std::pair{0, 0} && p.back() == std::pair{x1, y1}) ||
                    (p.back() == std::pair{0, 0} && p.front() == std::pair{x1, y1}));
    }
}

TEST(DrawLine, PlotsOnlyInsideTheSurface) {
    std::vector<uint8_t> s(8 * 4, 0);
    // The line runs along row 1 from x = -2 to x = 10, which is 13 points, 8 of them inside.
    // Without clipping, x = 8 would land in column 0 of row 2 and x = -2 near the end of row 0,
    // and the count below would exceed 8.
    draw_line(s.data(), 8, 4, 9, -2, 1, 10, 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s[8 + x], 9);
    EXPECT_EQ(std::count(s.begin(), s.end(), 9), 8);
}

// A raw 8-bit or 16-bit target with a canary border around it.
struct Buffer {
    int w, h;
    std::vector<uint16_t> px;  // 16-bit pixels, or bytes in the low half of the buffer's memory
    // The 64 extra words are split into 32 before the picture and 32 after it. Pixels are stored
    // as 16-bit words, so an 8-bit picture fills only the first half of the middle part.
    explicit Buffer(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ + 64, 0) {}
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(px.data() + 32); }
    uint16_t* pixels() { return px.data() + 32; }
    uint8_t at8(int x, int y) { return bytes()[y * w + x]; }
    uint16_t at16(int x, int y) { return pixels()[y * w + x]; }
    bool canaries_intact() const {
        return std::all_of(px.begin(), px.begin() + 32, [](uint16_t v) { return v == 0; }) &&
               std::all_of(px.end() - 32, px.end(), [](uint16_t v) { return v == 0; });
    }
    // The image borrows the buffer's memory, so the Buffer has to outlive it. The flag tells the
    // drawing code which pixel size it is writing.
    SpriteImage target(bool sixteen) {
        SpriteImage t{};
        t.width = t.decode_width = uint16_t(w);
        t.height = t.decode_height = uint16_t(h);
        t.pixels = sixteen ? reinterpret_cast<uint8_t*>(pixels()) : bytes();
        t.flags = sixteen ? SPRITE_TARGET16 : SPRITE_TARGET8;
        return t;
    }
};

class Primitives : public ::testing::Test {
protected:
    void SetUp() override {
        // No entry is 0, so a pixel drawn through the palette can be told from the zeroed
        // background, and index 3 shows up as 0x103.
        for (int i = 0; i < 256; ++i) palette_[i] = uint16_t(0x100 + i);
        menu_palette16 = palette_;
        sprite_draw_mode = 1;
    }
    void TearDown() override {
        // The global points into this fixture, which is destroyed after the test, so it must not
        // keep that address.
        menu_palette16 = nullptr;
        sprite_draw_mode = 2;
    }
    uint16_t palette_[256];
};

TEST_F(Primitives, FillRectClipsToTheTarget) {
    struct Case {
        int x0, y0, x1, y1;
        int cols_from, cols_to, rows_from, rows_to;  // filled, inclusive / exclusive of rows
    };
    // The last column is inclusive but the last row is exclusive. The third case therefore fills
    // columns 5 to 9 and rows 4 and 5 of the 10 x 6 target; in the last, cols_to = -1 makes the
    // expected area empty.
    const Case cases[] = {
        {2, 1, 2, 3, 2, 2, 1, 3},     // x0 = x1: one column
        {-3, -2, 4, 2, 0, 4, 0, 2},   // clipped at the top-left
        {5, 4, 99, 99, 5, 9, 4, 6},   // x1 at most pitch - 1, y1 at most the height
        {6, 2, 5, 4, 0, -1, 0, 0},    // nothing
    };
    for (const Case& c : cases) {
        for (bool sixteen : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " 16-bit " << sixteen);
            // fill_rect gets a bare byte pointer, so this global is what tells it the pixel size.
            sprite_draw_mode = sixteen ? 2 : 1;
            Buffer b(10, 6);
            fill_rect(sixteen ? reinterpret_cast<uint8_t*>(b.pixels()) : b.bytes(), 10, 6, c.x0, c.y0, c.x1, c.y1, 7);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 10; ++x) {
                    // On the 16-bit target the expected 0x8107 is palette entry 7, 0x107, with bit
                    // 15 set as well. The line and span functions below write the entry without
                    // that bit.
                    const bool in = x >= c.cols_from && x <= c.cols_to && y >= c.rows_from && y < c.rows_to;
                    if (sixteen)
                        EXPECT_EQ(b.at16(x, y), in ? 0x8107 : 0) << x << "," << y;
                    else
                        EXPECT_EQ(b.bytes()[y * 10 + x], in ? 7 : 0) << x << "," << y;
                }
            EXPECT_TRUE(b.canaries_intact());
        }
    }
}

TEST_F(Primitives, SpansOrderClipAndRejectTheirEnds) {
    struct Case {
        bool row;
        int a, b, fixed;
        int from, to;  // drawn a..b-1 after ordering and clipping; from == to: nothing
    };
    const Case cases[] = {
        {true, 3, 3, 2, 0, 0},     // x1 = x0 draws nothing
        {true, 6, 2, 2, 2, 6},     // x1 < x0: from x1 to x0 - 1
        {true, -4, 3, 0, 0, 3},
        {true, 5, 40, 5, 5, 12},
        {true, 12, 20, 1, 0, 0},   // starts past the end
        {true, 2, 9, -1, 0, 0},    // row above the target
        {true, 2, 9, 6, 0, 0},     // row below it
        {false, 1, 4, 3, 1, 4},
        {false, 4, -3, 11, 0, 4},
        {false, 0, 6, 12, 0, 0},   // column right of the target
        {false, 0, 6, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.row ? "row " : "column ") << c.a << ".." << c.b << " at " << c.fixed);
        Buffer b(12, 6);
        SpriteImage t = b.target(true);
        // The two calls order their coordinates differently: draw_hline takes the fixed row last,
        // while draw_vline takes the fixed column first.
        if (c.row)
            draw_hline(&t, 3, palette_, c.a, c.b, c.fixed);
        else
            draw_vline(&t, 3, palette_, c.fixed, c.a, c.b);
        int drawn = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                if (b.at16(x, y)) {
                    // Counting and range checks work together: the checks in this loop catch
                    // pixels outside the span, and the total after it catches gaps. For the row
                    // 5..40 on a width of 12, that means 7 pixels, x = 5 to 11.
                    ++drawn;
                    EXPECT_EQ(b.at16(x, y), 0x103);
                    const int along = c.row ? x : y, fixed = c.row ? y : x;
                    EXPECT_EQ(fixed, c.fixed);
                    EXPECT_GE(along, c.from);
                    EXPECT_LT(along, c.to);
                }
        EXPECT_EQ(drawn, c.to - c.from);
        EXPECT_TRUE(b.canaries_intact());
    }
}

TEST_F(Primitives, SpanPairsAndThickFrames) {
    Buffer b(8, 8);
    SpriteImage t = b.target(false);
    draw_span_pair(&t, 5, nullptr, 1, 1, 4, 2);  // neither vertical nor horizontal
    EXPECT_EQ(std::count(b.bytes(), b.bytes() + 64, 5), 0);
    // The end point is left out: rows 1 to 3 give three pixels here, and columns 2 to 6 give five
    // in the next call. An 8-bit target stores the index itself, so no palette is passed.
    draw_span_pair(&t, 5, nullptr, 1, 1, 1, 4);
    draw_span_pair(&t, 6, nullptr, 2, 6, 7, 6);
    EXPECT_EQ(std::count(b.bytes(), b.bytes() + 64, 5), 3);
    EXPECT_EQ(std::count(b.bytes(), b.bytes() + 64, 6), 5);

    Buffer four(8, 8);
    SpriteImage t4 = four.target(false);
    // Each side is two pixels thick, so across a width of 4 the left and right sides meet and
    // leave no hole.
    draw_thick_frame(&t4, 9, nullptr, 2, 2, 6, 6);
    EXPECT_EQ(std::count(four.bytes(), four.bytes() + 64, 9), 16) << "a 4 x 4 outline is solid";

    Buffer ten(10, 10);
    SpriteImage t10 = ten.target(false);
    draw_thick_frame(&t10, 9, nullptr, 0, 0, 10, 10);
    // Two pixels come off each side of the 10 x 10 square, which leaves a 6 x 6 hole of 36 pixels
    // starting at (2, 2).
    EXPECT_EQ(std::count(ten.bytes(), ten.bytes() + 100, 9), 100 - 36);
    EXPECT_EQ(ten.at8(2, 2), 0);
    EXPECT_EQ(ten.at8(1, 5), 9);

    // Past every edge: nothing lands outside the target.
    Buffer edge(6, 6);
    SpriteImage te = edge.target(true);
    // The outer ring falls at -1 and 6, outside the target, and only the inner ring at 0 and 5 is
    // visible. That is why (0, 0) is painted and (2, 2) is not.
    draw_thick_frame(&te, 9, palette_, -1, -1, 7, 7);
    EXPECT_TRUE(edge.canaries_intact());
    EXPECT_EQ(edge.at16(0, 0), 0x109);
    EXPECT_EQ(edge.at16(2, 2), 0);
}

TEST_F(Primitives, SaveScreenRectMovesTheBlockInside) {
    Buffer src(20, 10);
    // Each pixel holds its own index, at most 199, so a saved byte tells exactly where it was read
    // from.
    for (int i = 0; i < 200; ++i) src.bytes()[i] = uint8_t(i);
    std::vector<uint8_t> saved(4 * 3);
    struct Case {
        int x, y;
        int16_t used_x, used_y;
    };
    // The start is held between 0 and one less than the last position that would fit: 20 - 4 - 1 =
    // 15 across and 10 - 3 - 1 = 6 down. A block asked for at (16, 7) is thus taken from (15, 6).
    for (const Case& c : {Case{5, 2, 5, 2}, Case{-3, -1, 0, 0}, Case{16, 7, 15, 6}, Case{19, 9, 15, 6}, Case{15, 6, 15, 6}}) {
        ScreenRect r{saved.data(), 0, 0, 0, 0};
        save_screen_rect(src.bytes(), c.x, c.y, 20, 10, 4, 3, &r);
        // The rectangle reports the position really used, not the one asked for, so whoever puts
        // the block back has to take x and y from it.
        EXPECT_EQ(r.x, c.used_x) << c.x;
        EXPECT_EQ(r.y, c.used_y) << c.y;
        EXPECT_EQ(r.w, 4);
        EXPECT_EQ(r.h, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(saved[y * 4 + x], (r.y + y) * 20 + r.x + x);
    }
    // y = height - h stores the block from row height - h - 1.
    ScreenRect r{saved.data(), 0, 0, 0, 0};
    save_screen_rect(src.bytes(), 0, 10 - 3, 20, 10, 4, 3, &r);
    EXPECT_EQ(r.y, 10 - 3 - 1);

    sprite_draw_mode = 2;
    Buffer wide(8, 4);
    for (int i = 0; i < 32; ++i) wide.pixels()[i] = uint16_t(0x4000 + i);
    // The caller provides the storage, and in mode 2 each pixel needs two bytes. The block at (3,
    // 1) in a picture 8 wide starts at index 8 + 3 = 11, and its second row starts at 19.
    std::vector<uint16_t> saved16(2 * 2);
    ScreenRect r16{reinterpret_cast<uint8_t*>(saved16.data()), 0, 0, 0, 0};
    save_screen_rect(reinterpret_cast<uint8_t*>(wide.pixels()), 3, 1, 8, 4, 2, 2, &r16);
    EXPECT_EQ(saved16, (std::vector<uint16_t>{0x4000 + 11, 0x4000 + 12, 0x4000 + 19, 0x4000 + 20}));
}

// The "gmnu" set as small solid pieces: corners 4 x 4, horizontal edges 3 x 2,
// vertical edges 2 x 3; each piece's pixels are its frame number + 20.
class Panels : public Primitives {
protected:
    void SetUp() override {
        Primitives::SetUp();
        // The set table is global, so its entry is kept here for TearDown to put back.
        saved_set_ = sprite_sets[SET_GMNU];
        for (int f = 0; f < 18; ++f) {
            // Frames repeat in groups of eight: 0 to 3 are corners, 4 and 6 horizontal edges, 5
            // and 7 vertical ones. Frame 13 has k = 5, so it is a 2 x 3 piece filled with 33.
            const int k = f % 8;
            const int w = k < 4 ? 4 : (k == 4 || k == 6) ? 3 : 2;
            const int h = k < 4 ? 4 : (k == 4 || k == 6) ? 2 : 3;
            rasters_[f].assign(size_t(w) * h, uint8_t(20 + f));
            SpriteImage& img = frames_[f];
            img = {};
            img.width = img.decode_width = uint16_t(w);
            img.height = img.decode_height = uint16_t(h);
            // The image only borrows its pixels; rasters_ owns them and must not be resized while
            // the set is in use.
            img.pixels = rasters_[f].data();
            img.pixels_size = rasters_[f].size();
        }
        SpriteSet& s = sprite_sets[SET_GMNU];
        s.frames = frames_;
        s.frame_count = 18;
    }
    void TearDown() override {
        // The table entry points at this fixture's frames_, so it is restored before the fixture
        // goes away.
        sprite_sets[SET_GMNU] = saved_set_;
        Primitives::TearDown();
    }
    SpriteSet saved_set_;
    SpriteImage frames_[18];
    std::vector<uint8_t> rasters_[18];
};

TEST_F(Panels, BevelFramesTileEdgesBetweenTheCorners) {
    // A sprite never writes its target's last row or column: the target is larger.
    Buffer b(22, 16);
    draw_bevel_frame(0, b.bytes(), 22, 16, 0, 0, 20, 14);
    // A pixel's value minus 20 is the frame that drew it. The corners run counterclockwise from
    // the top left as frames 0 to 3, and the edges follow as top, left, bottom and right, frames 4
    // to 7.
    EXPECT_EQ(b.at8(0, 0), 20);    // top-left corner
    EXPECT_EQ(b.at8(0, 13), 21);   // bottom-left
    EXPECT_EQ(b.at8(19, 13), 22);  // bottom-right
    EXPECT_EQ(b.at8(19, 0), 23);   // top-right
    EXPECT_EQ(b.at8(4, 0), 24);    // top edge from x0 + corner width
    EXPECT_EQ(b.at8(15, 1), 24);   // the last piece overlaps the corner's start
    EXPECT_EQ(b.at8(8, 12), 26);   // bottom edge
    EXPECT_EQ(b.at8(0, 6), 25);    // left edge
    EXPECT_EQ(b.at8(18, 9), 27);   // right edge
    EXPECT_EQ(b.at8(8, 6), 0);     // the inside is left alone

    Buffer s1(22, 16);
    draw_bevel_frame(1, s1.bytes(), 22, 16, 0, 0, 20, 14);
    EXPECT_EQ(s1.at8(0, 0), 28) << "style 1 uses frames 8-15";

    // Without pieces nothing is drawn and nothing loops.
    sprite_sets[SET_GMNU].frames = nullptr;
    Buffer none(22, 16);
    draw_bevel_frame(0, none.bytes(), 22, 16, 0, 0, 20, 14);
    EXPECT_EQ(std::count(none.bytes(), none.bytes() + 22 * 16, 0), 22 * 16);
}

TEST_F(Panels, PanelsFillInsideTheirFrame) {
    Buffer b(24, 16);
    draw_panel(0, b.bytes(), 24, 16, 0, 0, 24, 16, 9);
    EXPECT_EQ(b.at8(3, 3), 20) << "the corner is drawn over the fill";
    EXPECT_EQ(b.at8(5, 5), 9);
    EXPECT_EQ(b.at8(19, 11), 9);   // x1 - 5 inclusive, y1 - 4 exclusive
    // The edge pieces are only two pixels thick, so a strip between fill and frame stays
    // untouched; column 20 and row 12 lie in it.
    EXPECT_EQ(b.at8(20, 6), 0);
    EXPECT_EQ(b.at8(8, 12), 0);
}

TEST_F(Panels, GradientBandsShareOutTheRemainder) {
    // Rows y0 + 3 .. y1 - 3: a span of 10 rows in three bands of 3, 3 and 4.
    Buffer b(30, 20);
    const uint8_t ramp[] = {1, 2, 3};
    draw_gradient_panel(0, b.bytes(), 30, 20, 0, 2, 30, 17, ramp, 3);
    std::vector<int> rows;
    for (int y = 0; y < 20; ++y) rows.push_back(b.at8(10, y));
    // Column 10 is clear of the corners and the side edges. The ten rows 5 to 14 divided by 3 give
    // bands of three rows, and the row left over goes to the last band. Row 4 lies between the
    // two-row top edge and the fill and stays 0.
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 24, 24, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 26, 26, 0, 0, 0}));

    Buffer frame_only(30, 20);
    draw_gradient_panel(0, frame_only.bytes(), 30, 20, 0, 2, 30, 17, ramp, 0);
    EXPECT_EQ(frame_only.at8(10, 8), 0) << "n = 0 draws only the frame";
    EXPECT_EQ(frame_only.at8(0, 2), 20);
}

// A framed gradient panel on a 16-bit target through the menu palette's
// ramp, against the picture kept in tests/panelfixtures (looked at).
TEST_F(Panels, GoldenGradientPanel) {
    sprite_draw_mode = 2;
    // Rewriting palette_ is enough, since menu_palette16 already points at it. The entries are
    // 5-5-5 colours: red follows the high digit of the index, green the low digit, and blue falls
    // as the index rises. Index 0x33 gives red 6, green 6 and blue 25.
    for (int i = 0; i < 256; ++i)
        palette_[i] = uint16_t(((i & 0xF0) >> 3) << 10 | (i & 0x0F) << 6 | ((0xFF - i) >> 3));
    Buffer b(64, 40);
    const uint8_t ramp[] = {0x10, 0x33, 0x56, 0x79, 0x9C, 0xBF};
    uint8_t* dst = reinterpret_cast<uint8_t*>(b.pixels());
    draw_gradient_panel(1, dst, 64, 40, 4, 3, 60, 37, ramp, 6);
    // The second panel is drawn over the first, so the picture covers both frame styles and both
    // kinds of fill.
    draw_panel(0, dst, 64, 40, 24, 14, 40, 27, 0xE4);
    EXPECT_TRUE(b.canaries_intact());

    std::vector<uint8_t> ppm;
    const std::string header = "P6\n64 40\n255\n";
    ppm.assign(header.begin(), header.end());
    for (int i = 0; i < 64 * 40; ++i) {
        const uint16_t p = b.pixels()[i];
        // Masking with 31 drops bit 15, which the 16-bit fills set. Shifting five bits up by 3
        // gives at most 248, so pure white does not occur in the picture.
        ppm.push_back(uint8_t(((p >> 10) & 31) << 3));
        ppm.push_back(uint8_t(((p >> 5) & 31) << 3));
        ppm.push_back(uint8_t((p & 31) << 3));
    }
    const std::string golden = testenv::SourceDir() + "/tests/panelfixtures/gradient_panel.ppm";
    // Any value of the variable, even an empty one, rewrites the picture. The temporary stream
    // closes at the end of this statement, so the read below sees the new file and the comparison
    // then says nothing about the drawing; look at the picture after writing it.
    if (std::getenv("QM_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(ppm.data()), std::streamsize(ppm.size()));
    std::ifstream in(golden, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. If the file
    // can't be opened, want is empty and the test fails.
    const std::vector<uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ppm, want) << "QM_WRITE_GOLDEN=1 writes " << golden;
}

class KitPalettes : public testenv::GameFileTest {};

TEST_F(KitPalettes, MissingOrShortPalettesGiveBlack) {
    red_shift = 10, green_shift = 5, blue_shift = 0;
    // Leave garbage where the top-of-heap block will come from.
    void* dirty = MEM_Alloc(PALETTE_BYTES, MEMF_TOP);
    std::memset(dirty, 0xFF, PALETTE_BYTES);
    MEM_Free(dirty);

    std::vector<uint8_t> rgb(30, 0);
    // Components are halved to five bits on loading: 62, 0, 2 becomes 31, 0, 1, and 10, 20, 30
    // becomes 5, 10, 15. Thirty bytes make ten entries, so everything from entry 10 on is missing
    // from the file.
    rgb[0] = 62, rgb[1] = 0, rgb[2] = 2;  // entry 0
    rgb[27] = 10, rgb[28] = 20, rgb[29] = 30;  // entry 9
    ioenv::WriteFile(root_ + "pal/ASHG_hom.pal", rgb);
    uint16_t out[256];
    // The fill value marks entries that were not written, which keeps them apart from entries
    // written as black.
    std::fill_n(out, 256, 0xAAAA);
    load_team_palette(0, "_hom.pal", out);
    EXPECT_EQ(out[0], (31 << 10) | 1);
    EXPECT_EQ(out[9], (5 << 10) | (10 << 5) | 15);
    for (int i = 10; i < 256; ++i) ASSERT_EQ(out[i], 0) << i;

    // The heap is dirtied again because the first load has used that memory since.
    dirty = MEM_Alloc(PALETTE_BYTES, MEMF_TOP);
    std::memset(dirty, 0xFF, PALETTE_BYTES);
    MEM_Free(dirty);
    std::fill_n(out, 256, 0xAAAA);
    load_team_palette(1, "_awy.pal", out);
    EXPECT_EQ(std::count(out, out + 256, 0), 256) << "no file: all black";

    std::fill_n(out, 256, 0xAAAA);
    // A team number out of range must leave the caller's palette alone, unlike a missing file,
    // which blackens it.
    load_team_palette(30, "_hom.pal", out);
    EXPECT_EQ(out[0], 0xAAAA) << "no such team";
}

TEST_F(KitPalettes, WorkBuffersAreSixBlocks) {
    const size_t before = MEM_GetFree(0);
    alloc_work_buffers();
    for (uint16_t* p : kit_palettes) EXPECT_NE(p, nullptr);
    // Six different addresses show that no two entries share a block.
    EXPECT_EQ(std::set<uint16_t*>(kit_palettes, kit_palettes + KIT_PALETTES).size(), 6u);
    free_work_buffers();
    // The pointers must be cleared as well as freed, so that no entry keeps the address of a
    // returned block.
    for (uint16_t* p : kit_palettes) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(MEM_GetFree(0), before);
}

}  // namespace
