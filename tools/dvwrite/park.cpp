/*
 * Builds a stadium scene as linked database objects from a few layout numbers. AddPark makes a
 * model node with three state nodes under it for ground, wall and stands; these carry the
 * material, and the texture where there is one, above the state groups that hold the geometry.
 * Quads are gathered into parts, and AddStateGroup measures those parts for a box before storing
 * both. Texture pixels and palettes come from fixed arithmetic, so the same layout gives the same
 * scene on each run.
 */
#include "tools/dvwrite/park.h"

#include <algorithm>
#include <cmath>

namespace dvw {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kAsksTexture = 0x8;  // state-node flag bit 3

// The two textures' palettes: greens for the grass, a crowd of colours for the stands.
std::vector<uint32_t> GrassPalette() {
    // Red sits in the low byte, then green, then blue. The ramp runs from (20, 90, 20) to (60,
    // 190, 50); index 200, used by Stripes, gives (51, 168, 43).
    std::vector<uint32_t> p(256);
    for (uint32_t i = 0; i < 256; i++) {
        const uint32_t g = 90 + (i * 100) / 255, r = 20 + (i * 40) / 255, b = 20 + (i * 30) / 255;
        p[i] = r | g << 8 | b << 16;
    }
    return p;
}

std::vector<uint32_t> CrowdPalette() {
    std::vector<uint32_t> p(256);
    uint32_t seed = 0x1997;
    for (uint32_t i = 0; i < 256; i++) {
        // Unsigned overflow wraps, which gives the generator its modulus of 2^32. The remainders
        // plus offsets stay at or below 255, 199 and 219, so no colour spills into the next one's
        // byte.
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = 60 + (seed >> 8) % 196, g = 40 + (seed >> 16) % 160, b = 40 + (seed >> 20) % 180;
        p[i] = r | g << 8 | b << 16;
    }
    return p;
}

// Makes a checkerboard of 8-texel squares: one kind is flat index 200, the other varies from 90 to
// 129. A side of 64 gives 8 by 8 squares.
std::vector<uint8_t> Stripes(uint32_t side) {
    std::vector<uint8_t> px(side * side);
    for (uint32_t y = 0; y < side; y++)
        for (uint32_t x = 0; x < side; x++) px[y * side + x] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 200 : 90 + (x * 7 + y * 3) % 40);
    return px;
}

std::vector<uint8_t> Crowd(uint32_t side) {
    std::vector<uint8_t> px(side * side);
    uint32_t seed = 7;
    for (auto& p : px) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods and would show as a pattern.
        p = static_cast<uint8_t>(seed >> 24);
    }
    return px;
}

// A quad from four corners, wound clockwise as seen from the side its normal points to.
void Quad(PartDesc& part, const float c[4][3], const float n[3], float u0, float v0, float u1, float v1) {
    // Indices are 16 bits wide, so a part can address 65,536 vertices at most; a default ground
    // row takes 24 cells of 4, or 96.
    const auto base = static_cast<uint16_t>(part.vertices.size());
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; i++) part.vertices.push_back({c[i][0], c[i][1], c[i][2], n[0], n[1], n[2], uv[i][0], uv[i][1]});
    part.triangles.push_back({base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), 0x300});
    part.triangles.push_back({base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3), 0x600});
}

// The first vertex seeds both corners, so the parts must hold at least one vertex between them for
// lo and hi to be set.
void Bounds(const std::vector<PartDesc>& parts, float lo[3], float hi[3]) {
    bool first = true;
    for (const PartDesc& p : parts)
        for (const NfVertex& v : p.vertices) {
            const float xyz[3] = {v.x, v.y, v.z};
            for (int c = 0; c < 3; c++) {
                lo[c] = first ? xyz[c] : std::min(lo[c], xyz[c]);
                hi[c] = first ? xyz[c] : std::max(hi[c], xyz[c]);
            }
            first = false;
        }
}

// A state group holding one geometry node of `parts` and their bounding box.
void AddStateGroup(Database& db, int32_t parent, const std::string& name, uint32_t node_flags,
              const std::vector<PartDesc>& parts) {
    const int32_t group = AddNode(db, kState, StateNodeItem(node_flags), name);
    db.Link(parent, group);
    float lo[3], hi[3];
    Bounds(parts, lo, hi);
    db.Link(group, AddNode(db, kBox, BoxItem(lo, hi), name + ".box"));
    db.Link(group, AddNode(db, kGeometry, GeometryItem(parts), name + ".geom"));
}

void AddTexture(Database& db, int32_t parent, const std::string& name, const std::vector<uint32_t>& palette,
                const std::vector<uint8_t>& pixels, uint32_t side) {
    PixelFormatDesc f;
    f.palette = palette;
    db.Link(parent, AddNode(db, kPixelFormat, PixelFormatItem(f), name + ".format"));
    db.Link(parent, AddNode(db, kImage, ImageItem(side, side, 8, pixels), name + ".image"));
}

void AddMaterial(Database& db, int32_t parent, const std::string& name, const float diffuse[3], float emissive) {
    MaterialDesc m;
    for (int c = 0; c < 3; c++) {
        m.diffuse[c] = diffuse[c];
        m.emissive[c] = emissive * diffuse[c];
        m.ambient[c] = 0.3f;
    }
    db.Link(parent, AddNode(db, kMaterial, MaterialItem(m), name + ".material"));
}

}  // namespace

Matrix4 ParkCamera(float heading_degrees) {
    const float h = heading_degrees * kPi / 180.0f, p = 10.0f * kPi / 180.0f;
    const Vector3 eye(-450.0f, 300.0f, -450.0f);
    const Vector3 forward(std::cos(p) * std::sin(h), -std::sin(p), std::cos(p) * std::cos(h));
    const Vector3 z(-forward.x, -forward.y, -forward.z);
    // With the pitch fixed at 10 degrees z is never vertical, so this product can't vanish; its
    // length is cos 10, hence the normalising. y needs none, being the product of two
    // perpendicular unit vectors.
    Vector3 x = Vector3(0, 1, 0).Cross(z);
    x.Normalise();
    const Vector3 y = z.Cross(x);
    Matrix4 m = Matrix4::Identity();
    const Vector3* axes[3] = {&x, &y, &z};
    for (int r = 0; r < 3; r++) {
        const Vector3& a = *axes[r];
        m(r, 0) = a.x;
        m(r, 1) = a.y;
        m(r, 2) = a.z;
        // Moves the eye to the origin: at heading 0 the x axis is (-1, 0, 0), so this is -450, and
        // -1 * -450 - 450 = 0.
        m(r, 3) = -(a.x * eye.x + a.y * eye.y + a.z * eye.z);
    }
    return m;
}

int32_t AddPark(Database& db, const ParkLayout& l, const std::string& name) {
    const int32_t park = AddGroup(db, kModel, name);
    const uint32_t groups = std::max<uint32_t>(1, l.groups);
    const float up[3] = {0, 1, 0};

    // Ground: rows of cells, a band of rows a group, a part of cells per row band.
    const int32_t ground = AddNode(db, kState, StateNodeItem(kAsksTexture), name + ".ground");
    db.Link(park, ground);
    AddTexture(db, ground, name + ".grass", GrassPalette(), Stripes(l.texture), l.texture);
    const float white[3] = {1, 1, 1};
    AddMaterial(db, ground, name + ".ground", white, 1.0f);
    // By default cells are 500 inches wide and start at -6000, which centres the ground on the
    // axis of the ring.
    const float cell = l.ground / static_cast<float>(l.grid), origin = -l.ground / 2;
    for (uint32_t g = 0; g < groups; g++) {
        std::vector<PartDesc> parts;
        // Each band ends where the next begins, so uneven splits leave no gap or overlap: 10 rows
        // in 4 groups give 2, 3, 2 and 3.
        for (uint32_t row = g * l.grid / groups; row < (g + 1) * l.grid / groups; row++) {
            PartDesc part;
            for (uint32_t col = 0; col < l.grid; col++) {
                const float x0 = origin + col * cell, x1 = x0 + cell;
                const float z0 = origin + row * cell, z1 = z0 + cell;
                const float c[4][3] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
                Quad(part, c, up, 0, 0, 4, 4);
            }
            parts.push_back(std::move(part));
        }
        AddStateGroup(db, ground, name + ".ground" + std::to_string(g), kAsksTexture, parts);
    }

    // The wall (untextured) and the stands above it, a sector of segments a group.
    const int32_t wall = AddNode(db, kState, StateNodeItem(0), name + ".wall");
    db.Link(park, wall);
    const float green[3] = {0.05f, 0.35f, 0.15f};
    AddMaterial(db, wall, name + ".wall", green, 0.5f);
    const int32_t stands = AddNode(db, kState, StateNodeItem(kAsksTexture), name + ".stands");
    db.Link(park, stands);
    AddTexture(db, stands, name + ".crowd", CrowdPalette(), Crowd(l.texture), l.texture);
    AddMaterial(db, stands, name + ".stands", white, 1.0f);
    for (uint32_t g = 0; g < groups; g++) {
        PartDesc wall_part, stand_part;
        for (uint32_t s = g * l.segments / groups; s < (g + 1) * l.segments / groups; s++) {
            const float a0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(l.segments);
            const float a1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(l.segments);
            const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            const float r = l.wall_radius, h = l.wall_height, R = l.stand_radius, H = l.stand_height;
            // Both face the centre.
            const float in[3] = {-(c0 + c1) / 2, 0, -(s0 + s1) / 2};
            const float wc[4][3] = {{r * c0, h, r * s0}, {r * c1, h, r * s1}, {r * c1, 0, r * s1}, {r * c0, 0, r * s0}};
            Quad(wall_part, wc, in, 0, 0, 1, 1);
            // The lower corners are the wall's top corners, so the stands start where the wall
            // stops.
            const float sc[4][3] = {{R * c0, H, R * s0}, {R * c1, H, R * s1}, {r * c1, h, r * s1}, {r * c0, h, r * s0}};
            // A fixed tilt, close to unit length as 0.64 + 0.36 = 1. It does not follow the
            // layout: the default rise of 1680 over 1400 has a normal of about 0.77 and 0.64.
            const float slope[3] = {in[0] * 0.8f, 0.6f, in[2] * 0.8f};
            Quad(stand_part, sc, slope, 0, 0, 2, 6);
        }
        AddStateGroup(db, wall, name + ".wall" + std::to_string(g), 0, {wall_part});
        AddStateGroup(db, stands, name + ".stands" + std::to_string(g), kAsksTexture, {stand_part});
    }
    return park;
}

}  // namespace dvw
