/*
 * Turns descriptions of scene nodes into the byte layout stored in a file item. Each builder
 * copies a fixed record to the front of the item, appends any data of varying length behind it,
 * and stores positions as byte offsets from the item's start. AddNode then stores the item and
 * makes an object that points at it; AddGroup makes an object with no data.
 */
#include "tools/dvwrite/scene.h"

#include <cstring>

namespace dvw {

namespace {

// Copies raw memory, so T must be plain data without pointers, and value must not lie inside b,
// which may move when resized.
template <typename T>
void Append(std::vector<uint8_t>& b, const T& value) {
    const size_t at = b.size();
    b.resize(at + sizeof value);
    std::memcpy(b.data() + at, &value, sizeof value);
}

template <typename T>
Item Of(const T& record) {
    Item item;
    Append(item.bytes, record);
    return item;
}

uint32_t Size(const std::vector<uint8_t>& b) { return static_cast<uint32_t>(b.size()); }

}  // namespace

Item StateNodeItem(uint32_t node_flags) { return Of(NfStateNode{0, node_flags, 0, 0}); }

Item TransformItem(const float m[4][4]) {
    NfTransform t{};
    std::memcpy(t.m, m, sizeof t.m);
    return Of(t);
}

Item TranslationItem(float x, float y, float z) {
    // The offsets are in the fourth row, as for row vectors; ParkCamera's matrix has them in the
    // fourth column.
    const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}};
    return TransformItem(m);
}

namespace {

NfMaterial Material(const MaterialDesc& d) {
    NfMaterial m{};
    m.size = 80;
    std::memcpy(m.diffuse, d.diffuse, sizeof m.diffuse);
    std::memcpy(m.ambient, d.ambient, sizeof m.ambient);
    std::memcpy(m.specular, d.specular, sizeof m.specular);
    std::memcpy(m.emissive, d.emissive, sizeof m.emissive);
    m.power = d.power;
    m.ramp_size = d.ramp_size;
    return m;
}

}  // namespace

Item MaterialItem(const MaterialDesc& d) { return Of(Material(d)); }

Item PixelFormatItem(const PixelFormatDesc& d) {
    NfPixelFormat f{};
    f.direct = d.direct ? 1 : 0;
    std::memcpy(f.masks, d.masks, sizeof f.masks);
    f.palette_count = static_cast<uint32_t>(d.palette.size());
    f.entry_size = d.entry_size;
    f.entries = d.palette.empty() ? 0 : sizeof f;
    f.transparent = d.transparent ? 1 : 0;
    f.colour_key = d.colour_key ? 1 : 0;
    f.key = d.key;
    Item item = Of(f);
    // Lowest byte first: 0x0032BE3C with entry size 4 becomes 3C BE 32 00. Bytes past the fourth
    // are zero, as shifting a 32-bit value that far is undefined.
    for (uint32_t e : d.palette)
        for (uint32_t i = 0; i < d.entry_size; i++) item.bytes.push_back(static_cast<uint8_t>(i < 4 ? e >> (8 * i) : 0));
    return item;
}

Item ImageItem(uint32_t width, uint32_t height, uint32_t bits, const std::vector<uint8_t>& pixels, uint32_t pitch) {
    NfImage i{};
    i.width = width;
    i.height = height;
    i.reserved0[0] = i.reserved0[1] = 1;
    i.bits = bits;
    // Without a given pitch, rows are packed and rounded up to whole bytes: 3 pixels of 4 bits
    // take 2.
    i.pitch = pitch ? pitch : (width * bits + 7) / 8;
    i.pixels = sizeof i;
    Item item = Of(i);
    item.bytes.insert(item.bytes.end(), pixels.begin(), pixels.end());
    return item;
}

Item GeometryItem(const std::vector<PartDesc>& parts) {
    Item item = Of(NfGeometry{0, static_cast<uint32_t>(parts.size()), sizeof(NfGeometry)});
    std::vector<uint8_t>& b = item.bytes;
    const size_t table = b.size();
    // Room for the part table comes first; each entry is filled in by index once its offsets are
    // known, as appending may move the buffer.
    b.resize(table + parts.size() * sizeof(NfGeometryPart), 0);
    for (size_t k = 0; k < parts.size(); k++) {
        NfGeometryPart part{};
        part.vertex_count = static_cast<uint32_t>(parts[k].vertices.size());
        part.vertices = Size(b);
        for (const NfVertex& v : parts[k].vertices) Append(b, v);
        part.triangle_count = static_cast<uint32_t>(parts[k].triangles.size());
        part.triangles = Size(b);
        for (const NfTriangle& t : parts[k].triangles) Append(b, t);
        std::memcpy(&b[table + k * sizeof part], &part, sizeof part);
    }
    return item;
}

Item BoxItem(const float lo[3], const float hi[3]) {
    // Two 4-byte fields and 24 bytes of floats make 32, while the length field written below
    // counts just the 24.
    constexpr uint32_t kRecord = 8 + 6 * sizeof(float);
    Item item = Of(NfBox{0, 1, kRecord, sizeof(NfBox)});
    Append(item.bytes, NF_BOX_RECORD);
    Append(item.bytes, uint32_t{6 * sizeof(float)});
    for (int c = 0; c < 3; c++) Append(item.bytes, lo[c]);
    for (int c = 0; c < 3; c++) Append(item.bytes, hi[c]);
    return item;
}

Item ChunkNodeItem(const std::vector<ChunkDesc>& chunks) {
    Item item = Of(NfChunkNode{});
    std::vector<uint8_t>& b = item.bytes;
    const uint32_t first = Size(b);
    for (const ChunkDesc& c : chunks) {
        Append(b, c.shape & 0x7FFF);
        Append(b, static_cast<uint32_t>(c.data.size() * sizeof(float)));
        for (float f : c.data) Append(b, f);
    }
    // Taken before the chunk table is appended: the third value is the byte length of the shape
    // data, the last the offset where the table starts.
    NfChunkNode head{0, static_cast<uint32_t>(chunks.size()), Size(b) - first, chunks.empty() ? 0 : first, Size(b)};
    for (const ChunkDesc& c : chunks) Append(b, NfChunk{Material(c.material), 0, 0, {0, 0}});
    std::memcpy(b.data(), &head, sizeof head);
    return item;
}

Item QuadItem(const NfQuad& quad) {
    Item item = Of(quad);
    item.bytes.resize(NF_QUAD_SIZE, 0);
    return item;
}

int32_t AddNode(Database& db, uint16_t class_id, Item item, const std::string& name) {
    Object o;
    o.class_id = class_id;
    o.name = name;
    o.data_item = db.AddItem(std::move(item));
    return db.AddObject(o);
}

int32_t AddGroup(Database& db, uint16_t class_id, const std::string& name) {
    Object o;
    o.class_id = class_id;
    o.name = name;
    return db.AddObject(o);
}

}  // namespace dvw
