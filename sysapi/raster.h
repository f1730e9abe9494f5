// Internal to sysapi: the software rasterizer behind the Direct3D device.
#pragma once
#include <cstdint>
#include <vector>

namespace sysapi::raster {

// A 16-bit colour target with an optional Z-buffer (16 or 32 bits per sample).
struct Target {
    uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes
    int width = 0, height = 0;
    bool rgb565 = false;
    uint8_t* z = nullptr;
    int z_pitch = 0;
    int z_bytes = 2;
    uint32_t z_max = 0xFFFF;  // the largest Z value the buffer holds
};

// Texels as 0xAARRGGBB; bit 0 marks a texel that matches the source colour key.
struct Texture {
    std::vector<uint32_t> texels;
    int width = 0, height = 0;
    bool has_alpha = false;
    bool has_key = false;
};
constexpr uint32_t kKeyBit = 1u;

// A vertex after projection: screen position, 1/w, colour 0..1 and texture coordinates.
struct Vertex {
    float x, y, z, rhw;
    float r, g, b, a;
    float u, v;
};

enum Compare { kNever = 1, kLess, kEqual, kLessEqual, kGreater, kNotEqual, kGreaterEqual, kAlways };
enum Blend { kZero = 1, kOne, kSrcColor, kInvSrcColor, kSrcAlpha, kInvSrcAlpha };
enum TexBlend { kDecal = 1, kModulate, kDecalAlpha, kModulateAlpha, kCopy = 7 };
enum Fill { kPoint = 1, kWireframe, kSolid };

struct State {
    bool z_enable = true;
    bool z_write = true;
    int z_func = kLessEqual;
    bool blend = false;
    int src_blend = kSrcAlpha;
    int dest_blend = kInvSrcAlpha;
    int tex_blend = kModulate;
    bool perspective = true;
    bool bilinear = false;
    bool gouraud = false;
    int fill = kSolid;
    const Texture* texture = nullptr;
    bool fog = false;
    int fog_mode = 0;  // 1 exp, 2 exp2, 3 linear
    float fog_start = 0, fog_end = 1, fog_density = 1;
    uint32_t fog_color = 0;  // 0x00RRGGBB
};

// Fills a triangle with a top-left rule: shared edges are drawn once.
// Colour comes from the first vertex unless the state asks for Gouraud shading.
void DrawTriangle(const Target& t, const State& s, const Vertex& a, const Vertex& b, const Vertex& c);
// Draws a one-pixel line from a to b (the end point is left out).
void DrawLine(const Target& t, const State& s, const Vertex& a, const Vertex& b);
void DrawPoint(const Target& t, const State& s, const Vertex& a);

// Packs 8-bit channels into the target's 16-bit format (bit 15 set for x1r5g5b5).
uint16_t Pack(const Target& t, uint32_t r, uint32_t g, uint32_t b);

}  // namespace sysapi::raster
