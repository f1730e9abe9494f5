// The software rasterizer: scanline triangles with plane-equation attributes,
// perspective-correct texturing in 16-pixel segments, Z, fog and blending.
#include "sysapi/raster.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <cstring>

namespace sysapi::raster {
namespace {

// Draws triangles, lines and points into a 16-bit colour buffer, with an optional 16- or 32-bit
// Z-buffer. DrawTriangle turns three vertices into plane equations, sorts them by height and uses
// flag bits to pick an instantiation of Spans. Spans walks the rows, cuts each into short
// segments, and hands these to the specialised FastRun loops or, pixel by pixel, to the general
// Shade. Lines and points reach Shade through Plot. Both routes must agree on rounding and pixel
// layout, since neighbouring triangles may take different ones. What survives between draws, apart
// from the buffers, is a per-thread table of modulated colours.
constexpr int kSegment = 16;

// Per-draw view of the target, state and texture, filled by MakeCtx. The pointers are borrowed, so
// it must not outlive the objects passed in. A null tex means untextured, and a mask of -1 marks a
// size that is not a power of two.
struct Ctx {
    const Target* t;
    const State* s;
    const Texture* tex;
    int tw, th, wmask, hmask;
    bool key_test;  // keyed texels are dropped (blending on)
    uint32_t fog_r, fog_g, fog_b;
};

// Repeats the texture in both directions. Masking handles negatives by itself (-1 & 7 is 7), but
// the remainder keeps the sign of i, so n is added back: -1 with n = 6 gives 5.
inline int Wrap(int i, int n, int mask) {
    if (mask >= 0) return i & mask;
    i %= n;
    return i < 0 ? i + n : i;
}

// t x c / 255 for 8-bit channels, truncated as the division is.
inline uint32_t Modulate(uint32_t t, uint32_t c) {
    // Divides by 255 without a division, exact for products of two 8-bit values: 128 x 255 =
    // 32640, plus 1 plus 127 is 32768, and the shift gives 128. A factor of 255 returns the other
    // one unchanged.
    const uint32_t x = t * c;
    return (x + 1 + (x >> 8)) >> 8;
}

// Compares the new depth with the stored one, both already in buffer units. Any function not
// listed, kAlways included, passes.
inline bool ZPass(int func, uint32_t value, uint32_t stored) {
    switch (func) {
        case kNever: return false;
        case kLess: return value < stored;
        case kEqual: return value == stored;
        case kLessEqual: return value <= stored;
        case kGreater: return value > stored;
        case kNotEqual: return value != stored;
        case kGreaterEqual: return value >= stored;
        default: return true;
    }
}

inline uint32_t Texel(const Ctx& c, int64_t u, int64_t v) {
    // u, v: 16.16 texel coordinates
    if (!c.s->bilinear) {
        // The right shift rounds down, so a coordinate of -0.5 texel becomes index -1 and wraps to
        // the last texel instead of doubling up on texel 0.
        int iu = Wrap(static_cast<int>(u >> 16), c.tw, c.wmask);
        int iv = Wrap(static_cast<int>(v >> 16), c.th, c.hmask);
        return c.tex->texels[static_cast<size_t>(iv) * c.tw + iu];
    }
    // Texel centres lie at half coordinates, so half a texel is taken off before splitting. At u =
    // 0.5 this gives texel 0 with fraction 0; at u = 0 it gives index -1 with fraction 128, an
    // equal mix of the last and the first texel.
    u -= 0x8000;
    v -= 0x8000;
    const int iu = static_cast<int>(u >> 16), iv = static_cast<int>(v >> 16);
    const uint32_t fu = static_cast<uint32_t>(u >> 8) & 0xFF, fv = static_cast<uint32_t>(v >> 8) & 0xFF;
    const int u0 = Wrap(iu, c.tw, c.wmask), u1 = Wrap(iu + 1, c.tw, c.wmask);
    const int v0 = Wrap(iv, c.th, c.hmask), v1 = Wrap(iv + 1, c.th, c.hmask);
    const uint32_t* row0 = &c.tex->texels[static_cast<size_t>(v0) * c.tw];
    const uint32_t* row1 = &c.tex->texels[static_cast<size_t>(v1) * c.tw];
    const uint32_t t00 = row0[u0], t10 = row0[u1], t01 = row1[u0], t11 = row1[u1];
    // The four weights sum to 256 x 256 = 65536, so the later shift by 16 normalises the result,
    // and 255 x 65536 still fits in 32 bits.
    const uint32_t w00 = (256 - fu) * (256 - fv), w10 = fu * (256 - fv), w01 = (256 - fu) * fv, w11 = fu * fv;
    uint32_t out = 0;
    for (int sh = 8; sh < 32; sh += 8) {
        uint32_t ch = (((t00 >> sh) & 0xFF) * w00 + ((t10 >> sh) & 0xFF) * w10 + ((t01 >> sh) & 0xFF) * w01 +
                       ((t11 >> sh) & 0xFF) * w11) >> 16;
        out |= ch << sh;
    }
    // Blue is filtered apart from the other channels. Its lowest bit is cleared in the inputs and
    // again in the result, so averaging cannot set it; the key bit is then copied whole from one
    // texel.
    uint32_t blue = ((t00 & 0xFE) * w00 + (t10 & 0xFE) * w10 + (t01 & 0xFE) * w01 + (t11 & 0xFE) * w11) >> 16;
    // the nearest texel decides the key
    const uint32_t nearest = fv < 128 ? (fu < 128 ? t00 : t10) : (fu < 128 ? t01 : t11);
    return out | (blue & 0xFE) | (nearest & kKeyBit);
}

// Widens a stored pixel to 8-bit channels by shifting, leaving the low bits zero: a full 5-bit
// channel reads back as 248, not 255. The top bit of the 555 layout is ignored.
inline void Unpack(const Target& t, uint16_t p, uint32_t* r, uint32_t* g, uint32_t* b) {
    if (t.rgb565) {
        *r = (p >> 11) << 3;
        *g = ((p >> 5) & 0x3F) << 2;
        *b = (p & 0x1F) << 3;
    } else {
        *r = ((p >> 10) & 0x1F) << 3;
        *g = ((p >> 5) & 0x1F) << 3;
        *b = (p & 0x1F) << 3;
    }
}

// Blend weight in 0..255. Factors without a case count as 255, that is, full weight. src_alpha
// must not exceed 255 or the subtraction wraps.
inline uint32_t Factor(int f, uint32_t src_alpha) {
    switch (f) {
        case kZero: return 0;
        case kSrcAlpha: return src_alpha;
        case kInvSrcAlpha: return 255 - src_alpha;
        default: return 255;
    }
}

// Input of Shade for one pixel. u and v are 16.16 texel coordinates, z is clamped to 0..1 before
// use, and rhw is needed for fog.
struct Pixel {
    double z;
    float rhw;
    int64_t u, v;
    uint32_t r, g, b, a;  // 0..255
};

// The general pixel path: depth test, texture and key, texture blend, fog, blending, then the
// writes. A null zp skips both the depth test and the depth write.
template <typename ZT>
inline void Shade(const Ctx& c, uint16_t* dst, ZT* zp, const Pixel& p) {
    const State& s = *c.s;
    uint32_t zv = 0;
    if (zp) {
        // Clamping comes before scaling, so a depth outside 0..1 cannot leave the buffer's range.
        // With z_max = 65535, z = 0.5 becomes 32767.
        double zc = p.z < 0 ? 0 : (p.z > 1 ? 1 : p.z);
        zv = static_cast<uint32_t>(zc * c.t->z_max);
        if (!ZPass(s.z_func, zv, *zp)) return;
    }
    uint32_t r = p.r, g = p.g, b = p.b, a = p.a;
    if (c.tex) {
        const uint32_t tx = Texel(c, p.u, p.v);
        // Leaving here, before the writes at the end, keeps a dropped texel from marking the
        // Z-buffer and hiding what is drawn behind it later.
        if (c.key_test && (tx & kKeyBit)) return;
        const uint32_t tr = (tx >> 16) & 0xFF, tg = (tx >> 8) & 0xFF, tb = tx & 0xFF;
        // A texture without alpha counts as opaque, so its unused top byte does not affect the
        // blend modes below.
        const uint32_t ta = c.tex->has_alpha ? tx >> 24 : 255;
        switch (s.tex_blend) {
            case kModulate:
                r = Modulate(tr, r);
                g = Modulate(tg, g);
                b = Modulate(tb, b);
                if (c.tex->has_alpha) a = Modulate(ta, a);
                break;
            case kModulateAlpha:
                r = Modulate(tr, r);
                g = Modulate(tg, g);
                b = Modulate(tb, b);
                a = Modulate(ta, a);
                break;
            case kDecalAlpha:
                // Texture alpha mixes the texel over the vertex colour; the weights sum to 255,
                // and the pixel's own alpha stays as it was.
                r = (tr * ta + r * (255 - ta)) / 255;
                g = (tg * ta + g * (255 - ta)) / 255;
                b = (tb * ta + b * (255 - ta)) / 255;
                break;
            default:
                r = tr;
                g = tg;
                b = tb;
                a = ta;
                break;
        }
    }
    // The check on rhw guards the division, so pixels with rhw of zero or less get no fog. The
    // distance used is 1 / rhw.
    if (s.fog && p.rhw > 0) {
        const float d = 1.0f / p.rhw;
        float f = 1;
        switch (s.fog_mode) {
            case 1: f = std::exp(-s.fog_density * d); break;
            case 2: f = std::exp(-(s.fog_density * d) * (s.fog_density * d)); break;
            // Linear fog: with start 10, end 20 and d = 15, f is 0.5. An end not beyond the start
            // gives 1, no fog, and avoids dividing by zero.
            case 3: f = s.fog_end > s.fog_start ? (s.fog_end - d) / (s.fog_end - s.fog_start) : 1; break;
            default: break;
        }
        // The scale is 256 rather than 255 so that f = 1 keeps the colour exactly after the shift
        // by 8.
        const uint32_t fi = static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 256);
        r = (r * fi + c.fog_r * (256 - fi)) >> 8;
        g = (g * fi + c.fog_g * (256 - fi)) >> 8;
        b = (b * fi + c.fog_b * (256 - fi)) >> 8;
    }
    if (s.blend) {
        uint32_t dr, dg, db;
        Unpack(*c.t, *dst, &dr, &dg, &db);
        const uint32_t fs = Factor(s.src_blend, a), fd = Factor(s.dest_blend, a);
        // Two independent factors may add up to more than 255, hence the clamp; without it a
        // bright channel would overflow into its neighbour in Pack.
        r = std::min<uint32_t>(255, (r * fs + dr * fd) / 255);
        g = std::min<uint32_t>(255, (g * fs + dg * fd) / 255);
        b = std::min<uint32_t>(255, (b * fs + db * fd) / 255);
    }
    *dst = Pack(*c.t, r, g, b);
    if (zp && s.z_write) *zp = static_cast<ZT>(zv);
}

// Plane equations of the interpolated attributes over the screen.
enum { kZ, kW, kU, kV, kR, kG, kB, kA, kAttrs };
// Each attribute is its value at the origin vertex (ox, oy) plus a constant step per pixel in x
// and y, which lets Spans evaluate it once at a row's start and then add dx.
struct Planes {
    float ox, oy;
    float at[kAttrs], dx[kAttrs], dy[kAttrs];
    float Eval(int i, float x, float y) const { return at[i] + dx[i] * (x - ox) + dy[i] * (y - oy); }
};

// With perspective on, u and v are not linear across the screen but u x rhw and v x rhw are, so
// those are stored and Spans divides by the interpolated rhw. kW holds the plain rhw in either
// case, because fog reads it.
void Attributes(const Vertex& v, const State& s, float out[kAttrs]) {
    const float w = s.perspective ? v.rhw : 1.0f;
    out[kZ] = v.z;
    out[kW] = v.rhw;
    out[kU] = v.u * w;
    out[kV] = v.v * w;
    out[kR] = v.r;
    out[kG] = v.g;
    out[kB] = v.b;
    out[kA] = v.a;
}

// Rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
inline uint32_t Channel(float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

Ctx MakeCtx(const Target& t, const State& s) {
    Ctx c{};
    c.t = &t;
    c.s = &s;
    // A texture with no texels is treated as no texture, so later code may index texels whenever
    // tex is set. DrawTriangle applies the same test when it picks flags; the two must agree.
    c.tex = s.texture && !s.texture->texels.empty() ? s.texture : nullptr;
    if (c.tex) {
        c.tw = c.tex->width;
        c.th = c.tex->height;
        // A power of two shares no bit with its predecessor: 64 & 63 is 0, giving mask 63, while
        // 48 & 47 is 32, giving -1 and the slower remainder in Wrap.
        c.wmask = (c.tw & (c.tw - 1)) == 0 ? c.tw - 1 : -1;
        c.hmask = (c.th & (c.th - 1)) == 0 ? c.th - 1 : -1;
        c.key_test = s.blend && c.tex->has_key;
    }
    c.fog_r = (s.fog_color >> 16) & 0xFF;
    c.fog_g = (s.fog_color >> 8) & 0xFF;
    c.fog_b = s.fog_color & 0xFF;
    return c;
}

// The common paths without fog, Gouraud or unusual blends, chosen per triangle.
enum : int { kFast = 1, kTex = 2, kBilinear = 4, kKeyed = 8, kBlended = 16, kFlagCount = 32 };

// Values that stay constant over a triangle on the fast path. Spans initialises it by position, so
// changing the order of fields means changing that initialiser too.
struct FastConst {
    uint32_t r, g, b, a;
    bool has_alpha, rgb565, z_write;
    int z_func;
    uint32_t z_max;
    const uint32_t* texels;
    int tw, wmask, hmask;
};

// A flat colour's modulation of each texel channel, packed into the target's
// format: a texel becomes a pixel by three lookups. The last colour's tables
// are kept, since runs of triangles share one.
struct ModTables {
    // Real keys use bits 0 to 24, so this start value matches no colour and the first call fills
    // the tables.
    uint32_t key = 0xFFFFFFFFu;
    uint16_t r[256], g[256], b[256];
};

// Returns the calling thread's table, rebuilt when the colour or pixel format differs from the
// last call. The reference is overwritten by the next such call, so it must not be kept.
const ModTables& TablesFor(uint32_t r, uint32_t g, uint32_t b, bool rgb565) {
    static thread_local ModTables t;
    const uint32_t key = r | g << 8 | b << 16 | (rgb565 ? 1u << 24 : 0);
    if (t.key == key) return t;
    t.key = key;
    for (uint32_t i = 0; i < 256; i++) {
        const uint32_t mr = Modulate(i, r), mg = Modulate(i, g), mb = Modulate(i, b);
        if (rgb565) {
            t.r[i] = static_cast<uint16_t>((mr >> 3) << 11);
            t.g[i] = static_cast<uint16_t>((mg >> 2) << 5);
        } else {
            // The top bit sits in the red table alone; ORing the three lookups then gives it to
            // every 555 pixel, as Pack does.
            t.r[i] = static_cast<uint16_t>(0x8000 | (mr >> 3) << 10);
            t.g[i] = static_cast<uint16_t>((mg >> 3) << 5);
        }
        t.b[i] = static_cast<uint16_t>(mb >> 3);
    }
    return t;
}

// The commonest run: opaque nearest texels, less-or-equal Z, no alpha. The Z
// test selects instead of branching.
template <typename ZT>
inline void OpaqueTexturedLoop(const FastConst& k, uint16_t* dst, ZT* zp, int n, int64_t zf, int64_t dzf, int64_t u,
                               int64_t du, int64_t v, int64_t dv) {
    const ModTables& m = TablesFor(k.r, k.g, k.b, k.rgb565);
    // Depth here has 16 fraction bits. A 32-bit z_max shifted by 16 needs 48 bits, hence the
    // 64-bit arithmetic.
    const int64_t zlim = static_cast<int64_t>(k.z_max) << 16;
    const uint32_t* const texels = k.texels;
    const int tw = k.tw, wmask = k.wmask, hmask = k.hmask;
    const bool z_write = k.z_write;
    for (int i = 0; i < n; ++i, zf += dzf, u += du, v += dv) {
        const int64_t zc = zf < 0 ? 0 : (zf > zlim ? zlim : zf);
        const auto zv = static_cast<uint32_t>(zc >> 16);
        // Masks directly instead of calling Wrap, which would go wrong with a mask of -1.
        // DrawTriangle allows unfiltered textures on the fast path just for power-of-two sizes.
        const uint32_t tx = texels[static_cast<size_t>((v >> 16) & hmask) * tw + ((u >> 16) & wmask)];
        const auto pixel = static_cast<uint16_t>(m.r[(tx >> 16) & 0xFF] | m.g[(tx >> 8) & 0xFF] | m.b[tx & 0xFF]);
        const bool pass = zv <= zp[i];
        // A failed test writes the old pixel back, which keeps the loop free of branches.
        dst[i] = pass ? pixel : dst[i];
        if (z_write) zp[i] = pass ? static_cast<ZT>(zv) : zp[i];
    }
}

// ZMode: 0 no Z-buffer, 1 less-or-equal, 2 any other compare.
template <typename ZT, int F, int ZMode>
inline void FastLoop(const Ctx& c, const FastConst& k, uint16_t* dst, ZT* zp, int n, int64_t zf, int64_t dzf,
                     int64_t u, int64_t du, int64_t v, int64_t dv) {
    const int64_t zlim = static_cast<int64_t>(k.z_max) << 16;
    const uint32_t* const texels = k.texels;
    const int tw = k.tw, wmask = k.wmask, hmask = k.hmask;
    const bool has_alpha = k.has_alpha, rgb565 = k.rgb565, z_write = k.z_write;
    const int func = k.z_func;
    // Textures with alpha fall through to the general loop below, because alpha is known at run
    // time and not part of F.
    if constexpr (F == (kFast | kTex) && ZMode == 1) {
        if (!has_alpha) return OpaqueTexturedLoop<ZT>(k, dst, zp, n, zf, dzf, u, du, v, dv);
    }
    for (int i = 0; i < n; ++i, zf += dzf, u += du, v += dv) {
        uint32_t zv = 0;
        if constexpr (ZMode != 0) {
            const int64_t zc = zf < 0 ? 0 : (zf > zlim ? zlim : zf);
            zv = static_cast<uint32_t>(zc >> 16);
            if constexpr (ZMode == 1) {
                if (zv > zp[i]) continue;
            } else {
                if (!ZPass(func, zv, zp[i])) continue;
            }
        }
        uint32_t r = k.r, g = k.g, b = k.b, a = k.a;
        if constexpr ((F & kTex) != 0) {
            uint32_t tx;
            if constexpr ((F & kBilinear) != 0)
                tx = Texel(c, u, v);
            else
                tx = texels[static_cast<size_t>((v >> 16) & hmask) * tw + ((u >> 16) & wmask)];
            if constexpr ((F & kKeyed) != 0)
                if (tx & kKeyBit) continue;
            r = Modulate((tx >> 16) & 0xFF, k.r);
            g = Modulate((tx >> 8) & 0xFF, k.g);
            b = Modulate(tx & 0xFF, k.b);
            if (has_alpha) a = Modulate(tx >> 24, k.a);
        }
        if constexpr ((F & kBlended) != 0) {
            uint32_t dr, dg, db;
            Unpack(*c.t, dst[i], &dr, &dg, &db);
            // The weights sum to 255 and no channel exceeds 255, so no clamp is needed here,
            // unlike the free choice of factors in Shade.
            r = (r * a + dr * (255 - a)) / 255;
            g = (g * a + dg * (255 - a)) / 255;
            b = (b * a + db * (255 - a)) / 255;
        }
        dst[i] = rgb565 ? static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                        : static_cast<uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        if constexpr (ZMode != 0)
            if (z_write) zp[i] = static_cast<ZT>(zv);
    }
}

template <typename ZT, int F>
inline void FastRun(const Ctx& c, const FastConst& k, uint16_t* dst, ZT* zp, int n, double z, double dz, int64_t u,
                    int64_t du, int64_t v, int64_t dv) {
    // Converts depth to fixed point afresh for each segment, so the truncated step dzf can drift
    // over at most 16 pixels.
    const double scale = static_cast<double>(k.z_max) * 65536.0;
    const int64_t zf = static_cast<int64_t>(z * scale), dzf = static_cast<int64_t>(dz * scale);
    if (!zp) FastLoop<ZT, F, 0>(c, k, dst, zp, n, zf, dzf, u, du, v, dv);
    else if (k.z_func == kLessEqual) FastLoop<ZT, F, 1>(c, k, dst, zp, n, zf, dzf, u, du, v, dv);
    else FastLoop<ZT, F, 2>(c, k, dst, zp, n, zf, dzf, u, du, v, dv);
}

// Fills a triangle whose vertices v are sorted from top to bottom. first is the caller's first
// vertex before sorting; it supplies the flat colour.
template <typename ZT, int F>
void Spans(const Target& t, const State& s, const Vertex* v[3], const Planes& pl, const Vertex& first) {
    const Ctx c = MakeCtx(t, s);
    // The Z-buffer is also needed when the test is off but writing is on; the compare is then
    // replaced by kAlways in a local copy of the state.
    const bool use_z = t.z && (s.z_enable || s.z_write);
    State zs = s;
    if (use_z && !s.z_enable) zs.z_func = kAlways;
    Ctx cz = c;
    cz.s = &zs;
    const Vertex &v0 = *v[0], &v1 = *v[1], &v2 = *v[2];
    // The sign tells on which side the middle vertex lies. For (0,0), (10,5), (0,10) it is 100, so
    // the long edge from v0 to v2 is on the left.
    const float cross = (v1.x - v0.x) * (v2.y - v0.y) - (v2.x - v0.x) * (v1.y - v0.y);
    // A row is drawn when its centre lies at or below the top and above the bottom: from 2.0 to
    // 5.0, rows 2, 3 and 4. A triangle starting at 5.0 begins with row 5, so shared edges are not
    // drawn twice. Columns follow the same rule.
    const int ystart = std::max(0, static_cast<int>(std::ceil(v0.y - 0.5f)));
    const int yend = std::min(t.height, static_cast<int>(std::ceil(v2.y - 0.5f)));
    auto edge_x = [](const Vertex& top, const Vertex& bottom, float yc) {
        return top.x + (yc - top.y) * (bottom.x - top.x) / (bottom.y - top.y);
    };
    Pixel flat{};
    flat.r = Channel(first.r);
    flat.g = Channel(first.g);
    flat.b = Channel(first.b);
    flat.a = Channel(first.a);
    const float tw = c.tex ? static_cast<float>(c.tw) * 65536.0f : 0, th = c.tex ? static_cast<float>(c.th) * 65536.0f : 0;
    FastConst k{flat.r, flat.g, flat.b, flat.a, c.tex && c.tex->has_alpha, t.rgb565, zs.z_write, zs.z_func, t.z_max,
                c.tex ? c.tex->texels.data() : nullptr, c.tw, c.wmask, c.hmask};
    for (int y = ystart; y < yend; ++y) {
        const float yc = y + 0.5f;
        const float xlong = edge_x(v0, v2, yc);
        // Choosing the edge by the row centre also keeps edge_x from dividing by zero: an edge
        // without height has no row centre within it.
        const float xshort = yc < v1.y ? edge_x(v0, v1, yc) : edge_x(v1, v2, yc);
        const float xl = cross > 0 ? xlong : xshort, xr = cross > 0 ? xshort : xlong;
        const int xs = std::max(0, static_cast<int>(std::ceil(xl - 0.5f)));
        const int xe = std::min(t.width, static_cast<int>(std::ceil(xr - 0.5f)));
        if (xs >= xe) continue;
        uint16_t* dst = reinterpret_cast<uint16_t*>(t.pixels + static_cast<size_t>(y) * t.pitch) + xs;
        ZT* zp = use_z ? reinterpret_cast<ZT*>(t.z + static_cast<size_t>(y) * t.z_pitch) + xs : nullptr;
        // Attributes are evaluated at the centre of the first visible pixel, after clipping, so a
        // span cut at the left border still starts with the right values.
        const float px = xs + 0.5f;
        double z = pl.Eval(kZ, px, yc);
        const double dz = pl.dx[kZ];
        float w = pl.Eval(kW, px, yc);
        const float dw = pl.dx[kW];
        float cr = pl.Eval(kR, px, yc), cg = pl.Eval(kG, px, yc), cb = pl.Eval(kB, px, yc), ca = pl.Eval(kA, px, yc);
        Pixel p = flat;
        float uw = pl.Eval(kU, px, yc), vw = pl.Eval(kV, px, yc);
        for (int x = xs; x < xe;) {
            const int n = std::min(kSegment, xe - x);
            int64_t u = 0, vv = 0, du = 0, dv = 0;
            if (c.tex) {
                float u0, v0f, u1, v1f;
                const float uw1 = uw + pl.dx[kU] * n, vw1 = vw + pl.dx[kV] * n, w1 = w + dw * n;
                if (s.perspective) {
                    // Texture coordinates are divided out at both ends of a segment and run
                    // linearly between them. If w goes 1 to 0.5 and uw 0 to 0.5 over 16 pixels, u
                    // runs 0 to 1; 64 texels then give a step of 4 per pixel. A zero w yields 0
                    // instead of an infinity that could not be converted to an integer.
                    const float i0 = w != 0 ? 1.0f / w : 0, i1 = w1 != 0 ? 1.0f / w1 : 0;
                    u0 = uw * i0;
                    v0f = vw * i0;
                    u1 = uw1 * i1;
                    v1f = vw1 * i1;
                } else {
                    u0 = uw;
                    v0f = vw;
                    u1 = uw1;
                    v1f = vw1;
                }
                u = static_cast<int64_t>(u0 * tw);
                vv = static_cast<int64_t>(v0f * th);
                const float inv_n = 1.0f / static_cast<float>(n);
                du = static_cast<int64_t>((u1 - u0) * tw * inv_n);
                dv = static_cast<int64_t>((v1f - v0f) * th * inv_n);
                uw = uw1;
                vw = vw1;
            }
            if constexpr ((F & kFast) != 0) {
                // The fast loop works on its own copies, so pointers, depth and w are advanced
                // here by the whole segment. Colours need no step because this path is flat.
                FastRun<ZT, F>(cz, k, dst, zp, n, z, dz, u, du, vv, dv);
                dst += n;
                if (zp) zp += n;
                z += dz * n;
                w += dw * n;
                x += n;
                continue;
            }
            for (int i = 0; i < n; ++i, ++x) {
                p.z = z;
                p.rhw = w;
                p.u = u;
                p.v = vv;
                if (s.gouraud) {
                    p.r = Channel(cr);
                    p.g = Channel(cg);
                    p.b = Channel(cb);
                    p.a = Channel(ca);
                    cr += pl.dx[kR];
                    cg += pl.dx[kG];
                    cb += pl.dx[kB];
                    ca += pl.dx[kA];
                }
                Shade<ZT>(cz, dst++, zp, p);
                if (zp) ++zp;
                z += dz;
                w += dw;
                u += du;
                vv += dv;
            }
        }
    }
}

using SpanFn = void (*)(const Target&, const State&, const Vertex* [3], const Planes&, const Vertex&);
// Builds one Spans instantiation for each flag combination, placed so that the table index equals
// the flag value. Entries without kFast use Shade.
template <typename ZT, size_t... I>
constexpr std::array<SpanFn, sizeof...(I)> SpanTable(std::index_sequence<I...>) {
    return {&Spans<ZT, static_cast<int>(I)>...};
}
constexpr auto kSpans16 = SpanTable<uint16_t>(std::make_index_sequence<kFlagCount>{});
constexpr auto kSpans32 = SpanTable<uint32_t>(std::make_index_sequence<kFlagCount>{});

// Attributes at fraction f from a to b. Texture coordinates are mixed linearly, without
// perspective; with gouraud off the colour is that of a.
Pixel Interpolate(const Ctx& c, const Vertex& a, const Vertex& b, float f, bool gouraud) {
    Pixel p{};
    auto mix = [f](float x, float y) { return x + (y - x) * f; };
    p.z = mix(a.z, b.z);
    p.rhw = mix(a.rhw, b.rhw);
    if (c.tex) {
        p.u = static_cast<int64_t>(mix(a.u, b.u) * c.tw * 65536.0f);
        p.v = static_cast<int64_t>(mix(a.v, b.v) * c.th * 65536.0f);
    }
    const Vertex& col = gouraud ? a : a;
    p.r = Channel(gouraud ? mix(a.r, b.r) : col.r);
    p.g = Channel(gouraud ? mix(a.g, b.g) : col.g);
    p.b = Channel(gouraud ? mix(a.b, b.b) : col.b);
    p.a = Channel(gouraud ? mix(a.a, b.a) : col.a);
    return p;
}

template <typename ZT>
void Plot(const Ctx& c, int x, int y, const Pixel& p) {
    const Target& t = *c.t;
    // Lines and points are not clipped beforehand, so this check is what keeps their writes inside
    // the buffers.
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
    uint16_t* dst = reinterpret_cast<uint16_t*>(t.pixels + static_cast<size_t>(y) * t.pitch) + x;
    ZT* zp = t.z ? reinterpret_cast<ZT*>(t.z + static_cast<size_t>(y) * t.z_pitch) + x : nullptr;
    Shade<ZT>(c, dst, zp, p);
}

template <typename ZT>
void Line(const Target& t, const State& s, const Vertex& a, const Vertex& b) {
    State zs = s;
    if (!s.z_enable) zs.z_func = kAlways;
    Ctx c = MakeCtx(t, zs);
    const float dx = b.x - a.x, dy = b.y - a.y;
    // One step per pixel along the longer axis, with the end point left out so that joined lines
    // do not plot it twice: (0,0) to (4,2) gives x 0, 1, 2, 3 and y 0, 0, 1, 1. A line without
    // length draws nothing.
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps <= 0) return;
    for (int i = 0; i < steps; ++i) {
        const float f = static_cast<float>(i) / steps;
        const int x = static_cast<int>(std::floor(a.x + dx * f));
        const int y = static_cast<int>(std::floor(a.y + dy * f));
        Plot<ZT>(c, x, y, Interpolate(c, a, b, f, s.gouraud));
    }
}

}  // namespace

// Channels must be at most 255, or bits spill into the next field. (255, 128, 0) becomes 0xFC00 in
// 565 and 0xFE00 in 555, where the top bit is set.
uint16_t Pack(const Target& t, uint32_t r, uint32_t g, uint32_t b) {
    if (t.rgb565) return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    return static_cast<uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}

// Screen positions far outside any target (or not numbers) are not drawn.
bool Drawable(const Vertex& v) {
    constexpr float kLimit = 1e6f;
    // Comparisons with NaN are false, so such vertices are rejected too. The limit also keeps the
    // later conversions to int in range and bounds the steps of a line.
    return std::fabs(v.x) < kLimit && std::fabs(v.y) < kLimit;
}

void DrawTriangle(const Target& t, const State& s, const Vertex& a, const Vertex& b, const Vertex& c) {
    if (!t.pixels || !Drawable(a) || !Drawable(b) || !Drawable(c)) return;
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // Negated so that a NaN area is refused along with a degenerate one. Either winding is drawn,
    // since the sign cancels out in the gradients.
    if (!(std::fabs(area) > 1e-12f)) return;
    Planes pl{};
    pl.ox = a.x;
    pl.oy = a.y;
    float fa[kAttrs], fb[kAttrs], fc[kAttrs];
    Attributes(a, s, fa);
    Attributes(b, s, fb);
    Attributes(c, s, fc);
    for (int i = 0; i < kAttrs; ++i) {
        const float d1 = fb[i] - fa[i], d2 = fc[i] - fa[i];
        pl.at[i] = fa[i];
        // Solves for the plane through the three vertices. With a (0,0), b (10,0), c (0,10) and
        // values 0, 1, 0, area is 100, dx is 10 / 100 = 0.1 and dy is 0.
        pl.dx[i] = (d1 * (c.y - a.y) - d2 * (b.y - a.y)) / area;
        pl.dy[i] = (d2 * (b.x - a.x) - d1 * (c.x - a.x)) / area;
    }
    const Vertex* v[3] = {&a, &b, &c};
    // Sorting pointers leaves a in place as the origin of the planes and the source of the flat
    // colour.
    std::sort(v, v + 3, [](const Vertex* p, const Vertex* q) { return p->y < q->y; });
    const Texture* tex = s.texture && !s.texture->texels.empty() ? s.texture : nullptr;
    const auto pow2 = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    // The fast loops know just flat colour, modulation and source-alpha blending. Filtered
    // textures may have any size because Texel wraps them properly.
    const bool fast = !s.fog && !s.gouraud && (!tex || s.tex_blend == kModulate) &&
                      (!s.blend || (s.src_blend == kSrcAlpha && s.dest_blend == kInvSrcAlpha)) &&
                      (!tex || s.bilinear || (pow2(tex->width) && pow2(tex->height)));
    int flags = 0;
    if (fast) {
        // blending an opaque colour changes nothing; the key still applies
        const bool opaque = a.a >= 1.0f && !(tex && tex->has_alpha);
        flags = kFast | (tex ? kTex : 0) | (tex && s.bilinear ? kBilinear : 0) |
                (tex && s.blend && tex->has_key ? kKeyed : 0) | (s.blend && !opaque ? kBlended : 0);
    }
    // The table must match the width of a stored depth value. Without a Z-buffer the 16-bit
    // variants serve, as zp is then null.
    if (t.z && t.z_bytes == 4) kSpans32[flags](t, s, v, pl, a);
    else kSpans16[flags](t, s, v, pl, a);
}

void DrawLine(const Target& t, const State& s, const Vertex& a, const Vertex& b) {
    if (!t.pixels || !Drawable(a) || !Drawable(b)) return;
    if (t.z && t.z_bytes == 4) Line<uint32_t>(t, s, a, b);
    else Line<uint16_t>(t, s, a, b);
}

void DrawPoint(const Target& t, const State& s, const Vertex& a) {
    if (!t.pixels || !Drawable(a)) return;
    State zs = s;
    if (!s.z_enable) zs.z_func = kAlways;
    Ctx c = MakeCtx(t, zs);
    const int x = static_cast<int>(std::floor(a.x)), y = static_cast<int>(std::floor(a.y));
    // Mixing the vertex with itself at fraction 0 reuses the line code to convert a single vertex
    // into a Pixel.
    Pixel p = Interpolate(c, a, a, 0, false);
    if (t.z && t.z_bytes == 4) Plot<uint32_t>(c, x, y, p);
    else Plot<uint16_t>(c, x, y, p);
}

}  // namespace sysapi::raster
