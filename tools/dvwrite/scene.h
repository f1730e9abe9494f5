// Items for the records of scene nodes that the 3D engine reads: state nodes,
// transforms, materials, pixel formats with palettes, images, geometry parts,
// bounding boxes, camera-facing quads and chunked meshes, in their file layout.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/node_file.h"
#include "tools/dvwrite/dvwriter.h"

namespace dvw {

// Node classes of scene trees.
constexpr uint16_t kGroup = 1, kModel = 2, kState = 3, kTransform = 4, kGeometry = 6, kMaterial = 7,
                   kPixelFormat = 8, kImage = 9, kQuad = 14, kBox = 16,
                   kChunks = 17, kChunksAlways = 18;

Item StateNodeItem(uint32_t node_flags);
// A matrix in Direct3D row-vector order (translation in row 3).
Item TransformItem(const float m[4][4]);
Item TranslationItem(float x, float y, float z);

struct MaterialDesc {
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[4] = {1, 1, 1, 0};
    float specular[4] = {1, 1, 1, 0};
    float emissive[4] = {1, 1, 1, 0};
    float power = 20.0f;
    uint32_t ramp_size = 1;
};
Item MaterialItem(const MaterialDesc& material);

struct PixelFormatDesc {
    bool direct = false;
    uint32_t masks[4] = {0xFF, 0xFF00, 0xFF0000, 0};  // of the pixels, or of the palette entries
    std::vector<uint32_t> palette;                    // entries, written entry_size bytes each
    uint32_t entry_size = 4;
    bool transparent = false;
    bool colour_key = false;
    uint32_t key = 0;
};
Item PixelFormatItem(const PixelFormatDesc& format);

// Rows of `pitch` bytes (0: the packed row size); `pixels` holds height rows.
Item ImageItem(uint32_t width, uint32_t height, uint32_t bits, const std::vector<uint8_t>& pixels,
               uint32_t pitch = 0);

struct PartDesc {
    std::vector<NfVertex> vertices;
    std::vector<NfTriangle> triangles;
};
Item GeometryItem(const std::vector<PartDesc>& parts);

Item BoxItem(const float lo[3], const float hi[3]);

// One shape of a chunked mesh: its id (NF_SHAPE_*), its floats and its colour.
struct ChunkDesc {
    uint32_t shape = 0;
    std::vector<float> data;
    MaterialDesc material;
};
// A class-17 or 18 node: the tagged record list of shapes and one chunk each.
Item ChunkNodeItem(const std::vector<ChunkDesc>& chunks);
Item QuadItem(const NfQuad& quad);

// Adds a node with its data (a group without) and returns the object's index.
int32_t AddNode(Database& db, uint16_t class_id, Item item, const std::string& name = "");
int32_t AddGroup(Database& db, uint16_t class_id, const std::string& name = "");

}  // namespace dvw
