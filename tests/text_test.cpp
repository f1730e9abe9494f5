// Shell text: glyph advances in and outside the shell, widths of first lines,
// vertical extents about the baseline, upper-casing, and the drawing of text
// glyph by glyph with its shadows, zooms and capitals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprites.h"
#include "foundation/display.h"
#include "frontend/transitions.h"
#include "frontend/text.h"
#include "tests/support/test_fonts.h"

namespace {

// Fonts whose glyph for character c is (c - '!') % 7 + 3 pixels wide and
// 10 high, with the baseline 8 rows down ('g' and 'p' reach 4 below it).
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        saved_.assign(sprite_sets, sprite_sets + SPRITE_SETS);
        for (int i = 0; i < TEXT_STYLES; ++i) {
            auto& glyphs = fonts_[size_t(i)];
            glyphs.assign(94, SpriteImage{});
            for (int c = 0; c < 94; ++c) {
                glyphs[size_t(c)].width = uint16_t(c % 7 + 3 + i);
                glyphs[size_t(c)].height = 10;
                glyphs[size_t(c)].hot_y = 8;
            }
            glyphs['g' - '!'].hot_y = 6;
            glyphs['p' - '!'].hot_y = int16_t(0xFF06);  // the low byte is the signed offset
            glyphs['\'' - '!'].hot_y = int16_t(0x00FE);  // -2: the glyph starts below the baseline
            sprite_sets[style_fonts[i]].frames = glyphs.data();
            sprite_sets[style_fonts[i]].frame_count = 94;
        }
        game_options = {};
        game_options.ScreenMode = 1;
        program_state = PS_HUMAN_BATS;
    }
    void TearDown() override { std::copy(saved_.begin(), saved_.end(), sprite_sets); }

    static int W(char c, int style) { return (c - '!') % 7 + 3 + style; }

    std::vector<SpriteSet> saved_;
    std::vector<SpriteImage> fonts_[TEXT_STYLES];
};

TEST_F(Text, GlyphAdvanceSpacingByFontAndScreen) {
    struct Case {
        uint8_t state, screen;
        char c;
        int set;
        int spacing;
    };
    const Case cases[] = {
        {PS_HUMAN_BATS, 1, 'a', SET_GILL14, 1},  {PS_FRONT_END, 1, 'a', SET_GILL14, 3},
        {PS_LINEUP, 1, 'a', SET_GILL14, 3},      {PS_PAUSE_LINEUP, 1, 'a', SET_GILL14, 3},
        {PS_POSITIONING, 2, 'a', SET_GILL14, 2}, {PS_POSITIONING, 1, 'a', SET_GILL14, 3},
        {PS_PAUSE, 1, 'a', SET_GILL14, 1},       {PS_FRONT_END, 1, 'Q', SET_FLOR24, 2},
        {PS_FRONT_END, 1, 'q', SET_FLOR24, 1},   {PS_HUMAN_BATS, 1, 'Q', SET_FLOR24, 1},
        {PS_FRONT_END, 1, 'Q', SET_GILL12, 1},
    };
    for (const Case& k : cases) {
        program_state = k.state;
        game_options.ScreenMode = k.screen;
        const int style = int(std::find(style_fonts, style_fonts + TEXT_STYLES, k.set) - style_fonts);
        EXPECT_EQ(glyph_advance(k.c, k.set), W(k.c, style) + k.spacing)
            << int(k.state) << " " << k.c << " set " << k.set;
    }
    program_state = PS_HUMAN_BATS;
    EXPECT_EQ(glyph_advance(' ', SET_GILL10), glyph_advance('A', SET_GILL10));  // a blank measures as "A"
    EXPECT_EQ(glyph_advance('\t', SET_GILL10), 0);  // no glyph
    EXPECT_EQ(glyph_advance(char(200), SET_GILL10), 0);
}

TEST_F(Text, WidthOfTheFirstLine) {
    const int ab = W('A', 0) + W('b', 0) + 2;
    EXPECT_EQ(shell_text_width("Ab", 0), ab);
    EXPECT_EQ(shell_text_width("Ab\rcd", 0), ab);
    EXPECT_EQ(shell_text_width("Ab\ncd", 0), ab);
    EXPECT_EQ(shell_text_width("", 3), 0);
    const std::string longer(200, 'A');
    EXPECT_EQ(shell_text_width(longer.c_str(), 2), 127 * (W('A', 2) + 1));
    // Measured upper-cased in styles 0, 4 and 5 at low resolution only.
    game_options.ScreenMode = 2;
    EXPECT_EQ(shell_text_width("b", 0), W('B', 0) + 1);
    EXPECT_EQ(shell_text_width("b", 4), W('B', 4) + 1);
    EXPECT_EQ(shell_text_width("b", 1), W('b', 1) + 1);
    game_options.ScreenMode = 1;
    EXPECT_EQ(shell_text_width("b", 5), W('b', 5) + 1);
}

TEST_F(Text, VerticalExtentAboutTheBaseline) {
    int16_t top, bottom;
    text_vertical_extent("Ab", 0, &top, &bottom);
    EXPECT_EQ(top, -8);
    EXPECT_EQ(bottom, 2);
    text_vertical_extent("gp", 1, &top, &bottom);
    EXPECT_EQ(top, -6);
    EXPECT_EQ(bottom, 4);
    text_vertical_extent("'", 1, &top, &bottom);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 12);
    text_vertical_extent("   ", 1, &top, &bottom);  // blanks only
    EXPECT_EQ(top, 32767);
    EXPECT_EQ(bottom, 0);
    int16_t w, h;
    text_box_size(0, "Ab", &w, &h);
    EXPECT_EQ(w, ((W('A', 0) + W('b', 0) + 2) + 3) & ~3);
    EXPECT_EQ(h, 10);
}

TEST_F(Text, UpperCasesLettersOnly) {
    char text[] = "abc XyZ 09!~";
    str_upper(text);
    EXPECT_STREQ(text, "ABC XYZ 09!~");
    str_lower(text);
    EXPECT_STREQ(text, "abc xyz 09!~");
}

// Fonts whose glyphs are 2 x 3 rasters (capitals index 9, others 8; "W" is 3
// wide) standing on the baseline, drawn into a small 8-bit target.
class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        for (int c = 0; c < 94; ++c) {
            const char ch = char('!' + c);
            SpriteImage& g = glyphs_[size_t(c)];
            g.width = g.decode_width = ch == 'W' ? 3 : 2;
            g.height = g.decode_height = 3;
            g.hot_y = 2;
            pixels_[size_t(c)].assign(size_t(g.width) * 3, ch >= 'A' && ch <= 'Z' ? 9 : 8);
            g.pixels = pixels_[size_t(c)].data();
            g.pixels_size = pixels_[size_t(c)].size();
        }
        fonts_.emplace(glyphs_.data());
        for (int i = 0; i < 256; ++i) palette_[size_t(i)] = uint16_t(0x8000 | i);
        menu_palette16 = palette_.data();
        game_options = {};
        game_options.ScreenMode = 1;
        program_state = PS_HUMAN_BATS;
        zoom_mode = 9;
        zoom_step = 0;
        Clear();
    }
    void TearDown() override {
        fonts_.reset();
        menu_palette16 = nullptr;
        zoom_mode = 9;
    }
    void Clear(int w = 12, int h = 8) {
        w_ = w, h_ = h;
        px_.assign(size_t(w) * size_t(h), 0);
        target_ = SpriteImage{};
        target_.width = target_.decode_width = uint16_t(w);
        target_.height = target_.decode_height = uint16_t(h);
        target_.pixels = px_.data();
        target_.pixels_size = px_.size();
        target_.flags = SPRITE_TARGET8;
    }
    std::string Rows(int pitch = 0) const {  // '.' for 0, else the index's last digit
        pitch = pitch ? pitch : w_;
        std::string out;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const uint8_t v = px_[size_t(y * pitch + x)];
                out += v ? char('0' + v % 10) : '.';
            }
            out += '\n';
        }
        return out;
    }
    int Drawn() const { return int(std::count_if(px_.begin(), px_.end(), [](uint8_t v) { return v != 0; })); }

    std::optional<testfonts::FontSwap> fonts_;
    std::array<SpriteImage, 94> glyphs_{};
    std::array<std::vector<uint8_t>, 94> pixels_;
    std::array<uint16_t, 256> palette_{};
    std::vector<uint8_t> px_;
    SpriteImage target_{};
    int w_ = 0, h_ = 0;
};

TEST_F(TextDrawing, VariantsOnOneGlyph) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* rows;
    };
    const Case cases[] = {
        {"glyph in a colour", [this] {
             int32_t x = 2;
             draw_glyph(&target_, 0, 'A', 7, &x, 4);
             EXPECT_EQ(x, 5);  // width and a pixel of spacing
         },
         "............\n............\n..77........\n..77........\n..77........\n"
         "............\n............\n............\n"},
        {"own colours", [this] { draw_formatted_text(&target_, 0, 2, 4, -1, "Ab"); },
         "............\n............\n..99.88.....\n..99.88.....\n..99.88.....\n"
         "............\n............\n............\n"},
        {"shadowed", [this] { draw_text_shadowed(&target_, 0, 2, 4, 7, "A"); },
         "............\n............\n..77........\n..771.......\n..771.......\n"
         "...11.......\n............\n............\n"},
        {"offset shadow",
         [this] { draw_text_offset_shadow(&target_, 0, 2, 4, 7, "A", 3, -1, 5); },
         "............\n.....55.....\n..77.55.....\n..77.55.....\n..77........\n"
         "............\n............\n............\n"},
        {"outlined", [this] { draw_text_outlined(px_.data(), 12, 8, 0, 2, 4, 7, "A", 1); },
         "............\n.77.........\n.7744.......\n.7744.......\n...44.......\n"
         "............\n............\n............\n"},
    };
    for (const Case& c : cases) {
        Clear();
        c.draw();
        EXPECT_EQ(Rows(), c.rows) << c.name;
    }
}

TEST_F(TextDrawing, RawBuffersByDepthAndPitch) {
    // 10 wide: rows are 12 pixels apart.
    Clear(12, 8);
    draw_text_sprite(px_.data(), 10, 8, 0, 1, 4, 7, "A", 1);
    w_ = 12;
    EXPECT_EQ(Rows(), "............\n............\n.77.........\n.77.........\n.77.........\n"
                      "............\n............\n............\n");
    // 16-bit pixels through the menu palette.
    std::vector<uint16_t> wide(12 * 8, 0);
    draw_text_sprite(reinterpret_cast<uint8_t*>(wide.data()), 12, 8, 0, 1, 4, 7, "A", 2);
    EXPECT_EQ(wide[2 * 12 + 1], 0x8007);
    EXPECT_EQ(wide[4 * 12 + 2], 0x8007);
    EXPECT_EQ(std::count(wide.begin(), wide.end(), 0), 12 * 8 - 6);
}

TEST_F(TextDrawing, LinesZoomsAndCapitals) {
    // An empty text draws nothing; a CR ends the line.
    draw_formatted_text(&target_, 0, 1, 4, 7, "");
    EXPECT_EQ(Drawn(), 0);
    draw_formatted_text(&target_, 0, 1, 4, 7, "A\rA");
    EXPECT_EQ(Drawn(), 6);
    // Labels hidden: nothing drawn, the pen stays.
    Clear();
    zoom_mode = 8;
    int32_t x = 3;
    draw_glyph(&target_, 0, 'A', 7, &x, 4);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(Drawn(), 0);
    // Zoom-out at step 3: no width, the full advance.
    zoom_mode = 2, zoom_step = 3;
    draw_glyph(&target_, 0, 'W', 7, &x, 4);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(Drawn(), 0);
    // Zoom-in at step 1: a third of the width, centred on the glyph.
    zoom_mode = 1, zoom_step = 1;
    x = 3;
    draw_glyph(&target_, 0, 'W', 7, &x, 4);
    EXPECT_EQ(Rows(), "............\n............\n....7.......\n....7.......\n....7.......\n"
                      "............\n............\n............\n");
    zoom_mode = 9;
    // The front end keeps the case; a low-resolution match shows styles 4
    // and 5 in capitals, up to the 127th character.
    const std::string longer(200, 'a');
    for (uint8_t mode : {1, 2}) {
        game_options.ScreenMode = mode;
        Clear(640, 6);
        draw_formatted_text(&target_, 4, 0, 4, -1, longer.c_str());
        const auto nines = std::count(px_.begin(), px_.end(), 9), eights = std::count(px_.begin(), px_.end(), 8);
        EXPECT_EQ(nines, mode == 2 ? 127 * 6 : 0);
        EXPECT_EQ(eights, mode == 1 ? 6 * 200 : 0);
        Clear();
        draw_formatted_text(&target_, 1, 1, 4, -1, "a");
        EXPECT_EQ(std::count(px_.begin(), px_.end(), 8), 6);  // style 1 keeps its case
    }
    // Style 0 in capitals on the positioning pages.
    game_options.ScreenMode = 1;
    program_state = PS_POSITIONING;
    Clear();
    draw_formatted_text(&target_, 0, 1, 4, -1, "a");
    EXPECT_EQ(std::count(px_.begin(), px_.end(), 9), 6);
}

}  // namespace
