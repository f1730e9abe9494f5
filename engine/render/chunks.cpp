/*
 * Turns small records of floats into vertices and triangles, and draws each one as an execute
 * buffer queued under a state entry for its colour. Realising a node copies its file data into a
 * ChunkNodeRecord the first time and marks each chunk changed. The render visits then find or
 * insert the chunk's state entry, build its buffer if SF_CHANGED is set, and queue it with the
 * current transform. Freeing gives back buffers and state references but leaves the record on the
 * node, so a later realise and draw can build them again.
 */
#include "engine/render/chunks.h"

#include <cmath>
#include <cstring>

#include "engine/render/dx_errors.h"
#include "engine/render/execute_buffer.h"
#include "engine/render/node_file.h"
#include "engine/render/realise.h"
#include "engine/render/render_walk.h"

namespace {

constexpr uint32_t CLASS_CHUNKS = 17, CLASS_CHUNKS_ALWAYS = 18;
// Direct3D edge flags: 0x100 is the edge from first to second corner, 0x200 second to third, 0x400
// third back to first. The two-triangle faces below leave out the bit of their shared diagonal, so
// a wireframe doesn't show it.
constexpr WORD EDGES_ALL = 0x700;
// The squares sum to 1 (about 0.276 + 0.724), so each direction in Sphere has unit length and the
// radius alone sets the size.
constexpr float ICO_A = 0.525731f, ICO_B = 0.850651f;
constexpr float RIBBON_MIN_HALF_WIDTH = 0.1f;
constexpr float RIBBON_AUTO_WIDTH = 0.018f;
constexpr float RIBBON_MIN_SIDE = 0.0005f;

DxSystem* Sys(void* p) { return static_cast<DxSystem*>(p); }
DvObject* Node(void* p) { return static_cast<DvObject*>(p); }

struct Point {
    float x, y, z;
};

// The record's floats; false when it holds fewer than `count`.
bool Floats(const uint8_t* data, uint32_t size, uint32_t count, float* out) {
    // Dividing the size avoids an overflowing product and ignores a trailing part of a float: 51
    // bytes hold 12 floats, so a request for 13 fails.
    if (!data || size / sizeof(float) < count) return false;
    std::memcpy(out, data, count * sizeof(float));
    return true;
}

D3DVERTEX V(Point p, float nx = 0, float ny = 0, float nz = 1) { return {p.x, p.y, p.z, nx, ny, nz, 0, 0}; }

// Indices are cut to 16 bits, so one shape can address at most 65,536 vertices.
void Tri(ChunkShape* s, int a, int b, int c, WORD flags) {
    s->triangles.push_back({static_cast<WORD>(a), static_cast<WORD>(b), static_cast<WORD>(c), flags});
}

Point At(const float* f, int i) { return {f[3 * i], f[3 * i + 1], f[3 * i + 2]}; }

void Sphere(ChunkShape* s, const float* f) {
    const Point dirs[12] = {{-ICO_A, 0, ICO_B}, {ICO_A, 0, ICO_B},  {-ICO_A, 0, -ICO_B}, {ICO_A, 0, -ICO_B},
                            {0, ICO_B, ICO_A},  {0, ICO_B, -ICO_A}, {0, -ICO_B, ICO_A},  {0, -ICO_B, -ICO_A},
                            {ICO_B, ICO_A, 0},  {-ICO_B, ICO_A, 0}, {ICO_B, -ICO_A, 0},  {-ICO_B, -ICO_A, 0}};
    static const int faces[20][3] = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},
                                     {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
                                     {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
                                     {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};
    const float r = f[3];
    for (const Point& d : dirs) s->vertices.push_back(V({f[0] + r * d.x, f[1] + r * d.y, f[2] + r * d.z}));
    // Corners go in reversed, {0, 4, 1} as 1, 4, 0, which turns round the winding of the table.
    for (const auto& t : faces) Tri(s, t[2], t[1], t[0], EDGES_ALL);
}

void Prism(ChunkShape* s, const float* f, bool up) {
    for (int i = 0; i < 4; i++) s->vertices.push_back(V(At(f, i)));
    for (int i = 0; i < 4; i++) {
        Point p = At(f, i);
        // Upwards, f[12] is one absolute height shared by the four new corners; downwards, it is a
        // depth taken from each corner's own height. Corners at y 2 and 3 with f[12] = 10 give 10
        // and 10 going up, -8 and -7 going down.
        p.y = up ? f[12] : p.y - f[12];
        s->vertices.push_back(V(p));
    }
    // Two triangles cover the given corners 0 to 3, and two cover each of the four sides; corners
    // 4 to 7 get no face of their own.
    static const int tris[10][4] = {{0, 2, 1, 0x600}, {0, 3, 2, 0x300}, {0, 1, 5, 0x300}, {0, 5, 4, 0x600},
                                    {3, 0, 7, 0x500}, {7, 0, 4, 0x600}, {2, 3, 6, 0x500}, {6, 3, 7, 0x600},
                                    {1, 2, 5, 0x500}, {5, 2, 6, 0x600}};
    for (const auto& t : tris) Tri(s, t[0], t[1], t[2], static_cast<WORD>(t[3]));
}

}  // namespace

bool DX_BuildRibbon(ChunkShape* s, const uint8_t* data, uint32_t size, const TransformEntry* transform) {
    s->vertices.clear();
    s->triangles.clear();
    float head[4];
    if (!Floats(data, size, 4, head)) return false;
    // A count that is below one, or no number at all, draws nothing.
    if (!(head[0] >= 1.0f) || head[0] > static_cast<float>(NF_MAX_RIBBON_POINTS)) return false;
    const auto count = static_cast<uint32_t>(head[0]);
    // Converting a float outside the int32 range is undefined, so such a value, or one that isn't
    // finite, counts as no flags. Going through int32 keeps the bit pattern of negative values.
    const auto flags = std::isfinite(head[1]) && std::fabs(head[1]) < 2147483648.0f
                           ? static_cast<uint32_t>(static_cast<int32_t>(head[1]))
                           : 0u;
    // Four leading floats, then four per point, of which the first three are the position: 3
    // points need 16 floats, or 64 bytes.
    const uint32_t needed = 4 + 4 * count;
    if (size / sizeof(float) < needed) return false;
    std::vector<Point> pts(count);
    for (uint32_t i = 0; i < count; i++) {
        float p[4];
        std::memcpy(p, data + (4 + 4 * size_t{i}) * sizeof(float), sizeof p);
        pts[i] = {p[0], p[1], p[2]};
    }
    float hw = head[2] / 2;
    // Half widths under 0.1, and NaN, take a width from depth instead. The first point's
    // transformed z sets it, so z = 100 gives 1.8 and the ribbon keeps roughly the same width on
    // screen. Without a transform z stays 0 and the ribbon has no width.
    if (!(hw >= RIBBON_MIN_HALF_WIDTH)) {
        float z = 0;
        if (transform) {
            const float(*m)[4] = transform->matrix.m;
            z = pts[0].x * m[0][2] + pts[0].y * m[1][2] + pts[0].z * m[2][2] + m[3][2];
        }
        hw = RIBBON_AUTO_WIDTH * std::fabs(z);
    }
    // A single point becomes a segment of length 2 * hw along z, which the loop below widens into
    // a flat square.
    if (count == 1) {
        const Point p = pts[0];
        pts = {{p.x, p.y, p.z - hw}, {p.x, p.y, p.z + hw}};
    }
    const bool closed = (flags & NF_RIBBON_CLOSED) != 0;
    const size_t n = pts.size();
    // There are at least two points by now. Four points give 3 segments when open, and 4 when
    // closed, the last one running back to the first point.
    const size_t segments = closed ? n : n - 1;
    for (size_t k = 0; k < segments; k++) {
        const Point a = pts[k], b = pts[(k + 1) % n];
        // (B - A) x (0, 1, 0)
        Point side{-(b.z - a.z), 0, b.x - a.x};
        const float len = std::sqrt(side.x * side.x + side.z * side.z);
        // A vertical segment or a repeated point has almost no horizontal length. Leaving the side
        // undivided avoids a division by zero and collapses the strip to nearly no width.
        if (len >= RIBBON_MIN_SIDE) {
            side.x /= len;
            side.z /= len;
        }
        side.x *= hw;
        side.z *= hw;
        // Segments share no vertices, so segment k owns indices 4k to 4k + 3 and a bend isn't
        // mitred.
        const int base = static_cast<int>(4 * k);
        s->vertices.push_back(V({a.x + side.x, a.y, a.z + side.z}, 0, 1, 0));
        s->vertices.push_back(V({a.x - side.x, a.y, a.z - side.z}, 0, 1, 0));
        s->vertices.push_back(V({b.x + side.x, b.y, b.z + side.z}, 0, 1, 0));
        s->vertices.push_back(V({b.x - side.x, b.y, b.z - side.z}, 0, 1, 0));
        Tri(s, base, base + 1, base + 2, 0x500);
        Tri(s, base + 1, base + 3, base + 2, 0x300);
    }
    return !s->triangles.empty();
}

bool DX_ChunkShapeOf(ChunkShape* s, uint32_t id, const uint8_t* data, uint32_t size, const TransformEntry* transform) {
    // Clearing first means a refused record leaves an empty shape, not the geometry of an earlier
    // call.
    s->vertices.clear();
    s->triangles.clear();
    float f[13];
    switch (id) {
        case NF_SHAPE_SPHERE:
            if (!Floats(data, size, 4, f)) return false;
            Sphere(s, f);
            return true;
        case NF_SHAPE_PRISM_UP:
        case NF_SHAPE_PRISM_DOWN:
            if (!Floats(data, size, 13, f)) return false;
            Prism(s, f, id == NF_SHAPE_PRISM_UP);
            return true;
        case NF_SHAPE_RIBBON: return DX_BuildRibbon(s, data, size, transform);
        case NF_SHAPE_QUAD:
            if (!Floats(data, size, 12, f)) return false;
            for (int i = 0; i < 4; i++) s->vertices.push_back(V(At(f, i)));
            Tri(s, 2, 1, 0, 0x300);
            Tri(s, 0, 3, 2, 0x300);
            return true;
        case NF_SHAPE_WALL:
            if (!Floats(data, size, 7, f)) return false;
            for (int i = 0; i < 2; i++) s->vertices.push_back(V(At(f, i)));
            // The top edge repeats the x and z of the two base points at the single height f[6],
            // so a wall needs 7 floats, not 12.
            for (int i = 0; i < 2; i++) {
                Point p = At(f, i);
                p.y = f[6];
                s->vertices.push_back(V(p));
            }
            Tri(s, 1, 0, 2, 0x300);
            Tri(s, 2, 3, 1, 0x300);
            return true;
        case NF_SHAPE_TRIANGLE:
            if (!Floats(data, size, 9, f)) return false;
            for (int i = 0; i < 3; i++) s->vertices.push_back(V(At(f, i)));
            Tri(s, 2, 1, 0, 0x300);
            return true;
        default: return false;
    }
}

void DX_BuildChunkShape(const uint8_t* data, uint32_t size, uint32_t id, uint32_t* flags, ExecuteBufferHolder* holder,
                        DxSystem* dx) {
    if (!(*flags & SF_CHANGED)) return;
    ChunkShape shape;
    if (!DX_ChunkShapeOf(&shape, id, data, size, dx->current_transform)) {
        // A refused shape drops its old buffer and both flags, so it isn't tried again until
        // SF_CHANGED is set.
        DX_ReleaseObject(holder);
        *flags &= ~(SF_CHANGED | SF_REBUILD);
        return;
    }
    PrimitiveParts p{};
    p.vertices = reinterpret_cast<const uint8_t*>(shape.vertices.data());
    p.vertex_count = static_cast<uint32_t>(shape.vertices.size());
    p.triangles = reinterpret_cast<const uint8_t*>(shape.triangles.data());
    p.triangle_count = static_cast<uint32_t>(shape.triangles.size());
    uint32_t f = *flags | SF_REBUILD;
    // Material and texture are null because this buffer holds geometry only; the state entry has
    // its own buffer for them, built in DX_StateEntryUpdate.
    DX_BuildExecuteBuffer(&f, &dx->device, holder, nullptr, nullptr, &p);
    // A ribbon's width can follow the transform: it is built again every frame.
    if (id == NF_SHAPE_RIBBON) f |= SF_REBUILD;
    else f &= ~SF_CHANGED;
    *flags = f;
}

void DX_RenderChunks(ChunkNodeRecord* rec, DxSystem* dx) {
    Registry* reg = dx->state_registry;
    for (uint32_t i = 0; i < rec->list.count; i++) {
        uint32_t id = 0, size = 0;
        const uint8_t* data = nullptr;
        if (!TREC_Get(&rec->list, i, &id, nullptr, &size, &data)) continue;
        ChunkRecord& c = rec->chunks[i];
        RegistryEntry*& held = c.material.colour_entry;
        if (!(c.flags & SF_CHUNK_DRAWN)) {
            DX_ReleaseObject(&c.buffer);
            DX_StateEntryDrop(dx, &held);
            continue;
        }
        // The colour key is shared by all chunks, so its material must be set before the compare
        // and the insert below.
        dx->colour_key.material = &c.material;
        // The compare is DX_StateEntryUpdate, so a match also brings the held entry up to date
        // with the material's version and the current generation.
        if (held && !(reg && REG_Compare(held, reg, &dx->colour_key))) DX_StateEntryDrop(dx, &held);
        RegistryEntry* e = held;
        if (!e && reg && REG_Insert(&e, nullptr, reg, &dx->colour_key)) {
            // The chunk keeps this reference across frames, until DX_StateEntryDrop gives it back.
            e->refs++;
            held = e;
        }
        if (!held) continue;
        auto* state = REG_PayloadAs<StateEntry>(held);
        // A link pointing at itself is in no list. The test keeps an entry shared by several
        // chunks from being appended twice, which would corrupt the bucket list.
        if (state->active.next == &state->active) REG_ListAppend(&dx->state_buckets, &state->active);
        DX_BuildChunkShape(data, size, id, &c.flags, &c.buffer, dx);
        if (c.buffer.buffer) DX_RenderQueue(dx, state, dx->current_transform, c.buffer.buffer);
    }
}

int DX_RenderChunkVisit(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    if (!(dx->state_key.mode & RWM_CHUNKS)) return 1;
    if (auto* rec = DX_NodeRecordAs<ChunkNodeRecord>(Node(node), CLASS_CHUNKS)) DX_RenderChunks(rec, dx);
    return 1;
}

int DX_RenderChunkVisitAlways(void* node, void* arg) {
    if (auto* rec = DX_NodeRecordAs<ChunkNodeRecord>(Node(node), CLASS_CHUNKS_ALWAYS)) DX_RenderChunks(rec, Sys(arg));
    return 1;
}

namespace {

ChunkNodeRecord* ChunkRecordOf(DvObject* node) {
    const uint32_t cls = DV_GetClass(node);
    if (cls != CLASS_CHUNKS && cls != CLASS_CHUNKS_ALWAYS) return nullptr;
    if (auto* rec = DX_NodeRecordAs<ChunkNodeRecord>(node, cls)) return rec;
    uint32_t size = 0;
    const uint8_t* bytes = DX_NodeFileBytes(node, &size);
    if (!bytes) return nullptr;
    NfChunkNode f;
    TaggedRecordList list;
    bool ok = size >= sizeof f && TREC_View(&list, bytes, size, sizeof(uint32_t));
    // The offset is checked before it is subtracted, so size - f.chunks can't wrap, and the
    // product is 64-bit so a huge count can't overflow it.
    if (ok) {
        std::memcpy(&f, bytes, sizeof f);
        // One chunk per record, all inside the node's data.
        ok = f.chunks <= size && uint64_t{list.count} * sizeof(NfChunk) <= size - f.chunks;
    }
    DvDatabase* db = DV_DatabaseOf(node);
    ChunkNodeRecord* rec = nullptr;
    ChunkRecord* chunks = nullptr;
    if (ok && db) {
        rec = static_cast<ChunkNodeRecord*>(MEM_ChainAlloc(db->chain, sizeof(ChunkNodeRecord)));
        chunks = list.count ? static_cast<ChunkRecord*>(MEM_ChainAlloc(db->chain, sizeof(ChunkRecord) * list.count))
                            : nullptr;
    }
    // An empty list is valid and has no chunk array; bad data, a missing database or a failed
    // allocation is refused before the node adopts anything.
    if (!rec || (list.count && !chunks)) {
        DX_DebugPrintf("Realise refused the data of a class %u node.\n", static_cast<unsigned>(cls));
        return nullptr;
    }
    std::memset(rec, 0, sizeof *rec);
    // These two bits describe run-time state, so values stored in the file are ignored;
    // RRF_RESOLVED is set again once the chunks are filled in.
    rec->flags = f.flags & ~(RRF_RESOLVED | RRF_IDENTITY);
    rec->list = list;
    rec->chunks = chunks;
    for (uint32_t i = 0; i < list.count; i++) {
        NfChunk fc;
        std::memcpy(&fc, bytes + f.chunks + size_t{i} * sizeof fc, sizeof fc);
        ChunkRecord& c = chunks[i];
        // Zeroing leaves the buffer and state entry empty, which the draw and free paths read as
        // nothing held.
        std::memset(&c, 0, sizeof c);
        c.material.header.flags = fc.material.header.flags & ~(RRF_RESOLVED | RRF_IDENTITY);
        std::memcpy(&c.material.material, reinterpret_cast<const uint8_t*>(&fc.material) + sizeof(NfHeader),
                    sizeof(D3DMATERIAL));
        // A texture handle from the file means nothing to the running device.
        c.material.material.hTexture = 0;
    }
    rec->flags |= RRF_RESOLVED;
    DX_NodeAdopt(node, rec, sizeof *rec);
    return rec;
}

}  // namespace

int DX_RealiseChunks(void* node, void*) {
    ChunkNodeRecord* rec = ChunkRecordOf(Node(node));
    if (!rec) return 1;
    for (uint32_t i = 0; i < rec->list.count; i++) {
        rec->chunks[i].flags = DX_CHUNK_REALISED;
        DX_RealiseMaterialRecord(&rec->chunks[i].material);
    }
    return 1;
}

int DX_FreeChunks(void* node, void* arg) {
    DvObject* n = Node(node);
    auto* rec = static_cast<ChunkNodeRecord*>(DX_NodeRecord(n));
    const uint32_t cls = DV_GetClass(n);
    // The record was fetched without a class check, so the class is tested before the list is read
    // as chunks.
    if (!rec || (cls != CLASS_CHUNKS && cls != CLASS_CHUNKS_ALWAYS)) return 1;
    for (uint32_t i = 0; i < rec->list.count; i++) {
        ChunkRecord& c = rec->chunks[i];
        // Marking the chunk changed makes the next draw rebuild the buffer released here.
        c.flags = DX_CHUNK_REALISED;
        DX_ReleaseObject(&c.buffer);
        DX_StateEntryDrop(Sys(arg), &c.material.colour_entry);
    }
    return 1;
}
