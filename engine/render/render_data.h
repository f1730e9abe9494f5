// Plain records the renderer shares: render-record headers, matrix blocks,
// image and pixel-format data, texture formats and state, the holders of
// Direct3D objects, the native records of scene nodes and the payloads of
// the device's registries.
#pragma once
#include <cstdint>

#include "engine/platform/trec.h"
#include "engine/render/registry.h"
#include "sysapi/d3d.h"
#include "sysapi/ddraw.h"

// Flags word of every render record (word 0).
constexpr uint32_t RRF_RESOLVED = 0x1;  // native record, first-time work done
constexpr uint32_t RRF_IDENTITY = 0x2;  // classes 7, 8, 9: has an id
constexpr uint32_t RRF_BUILT = 0x2;     // classes 6, 14: execute buffers built

struct RenderHeader {
    uint32_t flags;
    uint32_t id;
    uint32_t version;
};

// A word followed by 16 floats in Direct3D row-vector order (translation in row 3).
struct MatrixBlock {
    uint32_t word;
    float m[4][4];
};

struct DxSurfaceHolder {
    RegLink link;  // in the DirectDraw object's surface list
    uint32_t in_use;
    IDirectDrawSurface* surface;
    IDirectDrawSurface2* surface2;
};

// The data of a class-9 image node.
struct ImageData {
    uint32_t width;
    uint32_t height;
    uint32_t reserved0[2];
    uint32_t bits;   // per pixel
    uint32_t pitch;  // bytes per row
    const uint8_t* pixels;
    uint32_t reserved1[2];
};

// The data of a class-8 pixel-format node.
struct PixelFormatData {
    uint32_t direct;      // 1: the pixels are colours; 0: palette indices
    uint32_t masks[4];    // red, green, blue, alpha (of the pixels or of the palette entries)
    uint32_t palette_count;
    uint32_t entry_size;  // bytes per palette entry
    uint8_t* entries;
    uint32_t transparent;  // 0: the next two words are ignored
    uint32_t colour_key;
    uint32_t key;  // an index for paletted data, a colour for direct colour
    IDirectDrawPalette* palette;  // made by DX_CreatePalette
};

// Palette entry i of the data as a little-endian word; 0 when there is none.
uint32_t DX_PaletteEntry(const PixelFormatData* format, uint32_t index);

constexpr int DX_MAX_TEXTURE_FORMATS = 32;

struct TextureFormat {
    uint32_t usable;
    uint32_t paletted;
    uint32_t bits;       // palette bits, or the RGB bit count
    uint32_t widths[4];  // red, green, blue, alpha mask widths
    DDSURFACEDESC desc;  // as the driver enumerated it
};

struct TextureFormatList {
    uint32_t count;
    TextureFormat entries[DX_MAX_TEXTURE_FORMATS];
};

struct TextureState {
    TextureFormatList* formats;
    uint32_t paletted_usable;
    ImageData default_image;
    PixelFormatData default_format;
};

struct TextureHolder {
    DxSurfaceHolder source;
    DxSurfaceHolder copy;
    IDirect3DTexture* source_texture;  // only when a copy exists
    IDirect3DTexture* drawn;
    D3DTEXTUREHANDLE handle;
};

struct MaterialHolder {
    IDirect3DMaterial* material;
    D3DMATERIALHANDLE handle;
};

struct ExecuteBufferHolder {
    uint32_t size;
    IDirect3DExecuteBuffer* buffer;
};

// Vertices are 32-byte Direct3D vertices, triangles 8-byte records; both may
// lie unaligned in file memory and are only ever copied.
struct PrimitiveParts {
    const uint8_t* cull_vertices;
    uint32_t cull_count;
    const uint8_t* vertices;
    uint32_t vertex_count;
    const uint8_t* triangles;
    uint32_t triangle_count;
};

// StateFlags: the work word of a realised state.
constexpr uint32_t SF_TEXTURED = 0x1;
constexpr uint32_t SF_IMAGE_CHANGED = 0x2;
constexpr uint32_t SF_FORMAT_CHANGED = 0x4;
constexpr uint32_t SF_LOAD = 0x8;
constexpr uint32_t SF_COLOUR_KEY = 0x10;
constexpr uint32_t SF_ALPHA_TEXTURE = 0x20;
constexpr uint32_t SF_TEXTURE_HANDLE = 0x40;
constexpr uint32_t SF_MATERIAL_CHANGED = 0x100;
constexpr uint32_t SF_MATERIAL_CHANGED2 = 0x200;
constexpr uint32_t SF_TRANSLUCENT = 0x400;
constexpr uint32_t SF_MATERIAL_HANDLE = 0x800;
constexpr uint32_t SF_REBUILD = 0x2000;
constexpr uint32_t SF_REBUILD2 = 0x4000;
constexpr uint32_t SF_RECREATE = 0x8000;
constexpr uint32_t SF_CHUNK_DRAWN = 0x10000;
constexpr uint32_t SF_CHANGED = 0x80000000u;

// The colour of a node, and the record of a class-7 material node.
struct K3dMaterial {
    RenderHeader header;
    D3DMATERIAL material;
    RegistryEntry* colour_entry;  // its colour state, holding one reference
};

// Native records of scene nodes, built from the file's bytes at realise.
struct StateNodeRecord {  // class 3
    uint32_t flags;
    uint32_t node_flags;
    RegistryEntry* cached;   // State Registry entry last used, holding no reference
    uint32_t cached_epoch;   // the registry's epoch when it was cached
    K3dMaterial* colour;
};

// State node flags (word 1).
constexpr uint32_t SNF_COLOUR_STATE = 0x1;
constexpr uint32_t SNF_CURRENT_STATE = 0x2;
constexpr uint32_t SNF_CHUNKS = 0x4;
constexpr uint32_t SNF_TEXTURE = 0x8;
constexpr uint32_t SNF_COLOUR = 0x20;

struct TransformRecord {  // class 4
    uint32_t flags;
    MatrixBlock local;
};

struct ImageRecord {  // class 9
    RenderHeader header;
    ImageData data;
};

struct PixelFormatRecord {  // class 8
    RenderHeader header;
    PixelFormatData data;
};

struct GeometryPart {
    uint32_t vertex_count;
    const uint8_t* vertices;
    uint32_t triangle_count;
    const uint8_t* triangles;
    ExecuteBufferHolder buffer;
};

struct GeometryRecord {  // class 6
    uint32_t flags;
    uint32_t part_count;
    GeometryPart* parts;
};

// The 17 data words of a camera-facing quad.
struct QuadData {
    uint32_t flags;  // QF_*
    float position[3];
    float up[3];
    uint32_t reserved0[4];
    float width;
    float height;
    uint32_t reserved1[2];
    float offset_side;  // of the quad's corner along the side direction
    float offset_up;
};
static_assert(sizeof(QuadData) == 68);

constexpr uint32_t QF_DRAWN = 0x1;
constexpr uint32_t QF_FACE_POSITION = 0x2;
constexpr uint32_t QF_KEEP_UP = 0x4;

struct QuadRecord {  // class 14
    uint32_t flags;
    QuadData data;
    ExecuteBufferHolder buffer;
};

struct BoxRecord {  // class 16
    uint32_t flags;
    TaggedRecordList list;  // record 1: minimum x, y, z, then maximum x, y, z
};

// One shape of a chunked mesh: its own material (and so its own untextured
// colour state, held in the material's entry) and its execute buffer.
struct ChunkRecord {
    K3dMaterial material;  // colour_entry holds one reference to its state
    uint32_t flags;        // StateFlags: SF_CHUNK_DRAWN, SF_CHANGED (shape to be built), SF_REBUILD
    ExecuteBufferHolder buffer;
};

struct ChunkNodeRecord {  // classes 17 and 18
    uint32_t flags;
    TaggedRecordList list;  // record i describes chunk i
    ChunkRecord* chunks;    // one per record
};

// Keys and payloads of the device's registries.
struct StateKey {
    uint32_t generation;  // surface generation: advanced when the device comes back
    uint32_t mode;        // RWM_* mode bits
    ImageRecord* image;
    PixelFormatRecord* format;
    K3dMaterial* material;
};

// Mode bits of the walk (state-key word 1).
constexpr uint32_t RWM_QUEUE_COLOUR = 0x1;
constexpr uint32_t RWM_QUEUE_CURRENT = 0x2;
constexpr uint32_t RWM_CHUNKS = 0x4;
constexpr uint32_t RWM_TEXTURE_ASKED = 0x8;
constexpr uint32_t RWM_TEXTURE_ALLOWED = 0x10;

struct StateEntry {
    RegLink active;      // in the frame's list of active states
    RegLink primitives;  // Primitive Registry entries queued under this state
    StateKey key;
    uint32_t flags;  // StateFlags
    uint32_t ids[3];       // image, pixel format, material
    uint32_t versions[3];
    TextureHolder texture;
    MaterialHolder material;
    ExecuteBufferHolder buffer;
};

struct TransformEntry {
    uint32_t stamp;
    MatrixBlock matrix;
    MatrixBlock inverse;
    uint32_t inverse_pending;  // set while the inverse is still to be computed
};

struct TransformKey {
    const MatrixBlock* parent;  // null: the local matrix alone
    const MatrixBlock* local;
};

struct PrimitiveKey {
    TransformEntry* transform;
    IDirect3DExecuteBuffer* buffer;
};
