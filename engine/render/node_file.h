// The records of scene nodes as .dv files hold them (the data items of
// classes 3, 4, 6, 7, 8, 9, 14, 16, 17 and 18): little-endian, byte-exact, read by the
// realise walk and written by the data tools. Offsets count from the start of
// the node's data item.
#pragma once
#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "node records are read as they lie");

// Class 3: a state node.
struct NfStateNode {
    uint32_t flags;
    uint32_t node_flags;  // bits 0-2 mode bits with the chunk option, bit 3 asks for the texture
    uint32_t cached;      // 0 in the file
    uint32_t colour;      // 0 in the file
};
static_assert(sizeof(NfStateNode) == 16);

// Class 4: a transform, Direct3D row-vector order with the translation in row 3.
struct NfTransform {
    uint32_t flags;
    uint32_t word;
    float m[4][4];
};
static_assert(sizeof(NfTransform) == 72);

struct NfHeader {
    uint32_t flags;
    uint32_t id;       // 0 in the file
    uint32_t version;  // 0 in the file
};
static_assert(sizeof(NfHeader) == 12);

// Class 7: a material (the layout of a Direct3D material).
struct NfMaterial {
    NfHeader header;
    uint32_t size;  // 80
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emissive[4];
    float power;
    uint32_t texture;  // 0 in the file
    uint32_t ramp_size;
};
static_assert(sizeof(NfMaterial) == 92);

// Class 8: a pixel format; palette entries follow at an offset.
struct NfPixelFormat {
    NfHeader header;
    uint32_t direct;  // 1: pixels are colours, 0: palette indices
    uint32_t masks[4];
    uint32_t palette_count;
    uint32_t entry_size;
    uint32_t entries;  // offset
    uint32_t transparent;
    uint32_t colour_key;
    uint32_t key;
};
static_assert(sizeof(NfPixelFormat) == 56);

// Class 9: an image; its rows of `pitch` bytes follow at an offset.
struct NfImage {
    NfHeader header;
    uint32_t width;
    uint32_t height;
    uint32_t reserved0[2];
    uint32_t bits;
    uint32_t pitch;
    uint32_t pixels;  // offset
    uint32_t reserved1[2];
};
static_assert(sizeof(NfImage) == 48);

// Class 6: geometry; parts of 32-byte vertices and 8-byte triangles follow at offsets.
struct NfGeometry {
    uint32_t flags;
    uint32_t part_count;
    uint32_t parts;  // offset of the part array
};
static_assert(sizeof(NfGeometry) == 12);

struct NfGeometryPart {
    uint32_t vertex_count;
    uint32_t vertices;  // offset
    uint32_t triangle_count;
    uint32_t triangles;  // offset
    uint32_t buffer[2];  // 0 in the file
};
static_assert(sizeof(NfGeometryPart) == 24);

struct NfVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(NfVertex) == 32);

struct NfTriangle {
    uint16_t v1, v2, v3;
    uint16_t flags;  // edge flags
};
static_assert(sizeof(NfTriangle) == 8);

// Class 14: a camera-facing quad (words 1-17 are its data).
struct NfQuad {
    uint32_t flags;
    uint32_t quad_flags;  // bit 0 drawn, bit 1 faces the eye, bit 2 keeps the up vector
    float position[3];
    float up[3];
    uint32_t reserved0[4];
    float width;
    float height;
    uint32_t reserved1[2];
    float offset_side;
    float offset_up;
};
static_assert(sizeof(NfQuad) == 72);
constexpr uint32_t NF_QUAD_SIZE = 80;  // with two words for its execute buffer

// Class 16: a bounding box: a tagged record list whose record 1 holds the corners.
struct NfBox {
    uint32_t flags;
    uint32_t count;
    uint32_t bytes_used;
    uint32_t first;  // offset of the first record
};
static_assert(sizeof(NfBox) == 16);
constexpr uint32_t NF_BOX_RECORD = 1;

// Classes 17 and 18: chunked meshes. A tagged record list (record i: chunk i's
// shape, its id the shape and its data floats) and an array of one 108-byte
// chunk per record.
struct NfChunkNode {
    uint32_t flags;
    uint32_t count;       // of the tagged record list
    uint32_t bytes_used;
    uint32_t first;       // offset of the first record
    uint32_t chunks;      // offset of the chunk array
};
static_assert(sizeof(NfChunkNode) == 20);

struct NfChunk {
    NfMaterial material;  // header and Direct3D material
    uint32_t entry;       // 0 in the file
    uint32_t state_flags; // 0 in the file
    uint32_t buffer[2];   // 0 in the file
};
static_assert(sizeof(NfChunk) == 108);

// Shape ids of chunk records and the floats each needs.
constexpr uint32_t NF_SHAPE_SPHERE = 2;     // centre, radius
constexpr uint32_t NF_SHAPE_PRISM_UP = 3;   // 4 points, then a height
constexpr uint32_t NF_SHAPE_PRISM_DOWN = 4; // 4 points, then a depth
constexpr uint32_t NF_SHAPE_RIBBON = 9;     // count, flags, width, reserved, then points of 4 floats
constexpr uint32_t NF_SHAPE_QUAD = 10;      // 4 points
constexpr uint32_t NF_SHAPE_WALL = 11;      // 2 points, then a height
constexpr uint32_t NF_SHAPE_TRIANGLE = 12;  // 3 points
constexpr uint32_t NF_RIBBON_CLOSED = 0x2;  // flags bit 1
constexpr uint32_t NF_MAX_RIBBON_POINTS = 16383;

// Limits the engine puts on parts: 16-bit vertex indices (8 more for a cull volume).
constexpr uint32_t NF_MAX_VERTEX_INDEX = 65535;
constexpr uint32_t NF_MAX_TRIANGLES = 65535;
