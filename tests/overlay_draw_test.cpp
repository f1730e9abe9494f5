// The overlays' shared drawing: placing a picture, centred text, outlines, the
// border strip and the team labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "tests/support/test_fonts.h"
#include "match/overlay_draw.h"
#include "onfield/actors.h"

namespace {

// gill14 frames 29, 30 and 31 as 2 x 1, 5 x 1 and 3 x 1 rasters of indices
// 1, 2 and 3; every other glyph 3 x 2 of index 5.
class OverlayDraw : public ::testing::Test {
protected:
    void SetUp() override {
        pixels_.assign(94, {});
        for (int c = 0; c < 94; ++c) {
            SpriteImage& g = glyphs_[size_t(c)];
            const int w = c == 29 ? 2 : c == 30 ? 5 : c == 31 ? 3 : 3;
            const int h = c >= 29 && c <= 31 ? 1 : 2;
            g.width = g.decode_width = uint16_t(w);
            g.height = g.decode_height = uint16_t(h);
            g.hot_y = 1;
            pixels_[size_t(c)].assign(size_t(w * h), uint8_t(c >= 29 && c <= 31 ? c - 28 : 5));
            g.pixels = pixels_[size_t(c)].data();
            g.pixels_size = pixels_[size_t(c)].size();
        }
        fonts_.emplace(glyphs_.data());
        game_options = {};
        game_options.ScreenMode = 1;
        program_state = PS_HUMAN_BATS;
        sprite_draw_mode = 1;
    }
    void TearDown() override {
        fonts_.reset();
        sprite_draw_mode = 2;
    }
    std::optional<testfonts::FontSwap> fonts_;
    std::array<SpriteImage, 94> glyphs_{};
    std::vector<std::vector<uint8_t>> pixels_;
};

std::string Row(const std::vector<uint8_t>& px, int w, int y) {
    std::string out;
    for (int x = 0; x < w; ++x) out += px[size_t(y * w + x)] ? char('0' + px[size_t(y * w + x)]) : '.';
    return out;
}

TEST_F(OverlayDraw, BorderStripIsAlwaysClosed) {
    struct Case {
        int x, length;
        const char* row;
    };
    const Case cases[] = {
        {1, 12, ".11222222222222333......"},  // two steps, then one piece ending at the run's end
        {1, 5, ".1122222333............."},
        {0, 3, "22222333................"},  // shorter than frame 30: one piece, over frame 29
        {0, 0, "22333..................."},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> px(24 * 3, 0);
        draw_frame_horizontal(c.x, 1, c.length, 24, 3, px.data());
        EXPECT_EQ(Row(px, 24, 1), c.row) << c.length;
    }
}

TEST_F(OverlayDraw, OutlineEdgesInOrderAndCentredText) {
    std::vector<uint8_t> px(8 * 6, 0);
    draw_box_outline(px.data(), 8, 6, 1, 2, 3, 4, 1, 1, 5, 4);
    EXPECT_EQ(Row(px, 8, 1), ".22223..");  // the top over the left, the right over the top
    EXPECT_EQ(Row(px, 8, 2), ".1...3..");
    EXPECT_EQ(Row(px, 8, 4), ".44444..");  // the bottom last
    // "AB" is 8 wide: centred on 8 it starts at 4; the shadow one pixel right and down.
    std::vector<uint8_t> t(16 * 5, 0);
    draw_text_centered(t.data(), 16, 5, 0, 8, 2, 7, "AB", 1);
    EXPECT_EQ(Row(t, 16, 1), "....777.777.....");
    std::fill(t.begin(), t.end(), 0);
    draw_text_centered_shadowed(t.data(), 16, 5, 0, 8, 2, 7, "A", 1);
    EXPECT_EQ(Row(t, 16, 1), "......777.......");
    EXPECT_EQ(Row(t, 16, 3), ".......111......");
}

TEST_F(OverlayDraw, PlacingAndLabels) {
    ActorRender render{};
    ActorMotion motion{};
    Actor actor{};
    actor.render = &render;
    actor.motion = &motion;
    uint8_t image[16];
    set_overlay_box(&actor, image, 12, 10, 24, 20, 300, 40);
    EXPECT_EQ(render.render_kind, 4);
    EXPECT_EQ(render.picture, image);
    EXPECT_EQ(render.picture_w, 12);
    EXPECT_EQ(render.picture_h, 10);
    EXPECT_EQ(render.shown_w, 24);
    EXPECT_EQ(render.shown_h, 20);
    EXPECT_EQ(motion.x, 300);
    EXPECT_EQ(motion.y, 40);

    int16_t width = 5;
    widen_to_text("AB", &width);
    EXPECT_EQ(width, 8);
    widen_to_text("", &width);
    EXPECT_EQ(width, 8);

    char text[] = "Kings (KC)";
    cut_at_paren(text);
    EXPECT_STREQ(text, "Kings ");
    char none[] = "Kings";
    cut_at_paren(none);
    EXPECT_STREQ(none, "Kings");
}


// A frame of a width that is no multiple of 4 is laid out with the rows the
// overlay layers draw (whole words, the pad transparent), never sheared.
TEST_F(OverlayDraw, OddWidthFramesDecodeIntoWordRows) {
    std::vector<uint8_t> data = {15};  // one literal run of 5 x 3 pixels
    for (uint8_t v = 1; v <= 15; ++v) data.push_back(v);
    std::array<SpriteImage, 2> frames{};
    frames[0].width = frames[0].decode_width = 5;
    frames[0].height = frames[0].decode_height = 3;
    frames[0].pixels = data.data();
    frames[0].pixels_size = data.size();
    frames[1] = frames[0];
    frames[1].width = frames[1].decode_width = 3;
    frames[1].height = frames[1].decode_height = 5;
    const SpriteSet saved = sprite_sets[SET_GICO];
    sprite_sets[SET_GICO].frames = frames.data();
    sprite_sets[SET_GICO].frame_count = 2;

    ActorRender render{};
    ActorMotion motion{};
    Actor actor{};
    actor.render = &render;
    actor.motion = &motion;
    std::vector<uint8_t> buffer(24, 0xEE);
    render.buffer = buffer.data();
    render.buffer_size = 24;
    auto rows = [&](int pitch, int n) {
        std::vector<std::vector<int>> out{size_t(n)};
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < pitch; ++x) out[size_t(y)].push_back(buffer[size_t(y * pitch + x)]);
        return out;
    };
    ASSERT_NE(decode_overlay_frame(&actor, SET_GICO, 0), nullptr);
    EXPECT_EQ(rows(8, 3), (std::vector<std::vector<int>>{
                              {1, 2, 3, 4, 5, 0, 0, 0}, {6, 7, 8, 9, 10, 0, 0, 0}, {11, 12, 13, 14, 15, 0, 0, 0}}));
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    ASSERT_NE(decode_overlay_frame(&actor, SET_GICO, 1), nullptr);
    EXPECT_EQ(rows(4, 5), (std::vector<std::vector<int>>{
                              {1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}, {13, 14, 15, 0}}));
    // The word rows must fit the buffer, not just the decoded pixels.
    render.buffer_size = 15;
    EXPECT_EQ(decode_overlay_frame(&actor, SET_GICO, 0), nullptr);
    sprite_sets[SET_GICO] = saved;
}
}  // namespace
