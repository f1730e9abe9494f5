/*
 * Converts scene-node data from raw file layout to native records, and undoes render-time
 * resources on the way out. Two set-up calls install the handlers on a traversal context. A
 * realise handler asks RecordOf for the node's record; on the first visit that runs a builder
 * which checks sizes and offsets, allocates from the database's chain and adopts the result, so
 * later visits find the record directly. Material, image and format handlers then pass the record
 * to a shared step that gives it an id and a new version. Free handlers act only on nodes that
 * already have a native record, and leave that record in place.
 */
#include "engine/render/realise.h"

#include <cstring>

#include "engine/render/chunks.h"
#include "engine/render/dx_errors.h"
#include "engine/render/execute_buffer.h"
#include "engine/render/node_file.h"
#include "engine/render/render_walk.h"
#include "engine/render/texture.h"

// Three separate sequences, so an image and a format may carry the same number. Each starts at 0
// and is advanced before use, so the first id given is 1.
uint32_t material_id_counter = 0;
uint32_t format_id_counter = 0;
uint32_t image_id_counter = 0;

namespace {

// These numbers must agree with the K3D_CLASS_ constants of the object interface for state,
// format, image and quad nodes.
constexpr uint32_t CLASS_STATE = 3, CLASS_TRANSFORM = 4, CLASS_GEOMETRY = 6, CLASS_MATERIAL = 7,
                   CLASS_FORMAT = 8, CLASS_IMAGE = 9, CLASS_QUAD = 14, CLASS_BOX = 16,
                   CLASS_CHUNKS = 17, CLASS_CHUNKS_ALWAYS = 18;
// Extra vertices counted for a part once it has DX_CULL_VOLUME_MIN vertices or more; see the index
// check in DX_RealiseGeometry.
constexpr uint32_t DX_CULL_VERTICES = 8;

DxSystem* Sys(void* p) { return static_cast<DxSystem*>(p); }
DvObject* Node(void* p) { return static_cast<DvObject*>(p); }

// Advances first, then skips 0 on wrap: after 0xFFFFFFFF the next value is 1.
uint32_t Next(uint32_t* counter) {
    if (++*counter == 0) ++*counter;
    return *counter;
}

// A version is never 0 after this call, so 0 is left to mean a record that has an identity but has
// not been through a realise step.
void NewVersion(RenderHeader* h) {
    if (++h->version == 0) ++h->version;
}

// The id is given once and kept for the record's life. The version restarts at 0 here, and the
// NewVersion call that follows in each realise step makes it 1 the first time, 2 the second.
void GiveIdentity(RenderHeader* h, uint32_t* counter) {
    if (h->flags & RRF_IDENTITY) return;
    h->id = Next(counter);
    h->version = 0;
    h->flags |= RRF_IDENTITY;
}

// Testing the offset first keeps size - offset from wrapping. With size 100 and offset 90, 10
// bytes fit and 11 do not; offset 100 with 0 bytes is accepted. Callers compute bytes in 64 bits
// so that count times size cannot wrap before it gets here.
bool Fits(uint64_t offset, uint64_t bytes, uint32_t size) { return offset <= size && bytes <= size - offset; }

// Zeroed memory that lives as long as the node's database.
void* Allocate(const DvObject* node, size_t size) {
    // Gives null when the node has no database or the chain has no memory. The zero fill matters:
    // builders set only the fields the file supplies, and count on ids, versions, buffers and
    // cached pointers starting at zero.
    DvDatabase* db = DV_DatabaseOf(node);
    void* p = db ? MEM_ChainAlloc(db->chain, size) : nullptr;
    if (p) std::memset(p, 0, size);
    return p;
}

int Refuse(const DvObject* node) {
    DX_DebugPrintf("Realise refused the data of a class %u node.\n", static_cast<unsigned>(DV_GetClass(node)));
    return 1;
}

template <typename T>
bool ReadFile(const DvObject* node, T* out, const uint8_t** bytes, uint32_t* size) {
    *bytes = DX_NodeFileBytes(node, size);
    if (!*bytes || *size < sizeof(T)) return false;
    std::memcpy(out, *bytes, sizeof(T));
    return true;
}

// The native record of a node, built from its file bytes by `build` the first
// time; null when the node has no data or its data is refused.
template <typename T, typename Build>
T* RecordOf(DvObject* node, uint32_t cls, Build build) {
    // A record found here skips the builder and all its checks, which is why a builder must
    // validate everything before it returns a record. When the builder returns null, the node
    // keeps its file bytes, so the next realise tries and reports it again. A failed allocation
    // takes the same path as bad data.
    if (T* rec = DX_NodeRecordAs<T>(node, cls)) return rec;
    uint32_t size = 0;
    const uint8_t* bytes = DX_NodeFileBytes(node, &size);
    if (!bytes) return nullptr;
    T* rec = build(bytes, size);
    if (!rec) {
        Refuse(node);
        return nullptr;
    }
    DX_NodeAdopt(node, rec, sizeof(T));
    return rec;
}

}  // namespace

// Node records

void* DX_NodeRecord(const DvObject* node) {
    void* data = node ? DV_GetData(node) : nullptr;
    if (!data) return nullptr;
    // Data still at the address of its file entry is raw bytes and not a record. This one
    // comparison separates the two states, and DX_NodeFileBytes makes the opposite test.
    const DlEntry* e = DL_GetEntry(node->data_handle);
    return e && e->address == data ? nullptr : data;
}

const uint8_t* DX_NodeFileBytes(const DvObject* node, uint32_t* size) {
    void* data = node ? DV_GetData(node) : nullptr;
    if (!data) return nullptr;
    const DlEntry* e = DL_GetEntry(node->data_handle);
    if (!e || e->address != data) return nullptr;
    *size = node->size < e->size ? node->size : e->size;
    return static_cast<const uint8_t*>(data);
}

void DX_NodeAdopt(DvObject* node, void* record, uint32_t size) {
    DV_SetData(node, size, record);
    // The handle keeps its file number but no longer names the item the data came from, so
    // DX_NodeRecord stops taking the node for file bytes.
    node->data_handle = DL_MakeHandle(DL_FileNumber(node->data_handle), DL_INDEX_MASK);
}

// Record steps

void DX_RealiseMaterialRecord(K3dMaterial* m) {
    // The object interface can call this on a record that never came from a file, so the step
    // relies on nothing but the header.
    m->header.flags |= RRF_RESOLVED;
    GiveIdentity(&m->header, &material_id_counter);
    NewVersion(&m->header);
}

void DX_RealiseImageRecord(ImageRecord* image) {
    image->header.flags |= RRF_RESOLVED;
    GiveIdentity(&image->header, &image_id_counter);
    NewVersion(&image->header);
}

void DX_RealiseFormatRecord(PixelFormatRecord* format, const DxSystem* dx) {
    PixelFormatData& d = format->data;
    // Runs once per record: the fourth mask is cleared on the first realise and later values are
    // left alone.
    if (!(format->header.flags & RRF_RESOLVED)) {
        d.masks[3] = 0;
        format->header.flags |= RRF_RESOLVED;
    }
    // The key slot is written only together with the identity. A back colour changed later, or a
    // system passed only on a later call, does not reach the palette.
    if (!(format->header.flags & RRF_IDENTITY)) {
        GiveIdentity(&format->header, &format_id_counter);
        // The transparent slot shows the system's back colour, once.
        if (d.transparent && d.colour_key && d.entries && d.entry_size >= 4 && d.key < d.palette_count && dx) {
            // Four bytes are written, hence the entry_size test of at least 4 above. Key 5 with
            // 4-byte entries starts at byte 20, and a back colour of 0x11223344 is stored as 44 33
            // 22 11, lowest byte first. The write goes straight into the record's palette.
            uint8_t* e = d.entries + static_cast<size_t>(d.key) * d.entry_size;
            for (int i = 0; i < 4; i++) e[i] = static_cast<uint8_t>(dx->back_colour >> (8 * i));
        }
    }
    NewVersion(&format->header);
}

// Realise handlers

int DX_RealiseStateNode(void* p, void*) {
    DvObject* node = Node(p);
    auto* rec = RecordOf<StateNodeRecord>(node, CLASS_STATE, [&](const uint8_t* bytes, uint32_t size) {
        NfStateNode f;
        // The size is checked before the copy, and memcpy is used because file bytes need not be
        // aligned for the structure. The other builders follow the same pattern.
        if (size < sizeof f) return static_cast<StateNodeRecord*>(nullptr);
        std::memcpy(&f, bytes, sizeof f);
        auto* r = static_cast<StateNodeRecord*>(Allocate(node, sizeof(StateNodeRecord)));
        if (r) {
            // Run-time flag bits in the file are dropped. A stray RRF_RESOLVED would make the
            // first realise skip its set-up.
            r->flags = f.flags & ~(RRF_RESOLVED | RRF_IDENTITY);
            r->node_flags = f.node_flags;
        }
        return r;
    });
    // Only the first realise clears the cached pointer; repeated realises leave what rendering
    // stored there.
    if (rec && !(rec->flags & RRF_RESOLVED)) {
        rec->cached = nullptr;
        rec->flags |= RRF_RESOLVED;
    }
    return 1;
}

int IK3d_RealiseMaterial(void* p, void*) {
    DvObject* node = Node(p);
    auto* rec = RecordOf<K3dMaterial>(node, CLASS_MATERIAL, [&](const uint8_t* bytes, uint32_t size) {
        NfMaterial f;
        if (size < sizeof f) return static_cast<K3dMaterial*>(nullptr);
        std::memcpy(&f, bytes, sizeof f);
        auto* r = static_cast<K3dMaterial*>(Allocate(node, sizeof(K3dMaterial)));
        if (r) {
            // With a stray RRF_IDENTITY kept from the file, GiveIdentity would return early and
            // the record would stay at id 0.
            r->header.flags = f.header.flags & ~(RRF_RESOLVED | RRF_IDENTITY);
            // The block after the file header is copied whole into D3DMATERIAL, so the sizes must
            // match exactly; the assert stops the build if either changes.
            static_assert(sizeof(D3DMATERIAL) == sizeof f - sizeof f.header);
            std::memcpy(&r->material, bytes + sizeof f.header, sizeof(D3DMATERIAL));
            // A texture handle is valid only in the process that made it, so a stored one is
            // discarded.
            r->material.hTexture = 0;
        }
        return r;
    });
    if (rec) DX_RealiseMaterialRecord(rec);
    return 1;
}

int DX_RealisePixelFormat(void* p, void* arg) {
    DvObject* node = Node(p);
    auto* rec = RecordOf<PixelFormatRecord>(node, CLASS_FORMAT, [&](const uint8_t* bytes, uint32_t size) {
        NfPixelFormat f;
        if (size < sizeof f) return static_cast<PixelFormatRecord*>(nullptr);
        std::memcpy(&f, bytes, sizeof f);
        const uint64_t palette_bytes = uint64_t{f.palette_count} * f.entry_size;
        // A palette needs a non-zero entry size and must lie wholly inside the item. A count of 0
        // passes whatever the offset says, and leaves entries null.
        if (f.palette_count && (!f.entry_size || !Fits(f.entries, palette_bytes, size)))
            return static_cast<PixelFormatRecord*>(nullptr);
        auto* r = static_cast<PixelFormatRecord*>(Allocate(node, sizeof(PixelFormatRecord)));
        uint8_t* entries = palette_bytes ? static_cast<uint8_t*>(Allocate(node, palette_bytes)) : nullptr;
        if (!r || (palette_bytes && !entries)) return static_cast<PixelFormatRecord*>(nullptr);
        // The palette is copied: the realise writes the key slot, and the file stays as it is.
        if (entries) std::memcpy(entries, bytes + f.entries, palette_bytes);
        r->header.flags = f.header.flags & ~(RRF_RESOLVED | RRF_IDENTITY);
        PixelFormatData& d = r->data;
        d.direct = f.direct;
        std::memcpy(d.masks, f.masks, sizeof d.masks);
        d.palette_count = f.palette_count;
        d.entry_size = f.entry_size;
        d.entries = entries;
        d.transparent = f.transparent;
        d.colour_key = f.colour_key;
        d.key = f.key;
        return r;
    });
    if (rec) DX_RealiseFormatRecord(rec, Sys(arg));
    return 1;
}

int DX_RealiseImage(void* p, void*) {
    DvObject* node = Node(p);
    auto* rec = RecordOf<ImageRecord>(node, CLASS_IMAGE, [&](const uint8_t* bytes, uint32_t size) {
        NfImage f;
        if (size < sizeof f) return static_cast<ImageRecord*>(nullptr);
        std::memcpy(&f, bytes, sizeof f);
        // Bytes needed for one row, rounded up: 5 pixels of 4 bits are 20 bits, and (20 + 7) / 8
        // gives 3. A pitch below that is refused. An image of height 0 skips the check and gets no
        // pixel pointer.
        const uint64_t row = (uint64_t{f.width} * f.bits + 7) / 8;
        if (f.height && (f.pitch < row || !Fits(f.pixels, uint64_t{f.pitch} * f.height, size)))
            return static_cast<ImageRecord*>(nullptr);
        auto* r = static_cast<ImageRecord*>(Allocate(node, sizeof(ImageRecord)));
        if (!r) return r;
        r->header.flags = f.header.flags & ~(RRF_RESOLVED | RRF_IDENTITY);
        ImageData& d = r->data;
        d.width = f.width;
        d.height = f.height;
        std::memcpy(d.reserved0, f.reserved0, sizeof d.reserved0);
        d.bits = f.bits;
        d.pitch = f.pitch;
        // Pixels are not copied. The record points into the file item, whose bytes must therefore
        // stay in memory as long as the record is used.
        d.pixels = f.height ? bytes + f.pixels : nullptr;
        std::memcpy(d.reserved1, f.reserved1, sizeof d.reserved1);
        return r;
    });
    if (rec) DX_RealiseImageRecord(rec);
    return 1;
}

int DX_RealiseTransform(void* p, void*) {
    DvObject* node = Node(p);
    auto* rec = RecordOf<TransformRecord>(node, CLASS_TRANSFORM, [&](const uint8_t* bytes, uint32_t size) {
        NfTransform f;
        if (size < sizeof f) return static_cast<TransformRecord*>(nullptr);
        std::memcpy(&f, bytes, sizeof f);
        auto* r = static_cast<TransformRecord*>(Allocate(node, sizeof(TransformRecord)));
        if (r) {
            // The file's flags are kept apart from the run-time bits, and only the local word and
            // matrix are filled; the rest of the record stays zero.
            r->flags = f.flags & ~(RRF_RESOLVED | RRF_IDENTITY);
            r->local.word = f.word;
            std::memcpy(r->local.m, f.m, sizeof f.m);
        }
        return r;
    });
    if (rec) rec->flags |= RRF_RESOLVED;
    return 1;
}

int DX_RealiseGeometry(void* p, void*) {
    DvObject* node = Node(p);
    auto* rec = RecordOf<GeometryRecord>(node, CLASS_GEOMETRY, [&](const uint8_t* bytes, uint32_t size) {
        NfGeometry g;
        if (size < sizeof g) return static_cast<GeometryRecord*>(nullptr);
        std::memcpy(&g, bytes, sizeof g);
        // Proves that the whole part table is inside the item, so the loops below can read each
        // part without a further check.
        if (!Fits(g.parts, uint64_t{g.part_count} * sizeof(NfGeometryPart), size))
            return static_cast<GeometryRecord*>(nullptr);
        // Every part checked before anything is made.
        for (uint32_t i = 0; i < g.part_count; i++) {
            NfGeometryPart part;
            std::memcpy(&part, bytes + g.parts + size_t{i} * sizeof part, sizeof part);
            // Vertex numbers run from 0 to indices - 1, so indices may be at most
            // NF_MAX_VERTEX_INDEX + 1. Parts large enough for a cull volume count 8 more, so the
            // extra vertices can be numbered too.
            const uint64_t indices = uint64_t{part.vertex_count} +
                                     (part.vertex_count >= DX_CULL_VOLUME_MIN ? DX_CULL_VERTICES : 0);
            if (indices > uint64_t{NF_MAX_VERTEX_INDEX} + 1 || part.triangle_count > NF_MAX_TRIANGLES ||
                !Fits(part.vertices, uint64_t{part.vertex_count} * sizeof(NfVertex), size) ||
                !Fits(part.triangles, uint64_t{part.triangle_count} * sizeof(NfTriangle), size))
                return static_cast<GeometryRecord*>(nullptr);
            // Each corner must name a vertex of its own part: with 4 vertices, 3 is accepted and 4
            // refuses the whole node. The extra cull vertices are not valid targets for file
            // triangles.
            for (uint32_t t = 0; t < part.triangle_count; t++) {
                NfTriangle tri;
                std::memcpy(&tri, bytes + part.triangles + size_t{t} * sizeof tri, sizeof tri);
                if (tri.v1 >= part.vertex_count || tri.v2 >= part.vertex_count || tri.v3 >= part.vertex_count)
                    return static_cast<GeometryRecord*>(nullptr);
            }
        }
        auto* r = static_cast<GeometryRecord*>(Allocate(node, sizeof(GeometryRecord)));
        auto* parts = g.part_count ? static_cast<GeometryPart*>(Allocate(node, sizeof(GeometryPart) * g.part_count))
                                   : nullptr;
        if (!r || (g.part_count && !parts)) return static_cast<GeometryRecord*>(nullptr);
        // RRF_BUILT is dropped as well, since the new parts have no buffers yet.
        r->flags = g.flags & ~(RRF_RESOLVED | RRF_BUILT);
        r->part_count = g.part_count;
        r->parts = parts;
        for (uint32_t i = 0; i < g.part_count; i++) {
            NfGeometryPart part;
            std::memcpy(&part, bytes + g.parts + size_t{i} * sizeof part, sizeof part);
            parts[i].vertex_count = part.vertex_count;
            // Vertices and triangles stay in the file item, as with image pixels; an empty array
            // becomes null instead of a pointer to unused bytes.
            parts[i].vertices = part.vertex_count ? bytes + part.vertices : nullptr;
            parts[i].triangle_count = part.triangle_count;
            parts[i].triangles = part.triangle_count ? bytes + part.triangles : nullptr;
        }
        return r;
    });
    if (rec) rec->flags |= RRF_RESOLVED;
    return 1;
}

int DX_RealiseBox(void* p, void*) {
    DvObject* node = Node(p);
    auto* rec = RecordOf<BoxRecord>(node, CLASS_BOX, [&](const uint8_t* bytes, uint32_t size) {
        TaggedRecordList list;
        // The flags word fills the first four bytes, and the list view is given that same size as
        // its last argument. The size test comes first so that the flags can be read below.
        if (size < sizeof(NfBox) || !TREC_View(&list, bytes, size, sizeof(uint32_t)))
            return static_cast<BoxRecord*>(nullptr);
        auto* r = static_cast<BoxRecord*>(Allocate(node, sizeof(BoxRecord)));
        if (r) {
            uint32_t flags;
            std::memcpy(&flags, bytes, sizeof flags);
            r->flags = flags & ~(RRF_RESOLVED | RRF_IDENTITY);
            r->list = list;
        }
        return r;
    });
    if (rec) rec->flags |= RRF_RESOLVED;
    return 1;
}

int DX_RealiseQuad(void* p, void*) {
    DvObject* node = Node(p);
    auto* rec = RecordOf<QuadRecord>(node, CLASS_QUAD, [&](const uint8_t* bytes, uint32_t size) {
        NfQuad f;
        if (size < sizeof f) return static_cast<QuadRecord*>(nullptr);
        std::memcpy(&f, bytes, sizeof f);
        auto* r = static_cast<QuadRecord*>(Allocate(node, sizeof(QuadRecord)));
        if (r) {
            r->flags = f.flags & ~(RRF_RESOLVED | RRF_BUILT);
            // The quad's fields are copied as one block after the flags word, so QuadData must
            // keep the file's layout.
            static_assert(sizeof(QuadData) == sizeof f - sizeof f.flags);
            std::memcpy(&r->data, bytes + sizeof f.flags, sizeof(QuadData));
        }
        return r;
    });
    if (rec) rec->flags |= RRF_RESOLVED;
    return 1;
}

// Free handlers

int DX_FreeStateNode(void* p, void* arg) {
    auto* rec = DX_NodeRecordAs<StateNodeRecord>(Node(p), CLASS_STATE);
    if (!rec) return 1;
    if (rec->colour) {
        // The colour entry lies inside the colour block, so it is dropped before the block is
        // freed. Clearing the pointer makes a second free traversal do nothing here.
        DX_StateEntryDrop(Sys(arg), &rec->colour->colour_entry);
        MEM_Free(rec->colour);
        rec->colour = nullptr;
    }
    rec->cached = nullptr;
    return 1;
}

int DX_FreePixelFormat(void* p, void*) {
    // Only what DX_ReleasePalette handles is given up; the record and its identity remain, so a
    // later realise keeps the id and raises the version.
    if (auto* rec = DX_NodeRecordAs<PixelFormatRecord>(Node(p), CLASS_FORMAT)) DX_ReleasePalette(&rec->data);
    return 1;
}

int DX_FreeGeometry(void* p, void*) {
    auto* rec = DX_NodeRecordAs<GeometryRecord>(Node(p), CLASS_GEOMETRY);
    if (!rec) return 1;
    // Buffers are released part by part, then RRF_BUILT is cleared so the flag never claims
    // buffers that have gone. The vertex and triangle pointers stay, so the geometry can be built
    // from them again.
    for (uint32_t i = 0; i < rec->part_count; i++) DX_ReleaseObject(&rec->parts[i].buffer);
    rec->flags &= ~RRF_BUILT;
    return 1;
}

int DX_FreeQuad(void* p, void*) {
    auto* rec = DX_NodeRecordAs<QuadRecord>(Node(p), CLASS_QUAD);
    if (!rec) return 1;
    DX_ReleaseObject(&rec->buffer);
    rec->flags &= ~RRF_BUILT;
    return 1;
}

void DX_RealiseContextSetUp(TraversalContext* ctx, DxSystem* dx) {
    // The system may be null: the chunk test below and the format step both allow for it. State,
    // transform, material, format and image nodes get enter handlers, while geometry, box, quad
    // and chunk nodes get visit handlers.
    TRV_SetArgument(dx, ctx);
    TRV_SetEnter(CLASS_STATE, DX_RealiseStateNode, ctx);
    TRV_SetEnter(CLASS_MATERIAL, IK3d_RealiseMaterial, ctx);
    TRV_SetEnter(CLASS_FORMAT, DX_RealisePixelFormat, ctx);
    TRV_SetEnter(CLASS_IMAGE, DX_RealiseImage, ctx);
    TRV_SetEnter(CLASS_TRANSFORM, DX_RealiseTransform, ctx);
    TRV_SetVisit(CLASS_GEOMETRY, DX_RealiseGeometry, ctx);
    TRV_SetVisit(CLASS_BOX, DX_RealiseBox, ctx);
    TRV_SetVisit(CLASS_QUAD, DX_RealiseQuad, ctx);
    if (dx && dx->chunk_option) {
        TRV_SetVisit(CLASS_CHUNKS, DX_RealiseChunks, ctx);
        TRV_SetVisit(CLASS_CHUNKS_ALWAYS, DX_RealiseChunks, ctx);
    }
}

void DX_FreeContextSetUp(TraversalContext* ctx, DxSystem* dx) {
    // Materials, images, transforms and boxes get no handler, so a free traversal leaves their
    // records untouched. Chunk handlers are set under the same option as in the realise set-up, so
    // the two must see the same setting.
    TRV_SetArgument(dx, ctx);
    TRV_SetEnter(CLASS_STATE, DX_FreeStateNode, ctx);
    TRV_SetEnter(CLASS_FORMAT, DX_FreePixelFormat, ctx);
    TRV_SetVisit(CLASS_GEOMETRY, DX_FreeGeometry, ctx);
    TRV_SetVisit(CLASS_QUAD, DX_FreeQuad, ctx);
    if (dx && dx->chunk_option) {
        TRV_SetVisit(CLASS_CHUNKS, DX_FreeChunks, ctx);
        TRV_SetVisit(CLASS_CHUNKS_ALWAYS, DX_FreeChunks, ctx);
    }
}
