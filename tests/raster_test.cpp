// The software rasterizer on its own: perspective, filtering, Z depths and pixel formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sysapi/raster.h"
#include "tests/support/test_env.h"

namespace {

using namespace sysapi::raster;

// Draws small shapes into memory and compares pixels with values worked out by hand. A test makes
// a canvas, which owns the pixels and depths and gives the rasterizer a target of raw pointers
// into them, then fills in a state and draws, with a rectangle made of two triangles. The canvas
// starts with pixels of 0 and the farthest depth; in the default format a drawn pixel has its top
// bit set, so even black (0x8000) differs from an untouched one. A copied canvas would still draw
// into the first one's vectors.
struct Canvas {
    int w, h;
    std::vector<uint16_t> pixels;
    std::vector<uint32_t> z;
    Target t;
    Canvas(int width, int height, bool rgb565 = false, int z_bytes = 2)
        : w(width), h(height), pixels(width * height), z(width * height, 0xFFFFFFFFu) {
        t.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        t.pitch = w * 2;
        t.width = w;
        t.height = h;
        t.rgb565 = rgb565;
        // The depth buffer has four bytes a pixel whatever the format. Two-byte depths use its
        // first half, and the fill of 0xFFFFFFFF reads as the farthest value in both.
        t.z = reinterpret_cast<uint8_t*>(z.data());
        t.z_bytes = z_bytes;
        t.z_pitch = w * z_bytes;
        t.z_max = z_bytes == 4 ? 0xFFFFFFFFu : 0xFFFF;
    }
    uint16_t At(int x, int y) const { return pixels[y * w + x]; }
    void Save(const char* name) const {
        std::string path = testenv::BinaryDir() + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (uint16_t p : pixels) {
            // The pixels are read as 1-5-5-5, so an rgb565 canvas would come out in the wrong
            // colours.
            const unsigned char rgb[3] = {static_cast<unsigned char>(((p >> 10) & 31) << 3),
                                          static_cast<unsigned char>(((p >> 5) & 31) << 3),
                                          static_cast<unsigned char>((p & 31) << 3)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }
};

Vertex V(float x, float y, float z, float rhw, float u, float v) { return {x, y, z, rhw, 1, 1, 1, 1, u, v}; }

// The colours run along diagonals, by (x + y) modulo their count, so the list must not be empty.
// The key bit is cleared so that no texel counts as transparent.
Texture Stripes(int w, int h, const std::vector<uint32_t>& colours) {
    Texture t;
    t.width = w;
    t.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.texels.push_back(colours[(x + y) % colours.size()] & ~kKeyBit);
    return t;
}

TEST(Raster, TexturesFollowPerspective) {
    // u runs 0..1 across a span whose right end is three times as far away:
    // the texture's halfway line lies three quarters of the way across, not at the middle
    Texture tex = Stripes(2, 1, {0xFF000000, 0xFFFFFFFF});
    for (bool perspective : {true, false}) {
        Canvas c(64, 4);
        State s;
        s.texture = &tex;
        s.perspective = perspective;
        s.z_enable = false;
        const float far = 1.0f / 3;
        DrawTriangle(c.t, s, V(0, 0, 0, 1, 0, 0), V(64, 0, 0, far, 1, 0), V(64, 4, 0, far, 1, 0));
        DrawTriangle(c.t, s, V(0, 0, 0, 1, 0, 0), V(64, 4, 0, far, 1, 0), V(0, 4, 0, 1, 0, 0));
        // At x = 48 of 64, u / w is 0.75 x 1/3 = 0.25 and 1 / w is 1 - 0.75 x 2/3 = 0.5, so u is
        // 0.5. Without perspective u reaches 0.5 at x = 32.
        const int edge = perspective ? 48 : 32;
        EXPECT_EQ(c.At(edge - 2, 2) & 0x7FFF, 0) << perspective;
        EXPECT_EQ(c.At(edge + 1, 2), 0xFFFF) << perspective;
    }
}

TEST(Raster, PointAndBilinearFiltering) {
    Texture tex = Stripes(2, 1, {0xFF000000, 0xFFF8F8F8});
    for (bool bilinear : {false, true}) {
        Canvas c(16, 1);
        State s;
        s.texture = &tex;
        s.bilinear = bilinear;
        s.z_enable = false;
        // u 0.25 .. 0.75: from the centre of texel 0 to the centre of texel 1
        DrawTriangle(c.t, s, V(0, 0, 0, 1, 0.25f, 0), V(16, 0, 0, 1, 0.75f, 0), V(16, 1, 0, 1, 0.75f, 0));
        DrawTriangle(c.t, s, V(0, 0, 0, 1, 0.25f, 0), V(16, 1, 0, 1, 0.75f, 0), V(0, 1, 0, 1, 0.25f, 0));
        const int mid_red = (c.At(8, 0) >> 10) & 31;
        if (bilinear) {
            EXPECT_NEAR(mid_red, 16, 2);
            EXPECT_LT((c.At(2, 0) >> 10) & 31, (c.At(13, 0) >> 10) & 31);
        } else {
            // Pixel 8 lies at the border of the two texels, so either one is right but a mix is
            // not.
            EXPECT_TRUE(mid_red == 0 || mid_red == 31) << mid_red;
        }
    }
}

TEST(Raster, DeepZAndCompareFunctions) {
    struct Case {
        int func;
        bool second_wins;
    } cases[] = {{kLessEqual, true}, {kLess, false}, {kGreater, false}, {kAlways, true}, {kNever, false},
                 {kEqual, true},     {kNotEqual, false}};
    for (int z_bytes : {2, 4})
        for (const Case& k : cases) {
            Canvas c(8, 8, false, z_bytes);
            State s;
            // The first quad passes whatever is in the buffer, so red and its depth are in place
            // before the function under test is set.
            s.z_func = kAlways;
            auto quad = [&](float r, float g, float z) {
                Vertex a{0, 0, z, 1, r, g, 0, 1, 0, 0}, b{8, 0, z, 1, r, g, 0, 1, 0, 0}, d{8, 8, z, 1, r, g, 0, 1, 0, 0},
                    e{0, 8, z, 1, r, g, 0, 1, 0, 0};
                DrawTriangle(c.t, s, a, b, d);
                DrawTriangle(c.t, s, a, d, e);
            };
            quad(1, 0, 0.4f);
            s.z_func = k.func;
            quad(0, 1, 0.4f);  // the same depth again
            // Both quads have the same depth, so just the functions that accept equality let green
            // (0x83E0) replace red (0xFC00). Pixel (4, 4) is on the diagonal the two triangles
            // share, so a gap there would also show.
            EXPECT_EQ(c.At(4, 4), k.second_wins ? 0x83E0 : 0xFC00) << k.func << " " << z_bytes;
            if (z_bytes == 4) {
                // A float has 24 significant bits, too few for a 32-bit depth, hence the margin.
                // The 16-bit depth must be exact: 0.4 x 65535 = 26214.
                EXPECT_NEAR(static_cast<double>(c.z[4 * 8 + 4]), 0.4 * 0xFFFFFFFFu, 512.0);
            } else {
                EXPECT_EQ(reinterpret_cast<uint16_t*>(c.z.data())[4 * 8 + 4], static_cast<uint16_t>(0.4 * 0xFFFF));
            }
        }
}

TEST(Raster, FlatTakesTheFirstVertexAndGouraudBlends) {
    for (bool gouraud : {false, true}) {
        Canvas c(32, 1);
        State s;
        s.gouraud = gouraud;
        s.z_enable = false;
        Vertex a{0, 0, 0, 1, 1, 0, 0, 1, 0, 0}, b{32, 0, 0, 1, 0, 0, 1, 1, 0, 0}, d{32, 1, 0, 1, 0, 0, 1, 1, 0, 0},
            e{0, 1, 0, 1, 1, 0, 0, 1, 0, 0};
        // Both triangles start at the red vertex a. Flat shading takes its colour from there, so
        // starting one of them at d would turn that half blue.
        DrawTriangle(c.t, s, a, b, d);
        DrawTriangle(c.t, s, a, d, e);
        const uint16_t left = c.At(1, 0), mid = c.At(16, 0), right = c.At(30, 0);
        if (!gouraud) {
            EXPECT_EQ(left, 0xFC00);
            EXPECT_EQ(right, 0xFC00);
        } else {
            EXPECT_GT((left >> 10) & 31, 28);
            EXPECT_GT(right & 31, 28);
            EXPECT_NEAR((mid >> 10) & 31, 15, 2);
            EXPECT_NEAR(mid & 31, 15, 2);
        }
    }
}

TEST(Raster, ModulateRoundsAsTheProductOverTwoFiftyFive) {
    // Texel red 200 by vertex red 40: 200 x 40 / 255 = 31.4, so 31, five-bit step 3 (not 32, step 4).
    Texture tex = Stripes(1, 1, {0xFFC8C8FF});
    for (bool gouraud : {false, true}) {  // the fast path, and the per-pixel one
        Canvas c(4, 4);
        State s;
        s.texture = &tex;
        s.gouraud = gouraud;
        s.z_enable = false;
        const float red = 40.0f / 255.0f;
        Vertex a{0, 0, 0, 1, red, 1, 1, 1, 0, 0}, b{4, 0, 0, 1, red, 1, 1, 1, 0, 0}, d{4, 4, 0, 1, red, 1, 1, 1, 0, 0};
        DrawTriangle(c.t, s, a, b, d);
        EXPECT_EQ((c.At(3, 1) >> 10) & 31, 3) << gouraud;
        EXPECT_EQ((c.At(3, 1) >> 5) & 31, 200 >> 3) << gouraud;  // by 1.0: the texel itself
        EXPECT_EQ(c.At(3, 1) & 31, 31) << gouraud;
    }
}

TEST(Raster, WildScreenPositionsDrawNothing) {
    Canvas c(8, 8);
    State s;
    const float nan = std::nanf("");
    // 3e9 does not fit a 32-bit int and NaN fits no integer, so one such vertex has to drop the
    // whole primitive, though the others lie on the canvas.
    const Vertex ok = V(1, 1, 0, 1, 0, 0), wild = V(3e9f, 4, 0, 1, 0, 0), odd = V(nan, 2, 0, 1, 0, 0);
    DrawTriangle(c.t, s, ok, wild, V(1, 7, 0, 1, 0, 0));
    DrawTriangle(c.t, s, ok, odd, V(7, 7, 0, 1, 0, 0));
    DrawLine(c.t, s, ok, wild);
    DrawPoint(c.t, s, odd);
    for (uint16_t p : c.pixels) EXPECT_EQ(p, 0);
}

TEST(Raster, PacksBothSixteenBitFormats) {
    Canvas a(1, 1, false), b(1, 1, true);
    EXPECT_EQ(Pack(a.t, 255, 0, 0), 0xFC00);
    EXPECT_EQ(Pack(a.t, 0, 0, 0), 0x8000);
    EXPECT_EQ(Pack(b.t, 255, 0, 0), 0xF800);
    EXPECT_EQ(Pack(b.t, 0, 255, 0), 0x07E0);
}

TEST(Raster, PictureOfAPark) {
    // a receding checkered field, a keyed sprite and a translucent pane, for the eye
    Canvas c(160, 100);
    Texture grass = Stripes(8, 8, {0xFF208020, 0xFF30A030});
    Texture sprite;
    sprite.width = sprite.height = 16;
    sprite.has_key = true;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sprite.texels.push_back((x - 8) * (x - 8) + (y - 8) * (y - 8) < 40 ? 0xFFF0F0F0u : kKeyBit);
    State s;
    s.texture = &grass;
    s.bilinear = true;
    DrawTriangle(c.t, s, V(60, 30, 0.9f, 0.2f, 0, 0), V(100, 30, 0.9f, 0.2f, 4, 0), V(160, 100, 0.1f, 1, 4, 4));
    DrawTriangle(c.t, s, V(60, 30, 0.9f, 0.2f, 0, 0), V(160, 100, 0.1f, 1, 4, 4), V(0, 100, 0.1f, 1, 0, 4));
    s.texture = &sprite;
    s.bilinear = false;
    s.blend = true;
    DrawTriangle(c.t, s, V(70, 50, 0.05f, 1, 0, 0), V(90, 50, 0.05f, 1, 1, 0), V(90, 70, 0.05f, 1, 1, 1));
    DrawTriangle(c.t, s, V(70, 50, 0.05f, 1, 0, 0), V(90, 70, 0.05f, 1, 1, 1), V(70, 70, 0.05f, 1, 0, 1));
    s.texture = nullptr;
    // Blending is still on from the sprite. The pane is drawn last and leaves the depths as they
    // were.
    s.z_write = false;
    Vertex p{10, 10, 0.01f, 1, 0.2f, 0.2f, 1, 0.5f, 0, 0}, q{60, 10, 0.01f, 1, 0.2f, 0.2f, 1, 0.5f, 0, 0},
        r{10, 60, 0.01f, 1, 0.2f, 0.2f, 1, 0.5f, 0, 0};
    DrawTriangle(c.t, s, p, q, r);
    c.Save("raster_park.ppm");
    // The sprite spreads 16 texels over 20 pixels, so pixel (71, 51) takes texel (1, 1): 49 + 49 =
    // 98 is not under 40, so it is keyed. Grass has more green than red, while the sprite's body
    // has equal amounts.
    const uint16_t corner = c.At(71, 51);  // a keyed corner of the sprite leaves the grass
    EXPECT_GT((corner >> 5) & 31, (corner >> 10) & 31);
    EXPECT_EQ(c.At(80, 60), 0xFBDE);  // the sprite's body
}

}  // namespace
