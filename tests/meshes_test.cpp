// The generated meshes: their counts, vertices, triangles and texture
// coordinates, the sizes they refuse, and the turn of their vertices.
#include "tools/modeprobe/meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Owns both arrays and frees them on leaving scope, also after a refusal, when they are still
// null. Pass it by reference: a copy would free the same arrays twice.
struct Mesh {
    MeshVertex* v = nullptr;
    MeshTriangle* t = nullptr;
    uint32_t nv = 0, nt = 0;
    ~Mesh() { IK3d_FreeMesh(v, t); }
};

// Every index names a vertex, and every texture coordinate lies in [0, 1].
void ExpectWellFormed(const Mesh& m) {
    for (uint32_t i = 0; i < m.nt; ++i) {
        EXPECT_LT(m.t[i].v1, m.nv) << i;
        EXPECT_LT(m.t[i].v2, m.nv) << i;
        EXPECT_LT(m.t[i].v3, m.nv) << i;
    }
    for (uint32_t i = 0; i < m.nv; ++i) {
        // Written as two comparisons that must hold, so a NaN coordinate fails as well.
        EXPECT_TRUE(m.v[i].u >= 0 && m.v[i].u <= 1) << i;
        EXPECT_TRUE(m.v[i].v >= 0 && m.v[i].v <= 1) << i;
    }
}

TEST(BoxMesh, FlatQuadsBoxesAndRefusedSizes) {
    {
        Mesh m;
        // Height 0 is allowed and gives a flat quad with 4 vertices. Its 4 triangles are two for
        // each side.
        ASSERT_EQ(IK3d_MakeBoxMesh(2, 0, 2, &m.v, &m.t, &m.nv, &m.nt), 1);
        ASSERT_EQ(m.nv, 4u);
        ASSERT_EQ(m.nt, 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(m.v[i].y, 0.0f);
            EXPECT_EQ(std::fabs(m.v[i].x), 1.0f);
            EXPECT_EQ(m.v[i].nz, 1.0f);
        }
        EXPECT_EQ(m.v[0].x, 1.0f);
        EXPECT_EQ(m.v[0].z, 1.0f);
        EXPECT_EQ(m.v[2].x, -1.0f);
        EXPECT_EQ(m.v[2].z, -1.0f);
        // The last two triangles use the corners of the first two in the opposite winding, (0, 2,
        // 1) against (0, 1, 2), so the quad has a face on both sides.
        const uint16_t want[4][4] = {{0, 1, 2, 0x300}, {2, 3, 0, 0x300}, {0, 2, 1, 0x600}, {0, 3, 2, 0x300}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m.t[i].v1, want[i][0]);
            EXPECT_EQ(m.t[i].v2, want[i][1]);
            EXPECT_EQ(m.t[i].v3, want[i][2]);
            EXPECT_EQ(m.t[i].flags, want[i][3]);
        }
        // Each corner its own corner of the texture.
        EXPECT_EQ(m.v[0].u + m.v[1].u + m.v[2].u + m.v[3].u, 2.0f);
        EXPECT_NE(m.v[0].v, m.v[1].v);
        ExpectWellFormed(m);
    }
    {
        Mesh m;
        ASSERT_EQ(IK3d_MakeBoxMesh(1, 1, 1, &m.v, &m.t, &m.nv, &m.nt), 1);
        EXPECT_EQ(m.nv, 8u);
        EXPECT_EQ(m.nt, 12u);
        // The lower four corners come first, then the upper four. Twelve triangles are two for
        // each of six faces.
        for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(m.v[i].y, i < 4 ? -0.5f : 0.5f);
        EXPECT_EQ(m.t[11].v1, 7);
        EXPECT_EQ(m.t[11].v3, 4);
        EXPECT_EQ(m.t[11].flags, 0x600);
        ExpectWellFormed(m);
    }
    // One negative side at a time, with the others valid, so each of the three checks is tried
    // alone.
    for (auto [w, h, d] : {std::tuple{-1.0f, 1.0f, 1.0f}, {1.0f, -0.5f, 1.0f}, {1.0f, 1.0f, -2.0f}}) {
        Mesh m;
        EXPECT_EQ(IK3d_MakeBoxMesh(w, h, d, &m.v, &m.t, &m.nv, &m.nt), 0);
        // A refusal leaves the outputs null and zero, so the destructor has no arrays to free.
        EXPECT_EQ(m.v, nullptr);
        EXPECT_EQ(m.nv + m.nt, 0u);
    }
}

TEST(FacetedMesh, CountsPolesRingsAndFanFlags) {
    struct Case {
        // With b bands and s sides there are (b + 1) * s + 2 vertices, the 2 being the poles, and
        // 2 * s * (b + 1) triangles. For 3 and 29 that is 4 * 29 + 2 = 118 and 2 * 29 * 4 = 232.
        // The last two rows sit on either side of the 30-side limit for fan strips.
        int32_t bands, sides;
        uint32_t vertices, triangles;
    } cases[] = {{1, 4, 10, 16}, {2, 3, 11, 18}, {3, 29, 118, 232}, {1, 30, 62, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides);
        Mesh m;
        // The scales 1, 3 and -1 differ per axis, so a mixed-up axis shows: radius 2 puts the
        // poles at y 6 and -6.
        ASSERT_EQ(IK3d_MakeFacetedMesh(2.0f, c.bands, c.sides, 1, 3, -1, &m.v, &m.t, &m.nv, &m.nt), 1);
        EXPECT_EQ(m.nv, c.vertices);
        EXPECT_EQ(m.nt, c.triangles);
        ExpectWellFormed(m);
        // Top pole, bottom pole, and every ring vertex at radius 2 before scaling.
        EXPECT_EQ(m.v[0].y, 6.0f);
        EXPECT_EQ(m.v[0].ny, 1.0f);
        EXPECT_EQ(m.v[m.nv - 1].y, -6.0f);
        EXPECT_EQ(m.v[m.nv - 1].v, 1.0f);
        for (uint32_t i = 1; i + 1 < m.nv; ++i) {
            const MeshVertex& p = m.v[i];
            // Undoes the scaling, so that the point can be tested against the plain sphere.
            const float x = p.x, y = p.y / 3, z = -p.z;
            EXPECT_NEAR(x * x + y * y + z * z, 4.0f, 1e-4) << i;
            EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1.0f, 1e-5) << i;
        }
        // The fans: strips of a fan below 30 sides, plain from 30.
        const uint32_t n = static_cast<uint32_t>(c.sides);
        const bool strips = c.sides < 30;
        EXPECT_EQ(m.t[0].flags, strips ? 0x300 : 0x100);
        EXPECT_EQ(m.t[1].flags, strips ? 0x31F : 0x100);
        EXPECT_EQ(m.t[m.nt - 1].flags, strips ? 0x31F : 0x300);
        // Triangles come as the top fan, the bands, then the bottom fan, with n in each fan. So
        // the bottom fan starts at nt - n and the bands at n.
        EXPECT_EQ(m.t[m.nt - n].flags, 0x300);
        EXPECT_EQ(m.t[n].flags, 0x301);
        EXPECT_EQ(m.t[n + 1].flags, 0x61F);
        EXPECT_EQ(m.t[n - 1].v3, 1);  // the top fan closes on the ring's first vertex
    }
}

TEST(FacetedMesh, SizesThatCannotBeBuiltAreRefused) {
    struct Case {
        // NaN is among the radii because it fails every ordered comparison, so a test for radius
        // <= 0 alone would let it through. 1000 by 1000 would need 1001 * 1000 + 2 vertices, and
        // the last row's product does not fit in 32 bits.
        float radius;
        int32_t bands, sides;
    } cases[] = {{0, 1, 4}, {-1, 1, 4}, {NAN, 1, 4}, {1, 0, 4}, {1, 1, 2}, {1, -5, 4},
                 {1, 1000, 1000},  // more vertices than 16-bit indices reach
                 {1, 0x7FFFFFFF, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        Mesh m;
        EXPECT_EQ(IK3d_MakeFacetedMesh(c.radius, c.bands, c.sides, 1, 1, 1, &m.v, &m.t, &m.nv, &m.nt), 0)
            << c.radius << " " << c.bands << " " << c.sides;
        EXPECT_EQ(m.v, nullptr);
        EXPECT_EQ(m.t, nullptr);
    }
    // The largest that fits: 2 V - 4 triangles within 65535.
    Mesh m;
    // 16383 sides give 32768 vertices and 65532 triangles; one side more would give 65536.
    EXPECT_EQ(IK3d_MakeFacetedMesh(1, 1, 16383, 1, 1, 1, &m.v, &m.t, &m.nv, &m.nt), 1);
    EXPECT_EQ(m.nt, 65532u);
}

TEST(RotateVertices, TurnsPositionsAndNormalsAboutZ) {
    std::vector<MeshVertex> v = {{1, 0, 5, 1, 0, 0, 0.25f, 0.5f}, {0, 2, 0, 0, 1, 0, 0, 0}};
    // A quarter turn takes (1, 0) to (0, -1) and (0, 2) to (2, 0), clockwise with x right and y
    // up. z and the texture coordinates stay exact; the turned values are compared loosely because
    // the float angle is not exactly a right angle.
    IK3d_RotateVertices(1.5707964f, 2, v.data());
    EXPECT_NEAR(v[0].x, 0, 1e-6);
    EXPECT_NEAR(v[0].y, -1, 1e-6);
    EXPECT_EQ(v[0].z, 5);
    EXPECT_NEAR(v[0].ny, -1, 1e-6);
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_NEAR(v[1].x, 2, 1e-6);
    EXPECT_NEAR(v[1].nx, 1, 1e-6);
}

}  // namespace
