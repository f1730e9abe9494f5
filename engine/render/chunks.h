// Chunked meshes (node classes 17 and 18, with the chunk option): lists of
// simple shapes (a sphere, prisms, a ribbon, quads, walls, triangles), each in
// a plain colour with its own untextured state, built into execute buffers.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/dx_system.h"

constexpr uint32_t DX_CHUNK_REALISED = SF_CHANGED | SF_CHUNK_DRAWN | SF_REBUILD;  // 0x80012000

// The vertices and triangles of one shape (before the execute buffer is built).
struct ChunkShape {
    std::vector<D3DVERTEX> vertices;
    std::vector<D3DTRIANGLE> triangles;
};

// Builds a shape from its record's floats; false when the shape draws nothing
// (an unknown id, a record too short for its numbers, a ribbon without points).
// `transform` is the current transform, for the width of a thin ribbon.
bool DX_ChunkShapeOf(ChunkShape* out, uint32_t id, const uint8_t* data, uint32_t size, const TransformEntry* transform);
bool DX_BuildRibbon(ChunkShape* out, const uint8_t* data, uint32_t size, const TransformEntry* transform);
void DX_BuildChunkShape(const uint8_t* data, uint32_t size, uint32_t id, uint32_t* flags, ExecuteBufferHolder* holder,
                        DxSystem* system);
void DX_RenderChunks(ChunkNodeRecord* record, DxSystem* system);

// Handlers
int DX_RenderChunkVisit(void* node, void* system);        // class 17: with mode bit 0x4
int DX_RenderChunkVisitAlways(void* node, void* system);  // class 18
int DX_RealiseChunks(void* node, void* system);
int DX_FreeChunks(void* node, void* system);
