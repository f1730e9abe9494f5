// Generated test meshes: a box (or a flat quad) and a faceted solid of rings
// between two poles, as Direct3D vertices and execute-buffer triangles.
#pragma once
#include <cstdint>

// x, y, z, normal, u, v: the layout of a Direct3D vertex.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 32);

// Three vertex indices and the triangle flags: edge-enable bits 0x100, 0x200,
// 0x400 and the strip/fan code in the low five bits.
struct MeshTriangle {
    uint16_t v1, v2, v3;
    uint16_t flags;
};
static_assert(sizeof(MeshTriangle) == 8);

constexpr uint32_t MESH_MAX_VERTICES = 65536;  // indices are 16-bit
constexpr uint32_t MESH_MAX_TRIANGLES = 65535;

// 1 with both arrays made (free them with IK3d_FreeMesh); 0 with none when a
// size is negative.
int IK3d_MakeBoxMesh(float width, float height, float depth, MeshVertex** vertices, MeshTriangle** triangles,
                     uint32_t* vertex_count, uint32_t* triangle_count);
// 1 with both arrays made; 0 with none unless radius > 0, bands >= 1 and
// sides >= 3, and the mesh fits 16-bit indices.
int IK3d_MakeFacetedMesh(float radius, int32_t bands, int32_t sides, float scale_x, float scale_y, float scale_z,
                         MeshVertex** vertices, MeshTriangle** triangles, uint32_t* vertex_count,
                         uint32_t* triangle_count);
void IK3d_FreeMesh(MeshVertex* vertices, MeshTriangle* triangles);
// Turns the positions' and normals' (x, y) by `angle` radians.
void IK3d_RotateVertices(float angle, uint32_t count, MeshVertex* vertices);
