// The sprite blit: clipping, mirroring, scaling, solid colour, shading on 8-
// and 16-bit targets, the shadow styles, the dedicated blitters against the
// general rule, and actor frames decoded once and shared.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/blit.h"
#include "foundation/decomp.h"
#include "foundation/pixels.h"
#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "onfield/actors.h"

namespace {

// A raster image of w x h indices.
struct Raster {
    // The pixels live in px and img only points at them, so a copied Raster would still point into
    // the original's vector. Writing Small().img inside a call works because the temporary lives
    // until the whole expression has ended.
    std::vector<uint8_t> px;
    SpriteImage img{};
    Raster(int w, int h, std::vector<uint8_t> pixels) : px(std::move(pixels)) {
        img.width = img.decode_width = uint16_t(w);
        img.height = img.decode_height = uint16_t(h);
        img.pixels = px.data();
        img.pixels_size = px.size();
    }
};

// A drawing surface of w x h pixels, all set to fill. The size of the Pixel type picks the depth
// flag, so Target<uint16_t> is drawn on as a 16-bit target and Target<uint8_t> as an 8-bit one.
template <class Pixel>
struct Target {
    std::vector<Pixel> px;
    SpriteImage img{};
    Target(int w, int h, Pixel fill) : px(size_t(w) * size_t(h), fill) {
        img.width = img.decode_width = uint16_t(w);
        img.height = img.decode_height = uint16_t(h);
        img.pixels = reinterpret_cast<uint8_t*>(px.data());
        img.flags = sizeof(Pixel) == 2 ? SPRITE_TARGET16 : SPRITE_TARGET8;
    }
    std::string Rows() const {  // one line per row, '.' for the fill, else the value's digit
        std::string out;
        const int w = img.width;
        for (size_t i = 0; i < px.size(); ++i) {
            // Only the last decimal digit is kept, so 12 and 2 print alike, and a pixel drawn in
            // the fill's own value prints as a dot. The tests that compare rows therefore use a
            // fill of 0 and small indices.
            out += px[i] == fill_ ? '.' : char('0' + px[i] % 10);
            if (int(i % size_t(w)) == w - 1) out += '\n';
        }
        return out;
    }
    // Declared after px because members are initialised in that order: it copies the first pixel
    // once the vector is filled and before anything is drawn. An empty target falls back to 0.
    Pixel fill_ = px.empty() ? 0 : px[0];
};

// Puts the rarely changed arguments last and gives them neutral defaults: solid -1 for no solid
// colour, delta 32767 for no shading, hue 0xFFFF for no forced hue, and index 0 as the transparent
// one. The order differs from draw_sprite_ex, which takes transparent right after the size.
int32_t Draw(SpriteImage& t, int x, int y, const SpriteImage& img, int w, int h, uint32_t flags = 0,
             const uint16_t* pal = nullptr, int16_t solid = -1, int16_t delta = 32767, uint16_t hue = 0xFFFF,
             int16_t transparent = 0) {
    return draw_sprite_ex(&t, x, y, &img, w, h, transparent, solid, hue, delta, flags, pal);
}

// A 4 x 2 image: columns 1 2 3 4 over 5 6 7 0.
Raster Small() { return Raster(4, 2, {1, 2, 3, 4, 5, 6, 7, 0}); }

class Blit : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 8u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        // The shadow settings are globals that change how index 1 is drawn on 16-bit targets, so
        // each test starts from style 0 with the flag off.
        prefs_head = {};
        sprite_shadow_flag = 0;
        // 0x0421 adds one to each of the three 5-bit channels, so entry 7 is 0x1CE7, a grey of 7,
        // 7, 7. The factor is odd, which keeps all 256 entries distinct under the 15-bit mask, so
        // a wrong index shows up as a wrong colour.
        for (int i = 0; i < 256; ++i) pal_[size_t(i)] = uint16_t(i * 0x0421 & 0x7FFF);
    }
    void TearDown() override { MEM_ShutDown(); }
    std::array<uint16_t, 256> pal_{};
};

TEST_F(Blit, ClipsAtTheEdgesAndNeverWritesTheLastColumnFromInside) {
    Raster img(8, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    Target<uint8_t> t(10, 2, 0);
    // At x = -5 the first five columns are cut off, and indices 6, 7 and 8 land in target columns
    // 0 to 2.
    Draw(t.img, -5, 0, img.img, 8, 1);  // columns 5.. of the sprite at the left edge
    Draw(t.img, 7, 0, img.img, 8, 1);   // W - 3: two columns, column W - 1 untouched
    EXPECT_EQ(t.Rows(), "678....12.\n..........\n");
    Target<uint8_t> u(4, 3, 0);
    Draw(u.img, 0, 0, Small().img, 4, 2);  // starts inside: the last column and row stay
    EXPECT_EQ(u.Rows(), "123.\n567.\n....\n");
    Raster tall(1, 4, {1, 2, 3, 4});
    Target<uint8_t> v(2, 3, 0);
    // The sprite starts one row above the target, so index 1 is lost and 2, 3 and 4 fill all three
    // rows. A sprite that starts inside would have stopped before the last row.
    Draw(v.img, 0, -1, tall.img, 1, 4);  // from outside: rows up to the target's last
    EXPECT_EQ(v.Rows(), "2.\n3.\n4.\n");
    // A sprite wholly to the right of the target, or one with a drawn width of 0, returns 0.
    EXPECT_EQ(Draw(v.img, 5, 0, tall.img, 1, 4), 0);
    EXPECT_EQ(Draw(v.img, 0, 0, tall.img, 0, 4), 0);
}

TEST_F(Blit, ScalesMirrorsAndFills) {
    struct Case {
        const char* name;
        int w, h;
        uint32_t flags;
        int16_t solid;
        const char* rows;
    };
    // Index 0 is transparent in every row of the table, so the solid colour gives 999 and a gap,
    // and mirroring moves that gap to the left. Half size steps two source pixels at a time:
    // columns 0 and 2 of the first row give 13, and the second row is skipped.
    const Case cases[] = {
        {"1:1", 4, 2, 0, -1, "1234..\n567...\n......\n"},
        {"2x wide", 8, 2, 0, -1, "11223344..\n556677....\n..........\n"},
        {"2x both", 8, 4, 0, -1, "11223344..\n11223344..\n556677....\n556677....\n..........\n"},
        {"mirrored left to right", 4, 2, BLIT_MIRROR_X, -1, "4321..\n.765..\n......\n"},
        {"mirrored top to bottom", 4, 2, BLIT_MIRROR_Y, -1, "567...\n1234..\n......\n"},
        {"mirrored both ways", 4, 2, BLIT_MIRROR_X | BLIT_MIRROR_Y, -1, ".765..\n4321..\n......\n"},
        {"half size", 2, 1, 0, -1, "13..\n....\n"},
        {"solid colour", 4, 2, 0, 9, "9999..\n999...\n......\n"},
    };
    for (const Case& c : cases) {
        // The target is larger than the drawn size because a sprite starting inside leaves the
        // target's last column and row alone. With an exact fit the edge of the image would be
        // missing from the expected rows.
        const int tw = c.w + 2, th = c.h + 1;
        Target<uint8_t> t(tw, th, 0);
        Draw(t.img, 0, 0, Small().img, c.w, c.h, c.flags, nullptr, c.solid);
        EXPECT_EQ(t.Rows(), c.rows) << c.name;
    }
}

TEST_F(Blit, ShadesTheIndexOnEightBitTargets) {
    Raster img(3, 1, {0x12, 0x2E, 0x30});
    Target<uint8_t> t(4, 2, 0);
    // The low four bits of an index are its shade and the high four its hue. A delta of 3 turns
    // 0x12 into 0x15, while 0x2E would reach 17 and stops at 0x2F instead of running into the next
    // hue.
    Draw(t.img, 0, 0, img.img, 3, 1, 0, nullptr, -1, 3);
    EXPECT_EQ(t.px[0], 0x15);
    EXPECT_EQ(t.px[1], 0x2F);  // clamped at 15
    EXPECT_EQ(t.px[2], 0x33);
    Draw(t.img, 0, 0, img.img, 3, 1, 0, nullptr, -1, -4);
    EXPECT_EQ(t.px[0], 0x10);  // clamped at 0
    EXPECT_EQ(t.px[1], 0x2A);
    Draw(t.img, 0, 0, img.img, 3, 1, 0, nullptr, -1, 32767, 0x50);  // a forced hue: shade 15
    EXPECT_EQ(t.px[0], 0x5F);
    // With both given, the hue replaces the high four bits and the delta still moves the shade:
    // 0x30 becomes 0x70, then 0x71.
    Draw(t.img, 0, 0, img.img, 3, 1, 0, nullptr, -1, 1, 0x70);
    EXPECT_EQ(t.px[2], 0x71);
}

TEST_F(Blit, MovesEachChannelByFiveUnitsOnSixteenBitTargets) {
    // x1r5g5b5 until a display sets its format.
    const uint16_t colour = uint16_t(2 << 10 | 29 << 5 | 16);
    std::array<uint16_t, 256> pal{};
    pal[1] = colour;
    Raster img(1, 1, {1});
    // Two pixels each way for a 1 x 1 sprite, since the last column and row are not written from
    // inside.
    Target<uint16_t> t(2, 2, 0);
    // The channels are 2, 29 and 16. One step up gives 7, 34 held at 31, and 21; one step down
    // from the same colour gives -3 held at 0, then 24 and 11. Each channel is clamped by itself,
    // so none carries into its neighbour.
    Draw(t.img, 0, 0, img.img, 1, 1, 0, pal.data(), -1, 1);
    EXPECT_EQ(t.px[0], uint16_t(7 << 10 | 31 << 5 | 21));
    Draw(t.img, 0, 0, img.img, 1, 1, 0, pal.data(), -1, -1);
    EXPECT_EQ(t.px[0], uint16_t(0 << 10 | 24 << 5 | 11));
    Draw(t.img, 0, 0, img.img, 1, 1, 0, pal_.data(), 7);  // solid: palette[solid]
    EXPECT_EQ(t.px[0], pal_[7]);
}

TEST_F(Blit, ShadowPixelsFollowTheShadowOption) {
    Raster img(3, 2, {1, 1, 2, 1, 1, 1});
    std::vector<uint16_t> fade(65536);
    // The table is indexed by the 16-bit pixel already on the target. The fill of 100 becomes 100
    // / 2 + 1 = 51, which differs from the fill and from both palette colours used here.
    for (size_t v = 0; v < fade.size(); ++v) fade[v] = uint16_t(v / 2 + 1);
    // fade_table is a global that will point into a local vector, so the old pointer has to be put
    // back before the vector is destroyed.
    uint16_t* saved_fade = fade_table;
    fade_table = fade.data();
    struct Case {
        uint8_t style;
        bool flag;
        std::vector<uint16_t> want;  // 4 x 3 target filled with 100
    };
    const uint16_t s = pal_[1], c = pal_[2], f = 51;
    // Index 1 is the shadow pixel and index 2 an ordinary one that takes its palette colour in
    // each case. In the mesh the first pixel has 3 + 2 = 5, odd, and is drawn; the one below has 3
    // + 1 = 4 and stays 100. Style 2 fades what lies underneath only while the flag is set,
    // otherwise the shadow is plain palette colour.
    const std::vector<Case> cases = {
        {0, true, {s, s, c, 100, s, s, s, 100, 100, 100, 100, 100}},
        // Mesh: where columns left + rows left is odd, counting down from 3 and 2.
        {1, true, {s, 100, c, 100, 100, s, 100, 100, 100, 100, 100, 100}},
        {2, true, {f, f, c, 100, f, f, f, 100, 100, 100, 100, 100}},
        {2, false, {s, s, c, 100, s, s, s, 100, 100, 100, 100, 100}},
    };
    for (const Case& k : cases) {
        prefs_head.shadows = k.style;
        sprite_shadow_flag = k.flag;
        Target<uint16_t> t(4, 3, 100);
        Draw(t.img, 0, 0, img.img, 3, 2, 0, pal_.data());
        EXPECT_EQ(t.px, k.want) << "style " << int(k.style) << " flag " << k.flag;
        // Scaled, the same styles as the general rule gives them.
        Target<uint16_t> a(8, 6, 100), g(8, 6, 100);
        // Twice the size in both directions. The result is held against draw_sprite_general rather
        // than a written table.
        Draw(a.img, 0, 0, img.img, 6, 4, 0, pal_.data());
        draw_sprite_general(&g.img, 0, 0, &img.img, 6, 4, 0, -1, 0xFFFF, 32767, 0, pal_.data());
        EXPECT_EQ(a.px, g.px) << "style " << int(k.style);
    }
    sprite_shadow_flag = 0;
    fade_table = saved_fade;
}

TEST_F(Blit, DedicatedBlittersGiveTheGeneralRulesPixels) {
    // The seed is fixed, so a failing run number leads to the same sprite, target and arguments
    // when the test is repeated with the same standard library.
    std::mt19937 rng(1234);
    std::vector<uint16_t> fade(65536);
    for (size_t v = 0; v < fade.size(); ++v) fade[v] = uint16_t(v >> 1);
    uint16_t* saved_fade = fade_table;
    fade_table = fade.data();
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int run = 0; run < 3000; ++run) {
        const int w = pick(1, 9), h = pick(1, 9);
        std::vector<uint8_t> px(size_t(w) * size_t(h));
        // A quarter of the pixels are 0, the transparent index. A third of the others, another
        // quarter of the whole, are 1, the shadow index. The rest are drawn from the full range.
        for (uint8_t& p : px) p = uint8_t(pick(0, 3) == 0 ? 0 : pick(0, 2) == 0 ? 1 : pick(0, 255));
        Raster img(w, h, px);
        const int tw = pick(1, 12), th = pick(1, 12);
        // Each dimension keeps its source size at least one time in three, so unscaled draws and
        // draws stretched in one direction only both come up often.
        const int dw = pick(0, 2) == 0 ? w : pick(1, 20), dh = pick(0, 2) == 0 ? h : pick(1, 20);
        // The range lets sprites lie wholly outside, straddle an edge, or start inside, so the
        // different clipping rules are all reached.
        const int x = pick(-10, 12), y = pick(-10, 12);
        const uint32_t flags = uint32_t(pick(0, 3));
        const int16_t solid = pick(0, 3) == 0 ? int16_t(pick(0, 255)) : int16_t(-1);
        const int16_t delta = pick(0, 3) == 0 ? int16_t(pick(-20, 20)) : int16_t(32767);
        const uint16_t hue = pick(0, 5) == 0 ? uint16_t(pick(0, 15) << 4) : uint16_t(0xFFFF);
        // Pixels are 8-bit indices from 0 to 255, so a transparent value of -1 matches none of
        // them.
        const int16_t transparent = pick(0, 5) == 0 ? int16_t(-1) : int16_t(0);
        prefs_head.shadows = uint8_t(pick(0, 2));
        sprite_shadow_flag = uint8_t(pick(0, 1));
        const std::string what = std::to_string(run);
        if (pick(0, 1)) {
            // Both targets start with the same non-zero fill, so a pixel that only one of the two
            // routines writes makes the comparison fail.
            Target<uint8_t> a(tw, th, 0xEE), b(tw, th, 0xEE);
            draw_sprite_ex(&a.img, x, y, &img.img, dw, dh, transparent, solid, hue, delta, flags, nullptr);
            draw_sprite_general(&b.img, x, y, &img.img, dw, dh, transparent, solid, hue, delta, flags, nullptr);
            ASSERT_EQ(a.px, b.px) << what;
        } else {
            Target<uint16_t> a(tw, th, 0x1234), b(tw, th, 0x1234);
            draw_sprite_ex(&a.img, x, y, &img.img, dw, dh, transparent, solid, hue, delta, flags, pal_.data());
            draw_sprite_general(&b.img, x, y, &img.img, dw, dh, transparent, solid, hue, delta, flags, pal_.data());
            ASSERT_EQ(a.px, b.px) << what;
        }
    }
    sprite_shadow_flag = 0;
    fade_table = saved_fade;
}

TEST_F(Blit, RawBufferFollowsTheDrawingDepth) {
    std::vector<uint8_t> buf8(6 * 3, 0);
    // A raw buffer has no image header to carry a depth flag, so draw_sprite takes the depth from
    // this global: 1 for 8-bit pixels here, 2 for the 16-bit buffer below.
    sprite_draw_mode = 1;
    const Raster small = Small();
    draw_sprite(buf8.data(), 6, 3, 1, 0, &small.img, 4, 2, 0, -1, 0xFFFF, 32767, 0, nullptr);
    EXPECT_EQ(buf8[1], 1);
    // Row 1, column 3 of a 6-wide buffer. The sprite starts at x = 1, so this is its column 2 in
    // the second row, index 7.
    EXPECT_EQ(buf8[6 + 3], 7);
    std::vector<uint16_t> buf16(6 * 3, 0);
    sprite_draw_mode = 2;
    draw_sprite(reinterpret_cast<uint8_t*>(buf16.data()), 6, 3, 0, 0, &small.img, 4, 2, 0, -1, 0xFFFF, 32767, 0,
                pal_.data());
    EXPECT_EQ(buf16[2], pal_[3]);
}

TEST_F(Blit, RunLengthImagesDecodeThroughTheDecompressionBuffer) {
    // 0x03 a b c, 0x82 x: a b c x x
    std::vector<uint8_t> code = {0x03, 1, 2, 3, 0x82, 4};
    SpriteImage img{};
    img.width = img.decode_width = 5;
    img.height = img.decode_height = 1;
    img.pixels = code.data();
    img.pixels_size = code.size();
    img.flags = SPRITE_INTERFACE;
    // Five bytes are exactly the 5 x 1 decoded pixels. The size check below sets the limit one
    // byte lower and must end the program.
    std::vector<uint8_t> scratch(5);
    decomp_buffer = scratch.data();
    decomp_buffer_size = scratch.size();
    Target<uint8_t> t(6, 2, 0);
    Draw(t.img, 0, 0, img, 5, 1);
    EXPECT_EQ(t.Rows(), "12344.\n......\n");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    decomp_buffer_size = 4;
    EXPECT_EXIT(Draw(t.img, 0, 0, img, 5, 1), ::testing::ExitedWithCode(255),
                "Attempt to decomp. sprite to a buffer smaller than decomp. size");
    // The global must not keep pointing at scratch after the test returns.
    decomp_buffer = nullptr;
    decomp_buffer_size = 0;
}

TEST_F(Blit, ActorsShowingOneFrameShareOneDecodedBuffer) {
    reset_actors();
    // One player set with two frames in memory.
    SpriteSet saved = sprite_sets[SET_DRNRA];
    std::vector<uint8_t> code = {0x83, 5, 0x83, 6};  // frame 0: 5 5 5, frame 1: 6 6 6
    std::vector<SpriteImage> frames(2);
    for (int f = 0; f < 2; ++f) {
        frames[size_t(f)].width = frames[size_t(f)].decode_width = 3;
        frames[size_t(f)].height = frames[size_t(f)].decode_height = 1;
        // Each frame is one two-byte run, so frame f begins at byte 2 * f. The size reaches to the
        // end of the code, which means frame 0 also spans frame 1's run, and its 3 x 1 dimensions
        // tell where it ends.
        frames[size_t(f)].pixels = code.data() + 2 * f;
        frames[size_t(f)].pixels_size = code.size() - size_t(2 * f);
        frames[size_t(f)].flags = SPRITE_PLAYER;
    }
    sprite_sets[SET_DRNRA].frames = frames.data();
    sprite_sets[SET_DRNRA].frame_count = 2;
    sprite_sets[SET_DRNRA].loaded = 2;
    Actor* a = add_actor(ROLE_RUNNER, 80, nullptr);
    Actor* b = add_actor(ROLE_RUNNER, 80, nullptr);
    uint8_t buf_a[3] = {}, buf_b[3] = {};
    for (auto [actor, buf] : {std::pair{a, buf_a}, {b, buf_b}}) {
        actor->render->buffer = buf;
        actor->render->buffer_size = 3;
        // Marks the buffer as holding nothing, so the first call has to decode or find another
        // actor's buffer. Both actors show frame 1 of one set, which is what makes sharing
        // possible.
        actor->render->decoded_frame = ACTOR_NO_FRAME;
        actor->render->sprite_set = SET_DRNRA;
        actor->render->frame = 1;
    }
    EXPECT_EQ(decode_actor_frame(a), buf_a);
    EXPECT_EQ(buf_a[2], 6);
    EXPECT_EQ(decode_actor_frame(b), buf_a);  // drawn from a's buffer, nothing decoded
    EXPECT_EQ(b->render->shared_buffer, 1);
    EXPECT_EQ(buf_b[0], 0);
    EXPECT_EQ(decode_actor_frame(a), buf_a);  // still holds the frame
    // The next decode of a overwrites buf_a with frame 0. Actor b still shows frame 1, so it can
    // no longer draw from there.
    a->render->frame = 0;
    b->render->shared_buffer = 0;
    EXPECT_EQ(decode_actor_frame(a), buf_a);
    EXPECT_EQ(buf_a[0], 5);
    EXPECT_EQ(decode_actor_frame(b), buf_b);  // a's buffer moved on: b decodes its own
    EXPECT_EQ(buf_b[1], 6);
    b->render->render_kind = 9;  // only world sprites share
    // Both actors show frame 1 again and a decodes it first, the same situation in which b
    // borrowed a's buffer above. Only the changed render_kind makes b use its own.
    a->render->frame = 1;
    b->render->decoded_frame = ACTOR_NO_FRAME;
    decode_actor_frame(a);
    EXPECT_EQ(decode_actor_frame(b), buf_b);
    a->render->buffer_size = 2;
    // The buffer holds frame 1, so asking for frame 0 forces a decode, and its three pixels do not
    // fit the two bytes now allowed.
    a->render->frame = 0;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(decode_actor_frame(a), ::testing::ExitedWithCode(255),
                "Attempt to decomp. sprite to a buffer smaller than decomp. size");
    // The actors hold pointers to the local buffers and show a set made of local frames, so they
    // go before the set is restored and the locals end.
    destroy_actors();
    sprite_sets[SET_DRNRA] = saved;
}

TEST(ShadowRoles, PlayersUmpiresAndPanelsCarryShadows) {
    for (int role = 0; role <= 45; ++role) {
        // The roles are listed out, so every role from 0 to 45 is checked both ways: 19 of them
        // carry a shadow, and the gaps, such as 0, 10 and 13 to 16, must not.
        const bool want = (role >= 1 && role <= 9) || role == 11 || role == 12 || role == 17 || role == 18 ||
                          role == 25 || role == 26 || (role >= 32 && role <= 35);
        EXPECT_EQ(has_sprite_shadow(role), want) << role;
    }
}

}  // namespace
