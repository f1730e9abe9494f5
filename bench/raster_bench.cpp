// The rasterizer at 640 x 400 x 16 with a 16-bit Z-buffer: the park's textured
// triangles, colour-keyed sprites and translucent overlays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sysapi/raster.h"

namespace {

using namespace sysapi::raster;

constexpr int kW = 640, kH = 400;

// The target's pointers refer to this object's own vectors, so a copied Frame would still draw
// into the original's memory.
struct Frame {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(kW * kH);
    // The largest depth everywhere, so the first triangles pass the less-or-equal compare.
    std::vector<uint16_t> z = std::vector<uint16_t>(kW * kH, 0xFFFF);
    Target t;
    Texture tex;
    Frame() {
        t.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        // Pitches are in bytes: 640 pixels of 2 bytes make 1280.
        t.pitch = kW * 2;
        t.width = kW;
        t.height = kH;
        t.z = reinterpret_cast<uint8_t*>(z.data());
        t.z_pitch = kW * 2;
        tex.width = tex.height = 64;
        tex.texels.resize(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Squares of eight texels alternate: texel (0, 0) gives an even sum and the second
                // colour, (8, 0) an odd one and the first.
                uint32_t c = ((x / 8 + y / 8) & 1) ? 0xFF30A040u : 0xFF806020u;
                // Keeps a disc of radius 30 around (32, 32). Texel (0, 0) gives 2048 and is keyed;
                // (2, 32) gives exactly 900 and is kept.
                if ((x - 32) * (x - 32) + (y - 32) * (y - 32) > 900) c = kKeyBit;  // keyed corners
                tex.texels[y * 64 + x] = c;
            }
        tex.has_key = true;
    }
};

// A grid of triangles covering the frame, receding in depth so perspective matters.
void Run(benchmark::State& state, bool textured, bool keyed, bool translucent) {
    Frame f;
    State s;
    s.texture = textured ? &f.tex : nullptr;
    // The flat and keyed runs share one texture, key included, and the same vertices; this flag is
    // what sets them apart.
    s.blend = keyed || translucent;
    s.z_write = !translucent;  // the default compare, less or equal, passes the repeated frames
    const int cols = 16, rows = 10;
    const float cw = static_cast<float>(kW) / cols, ch = static_cast<float>(kH) / rows;
    std::vector<Vertex> v;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i) {
            // Falls from 1 in the top row to 1 / (1 + 3) = 0.25 in the bottom one. The depth
            // beside it stays 0.5, so repeated frames compare equal.
            const float rhw = 1.0f / (1.0f + j * 0.3f);
            v.push_back({i * cw, j * ch, 0.5f, rhw, 1, 1, 1, translucent ? 0.5f : 1.0f, i * 0.5f, j * 0.5f});
        }
    int64_t triangles = 0;
    for (auto _ : state) {
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                // Each vertex row holds 17 entries, one more than the cells. Cell i = 2, j = 1
                // uses a = 19, b = 20, c = 37 and d = 36.
                const Vertex& a = v[j * (cols + 1) + i];
                const Vertex& b = v[j * (cols + 1) + i + 1];
                const Vertex& c = v[(j + 1) * (cols + 1) + i + 1];
                const Vertex& d = v[(j + 1) * (cols + 1) + i];
                // Both triangles share the diagonal from a to c and run the same way round, so the
                // cell is covered with one winding.
                DrawTriangle(f.t, s, a, b, c);
                DrawTriangle(f.t, s, a, c, d);
                triangles += 2;
            }
        benchmark::ClobberMemory();
    }
    state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
    // Counts the whole frame for each pass, 256,000 pixels, keyed texels included.
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH, benchmark::Counter::kIsRate);
}

void BM_FlatTextured(benchmark::State& s) { Run(s, true, false, false); }
void BM_ColourKeyedTextured(benchmark::State& s) { Run(s, true, true, false); }
void BM_Translucent(benchmark::State& s) { Run(s, false, false, true); }
BENCHMARK(BM_FlatTextured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourKeyedTextured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Translucent)->Unit(benchmark::kMillisecond);

}  // namespace
