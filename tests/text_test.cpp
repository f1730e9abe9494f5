// Shell text measuring: glyph advances in and outside the shell, widths of
// first lines, vertical extents about the baseline, and upper-casing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprites.h"
#include "frontend/text.h"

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
}

}  // namespace
