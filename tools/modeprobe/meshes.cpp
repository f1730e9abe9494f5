/*
 * Builds indexed meshes in malloc arrays that the caller owns and gives back to IK3d_FreeMesh.
 * Both makers clear the outputs, check the sizes, allocate, fill vertices and then triangles, and
 * set the counts last, so a return of 0 leaves null arrays and zero counts. Neighbouring triangles
 * share vertices, and the edge bits hide the diagonals inside a quad. IK3d_RotateVertices turns
 * finished vertices in place.
 */
#include "tools/modeprobe/meshes.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.1415f;   // the latitudes' half turn
constexpr float kTwoPi = 6.283f;  // the longitudes' whole turn
constexpr uint16_t kStripCode = 0x1F;
constexpr uint32_t kPlainFanSides = 30;

bool Allocate(uint32_t vertex_count, uint32_t triangle_count, MeshVertex** vertices, MeshTriangle** triangles) {
    // Not zero-filled: the generators set every field.
    *vertices = static_cast<MeshVertex*>(std::malloc(vertex_count * sizeof(MeshVertex)));
    *triangles = static_cast<MeshTriangle*>(std::malloc(triangle_count * sizeof(MeshTriangle)));
    if (*vertices && *triangles) return true;
    // One of the two may have succeeded; free accepts the null one.
    IK3d_FreeMesh(*vertices, *triangles);
    *vertices = nullptr;
    *triangles = nullptr;
    return false;
}

MeshTriangle Tri(uint32_t a, uint32_t b, uint32_t c, uint16_t flags) {
    return {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c), flags};
}

}  // namespace

void IK3d_FreeMesh(MeshVertex* vertices, MeshTriangle* triangles) {
    std::free(vertices);
    std::free(triangles);
}

int IK3d_MakeBoxMesh(float w, float h, float d, MeshVertex** vertices, MeshTriangle** triangles,
                     uint32_t* vertex_count, uint32_t* triangle_count) {
    *vertices = nullptr;
    *triangles = nullptr;
    *vertex_count = *triangle_count = 0;
    if (w < 0 || h < 0 || d < 0) return 0;
    const float hx = w / 2, hy = h / 2, hz = d / 2;
    const bool flat = h == 0;
    const uint32_t nv = flat ? 4 : 8, nt = flat ? 4 : 12;
    if (!Allocate(nv, nt, vertices, triangles)) return 0;
    // The corners of the lower face; the upper face repeats them at +hy. The
    // texture spans each face from corner to corner.
    const float corner[4][4] = {{hx, hz, 1, 1}, {hx, -hz, 1, 0}, {-hx, -hz, 0, 0}, {-hx, hz, 0, 1}};
    for (uint32_t i = 0; i < nv; ++i) {
        const float* c = corner[i % 4];
        (*vertices)[i] = {c[0], i < 4 ? -hy : hy, c[1], 0, 0, 1, c[2], c[3]};
    }
    // The flat quad lists its two triangles in both windings over the same four vertices, so
    // culling leaves it visible from either side. Each triangle leaves out the edge bit of its
    // diagonal: 0, 1, 2 with 0x300 draws 0-1 and 1-2 but not 2-0.
    static const MeshTriangle kQuad[4] = {{0, 1, 2, 0x300}, {2, 3, 0, 0x300}, {0, 2, 1, 0x600}, {0, 3, 2, 0x300}};
    static const MeshTriangle kBox[12] = {{0, 1, 2, 0x300}, {2, 3, 0, 0x300}, {0, 5, 1, 0x600}, {0, 4, 5, 0x300},
                                          {1, 6, 2, 0x600}, {1, 5, 6, 0x300}, {2, 7, 3, 0x600}, {2, 6, 7, 0x300},
                                          {3, 4, 0, 0x600}, {3, 7, 4, 0x300}, {7, 6, 5, 0x300}, {7, 5, 4, 0x600}};
    const MeshTriangle* source = flat ? kQuad : kBox;
    for (uint32_t i = 0; i < nt; ++i) (*triangles)[i] = source[i];
    *vertex_count = nv;
    *triangle_count = nt;
    return 1;
}

int IK3d_MakeFacetedMesh(float r, int32_t bands, int32_t sides, float sx, float sy, float sz, MeshVertex** vertices,
                         MeshTriangle** triangles, uint32_t* vertex_count, uint32_t* triangle_count) {
    *vertices = nullptr;
    *triangles = nullptr;
    *vertex_count = *triangle_count = 0;
    // Written as !(r > 0) so that a NaN radius is refused too.
    if (!(r > 0) || bands < 1 || sides < 3) return 0;
    // Two poles and bands + 1 rings, counted in 64 bits so that large arguments cannot wrap before
    // the check. One band and three sides give 3 * 2 + 2 = 8 vertices and 12 triangles. The
    // triangle limit is the tighter one: it admits at most 32769 vertices, so the narrowing in Tri
    // loses nothing.
    const uint64_t v64 = uint64_t(sides) * (uint64_t(bands) + 1) + 2;
    if (v64 > MESH_MAX_VERTICES || 2 * v64 - 4 > MESH_MAX_TRIANGLES) return 0;
    const uint32_t nv = static_cast<uint32_t>(v64), nt = 2 * nv - 4;
    const uint32_t n = static_cast<uint32_t>(sides), rings = static_cast<uint32_t>(bands) + 1;
    if (!Allocate(nv, nt, vertices, triangles)) return 0;
    MeshVertex* v = *vertices;
    v[0] = {0, sy * r, 0, 0, 1, 0, 0, 0};
    v[nv - 1] = {0, -sy * r, 0, 0, -1, 0, 0, 1};
    for (uint32_t k = 1; k <= rings; ++k) {
        // The poles stand for k = 0 and k = bands + 2, so the rings fall evenly between them.
        const float a = static_cast<float>(k) * kPi / static_cast<float>(bands + 2);
        for (uint32_t j = 0; j < n; ++j) {
            const float b = static_cast<float>(j) * kTwoPi / static_cast<float>(n);
            const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
            v[1 + (k - 1) * n + j] = {sx * r * sa * sb, sy * r * ca, sz * r * sa * cb, sa * sb, ca, sa * cb,
                                      1 - b / kTwoPi, a / kPi};
        }
    }
    MeshTriangle* t = *triangles;
    uint32_t at = 0;
    const bool strips = n < kPlainFanSides;
    auto fan_flags = [&](uint32_t j, uint16_t plain) -> uint16_t {
        if (!strips) return plain;
        return j == 0 ? 0x300 : 0x300 | kStripCode;
    };
    for (uint32_t j = 0; j < n; ++j) t[at++] = Tri(0, j + 1, (j + 1) % n + 1, fan_flags(j, 0x100));
    for (uint32_t k = 1; k < rings; ++k) {
        const uint32_t s = 1 + (k - 1) * n;
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t s2 = s + (j + 1) % n;
            // The cell's diagonal from s + j to s2 + n belongs to both triangles, and neither
            // enables its edge bit.
            t[at++] = Tri(s + j, s + j + n, s2 + n, 0x301);
            t[at++] = Tri(s + j, s2 + n, s2, 0x61F);
        }
    }
    // The last ring is walked backwards to keep the winding outward at the lower pole; with eight
    // vertices and three sides the first triangle is 7, 6, 5.
    for (uint32_t j = 0; j < n; ++j) t[at++] = Tri(nv - 1, nv - 2 - j, nv - 2 - (j + 1) % n, fan_flags(j, 0x300));
    *vertex_count = nv;
    *triangle_count = nt;
    return 1;
}

void IK3d_RotateVertices(float angle, uint32_t count, MeshVertex* vertices) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (uint32_t i = 0; i < count; ++i) {
        MeshVertex& p = vertices[i];
        // Copies, since p.x is overwritten before p.y needs it. A positive angle takes +y towards
        // +x: a quarter turn brings (0, 1) to (1, 0).
        const float x = p.x, y = p.y, nx = p.nx, ny = p.ny;
        p.x = c * x + s * y;
        p.y = c * y - s * x;
        p.nx = c * nx + s * ny;
        p.ny = c * ny - s * nx;
    }
}
