/*
 * Turns a scene walk into lists of queued work, without drawing anything itself. Enter handlers
 * save the inherited mode, image, format, material and transform on bounded stacks and replace
 * them in the DxSystem; leave handlers put them back. A state visit turns the gathered key into a
 * registry entry and makes it current, and geometry and quads then queue execute buffers with a
 * transform under such entries. DX_RenderContextSetUp installs the handlers, DX_RenderWalkSetBase
 * gives the walk its root transform, and DX_RenderWalkReset empties the queues.
 */
#include "engine/render/render_walk.h"

#include <cmath>
#include <cstring>

#include "engine/render/chunks.h"
#include "engine/render/device.h"
#include "engine/render/execute_buffer.h"
#include "engine/render/realise.h"
#include "engine/render/render_modes.h"
#include "engine/render/texture.h"

namespace {

constexpr uint32_t DX_VERTEX_BYTES = 32;
constexpr uint32_t DX_QUAD_POLYGONS = 2;
constexpr uint32_t DX_QUAD_VERTICES = 4;
constexpr uint32_t CLASS_STATE = 3, CLASS_TRANSFORM = 4, CLASS_GEOMETRY = 6, CLASS_MATERIAL = 7,
                   CLASS_FORMAT = 8, CLASS_IMAGE = 9, CLASS_QUAD = 14, CLASS_BOX = 16,
                   CLASS_CHUNKS = 17, CLASS_CHUNKS_ALWAYS = 18;

DxSystem* Sys(void* p) { return static_cast<DxSystem*>(p); }
DvObject* Node(void* p) { return static_cast<DvObject*>(p); }
StateEntry* PayloadOf(RegistryEntry* e) { return REG_PayloadAs<StateEntry>(e); }

// Depends on idle links pointing at themselves, as REG_ListRemove leaves them; a zeroed link would
// count as linked.
bool Linked(const RegLink& l) { return l.next != &l; }

// The check keeps a state in the active list once, however many nodes use it in a walk.
void Activate(DxSystem* dx, StateEntry* s) {
    if (!Linked(s->active)) REG_ListAppend(&dx->state_buckets, &s->active);
}

struct Vec3 {
    float x, y, z;
};
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Keeps the direction and sets the length: (3, 0, 4) scaled to 10 has l = 5, k = 2 and gives (6,
// 0, 8). A zero vector comes back unchanged, as there is no direction to divide out.
Vec3 Scaled(Vec3 v, float length) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(l > 0)) return v;
    const float k = length / l;
    return {v.x * k, v.y * k, v.z * k};
}

// Row vector times a matrix: w = 1 for a point, 0 for a direction.
void Transform(const float v[4], const float m[4][4], float out[4]) {
    for (int j = 0; j < 4; j++) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
}

D3DVERTEX Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    return {x, y, z, nx, ny, nz, u, v};
}

// Parts with at least DX_CULL_VOLUME_MIN vertices also get the eight corners of their bounding box
// as a cull volume; smaller ones are built without. The corners live on this stack frame, so p is
// valid only during the call.
void BuildPart(DxSystem* dx, GeometryPart* part) {
    D3DVERTEX cull[8];
    PrimitiveParts p{};
    p.vertices = part->vertices;
    p.vertex_count = part->vertex_count;
    p.triangles = part->triangles;
    p.triangle_count = part->triangle_count;
    if (part->vertex_count >= DX_CULL_VOLUME_MIN) {
        float lo[3], hi[3];
        for (uint32_t i = 0; i < part->vertex_count; i++) {
            float pos[3];
            std::memcpy(pos, part->vertices + static_cast<size_t>(i) * DX_VERTEX_BYTES, sizeof pos);
            for (int c = 0; c < 3; c++) {
                if (i == 0 || pos[c] < lo[c]) lo[c] = pos[c];
                if (i == 0 || pos[c] > hi[c]) hi[c] = pos[c];
            }
        }
        // Bits 0, 1 and 2 of i choose the high x, y and z: corner 5 is (hi x, lo y, hi z).
        for (int i = 0; i < 8; i++)
            cull[i] = Vertex(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2], 0, 0, 1, 0, 0);
        p.cull_vertices = reinterpret_cast<const uint8_t*>(cull);
        p.cull_count = 8;
    }
    // A part has no work word of its own, so a temporary one carries the rebuild request.
    uint32_t flags = SF_REBUILD;
    DX_BuildExecuteBuffer(&flags, &dx->device, &part->buffer, nullptr, nullptr, &p);
}

// Builds a unit square once per record; position, size and facing come later from the matrix it is
// queued with. RRF_BUILT is set even when no buffer resulted, so a failed build is not repeated
// and the quad stays undrawn.
bool BuildQuad(DxSystem* dx, QuadRecord* q) {
    if (q->flags & RRF_BUILT) return q->buffer.buffer != nullptr;
    const D3DVERTEX v[4] = {Vertex(0, 1, 0, 0, 0, 0, 0, 0), Vertex(0, 0, 0, 0, 0, 0, 0, 1),
                            Vertex(1, 0, 0, 0, 0, 0, 1, 1), Vertex(1, 1, 0, 0, 0, 0, 1, 0)};
    // Both triangles share the diagonal 0-2. In Direct3D's edge flags 0x300 enables the first two
    // edges and 0x600 the last two, which leaves the diagonal out of both.
    const D3DTRIANGLE t[2] = {{0, 3, 2, 0x300}, {0, 2, 1, 0x600}};
    PrimitiveParts p{};
    p.vertices = reinterpret_cast<const uint8_t*>(v);
    p.vertex_count = 4;
    p.triangles = reinterpret_cast<const uint8_t*>(t);
    p.triangle_count = 2;
    uint32_t flags = SF_REBUILD;
    DX_BuildExecuteBuffer(&flags, &dx->device, &q->buffer, nullptr, nullptr, &p);
    q->flags |= RRF_BUILT;
    return q->buffer.buffer != nullptr;
}

// Queues under the current state and the colour-state top as the mode bits say.
void QueueByMode(DxSystem* dx, TransformEntry* t, IDirect3DExecuteBuffer* buffer, uint32_t polygons,
                 uint32_t vertices) {
    // With both bits set the buffer is queued twice, and its polygons and vertices are counted
    // twice. A null target is skipped.
    StateEntry* targets[2] = {dx->state_key.mode & RWM_QUEUE_CURRENT ? dx->current_state : nullptr,
                              dx->state_key.mode & RWM_QUEUE_COLOUR ? dx->stacks.colour.Top() : nullptr};
    for (StateEntry* s : targets) {
        if (s && DX_RenderQueue(dx, s, t, buffer)) {
            dx_polygon_count += polygons;
            dx_vertex_count += vertices;
        }
    }
}

// The old value is saved before it is replaced, and a refused push leaves the current record
// alone. A null record is stored as well, so nodes below do not inherit the outer one and the
// leave still has something to pop.
template <typename T>
int EnterRecord(DxWalkStack<T*>* stack, T** current, T* record) {
    if (stack->Push(*current)) *current = record;
    return 1;
}

// A failed pop belongs to an enter that changed nothing, so the current record stays.
template <typename T>
int LeaveRecord(DxWalkStack<T*>* stack, T** current) {
    T* previous = nullptr;
    if (stack->Pop(&previous)) *current = previous;
    return 1;
}

}  // namespace

void DX_RenderContextSetUp(TraversalContext* ctx, DxSystem* dx) {
    TRV_SetArgument(dx, ctx);
    TRV_SetLateBinding(1, ctx);
    TRV_SetEnter(CLASS_STATE, DX_RenderStateEnter, ctx);
    TRV_SetVisit(CLASS_STATE, DX_RenderStateVisit, ctx);
    TRV_SetLeave(CLASS_STATE, DX_RenderStateLeave, ctx);
    TRV_SetEnter(CLASS_TRANSFORM, DX_RenderTransformEnter, ctx);
    TRV_SetLeave(CLASS_TRANSFORM, DX_RenderTransformLeave, ctx);
    TRV_SetEnter(CLASS_MATERIAL, DX_RenderMaterialEnter, ctx);
    TRV_SetLeave(CLASS_MATERIAL, DX_RenderMaterialLeave, ctx);
    TRV_SetEnter(CLASS_FORMAT, DX_RenderFormatEnter, ctx);
    TRV_SetLeave(CLASS_FORMAT, DX_RenderFormatLeave, ctx);
    TRV_SetEnter(CLASS_IMAGE, DX_RenderImageEnter, ctx);
    TRV_SetLeave(CLASS_IMAGE, DX_RenderImageLeave, ctx);
    // The chunk option is read here, not during the walk, so a context has to be set up again
    // after the option changes.
    TRV_SetVisit(CLASS_GEOMETRY, dx->chunk_option ? DX_RenderGeometryVisitColour : DX_RenderGeometryVisit, ctx);
    TRV_SetVisit(CLASS_QUAD, DX_RenderQuadVisit, ctx);
    TRV_SetVisit(CLASS_BOX, DX_RenderBoxCull, ctx);
    if (dx->chunk_option) {
        TRV_SetVisit(CLASS_CHUNKS, DX_RenderChunkVisit, ctx);
        TRV_SetVisit(CLASS_CHUNKS_ALWAYS, DX_RenderChunkVisitAlways, ctx);
    }
}

// Gives up the caller's reference and nulls its pointer in every case. With refs at 3 the entry
// just goes down to 2; the last reference is handed to REG_Release, with the count not lowered
// here.
void DX_StateEntryDrop(DxSystem* dx, RegistryEntry** entry) {
    if (!*entry) return;
    if ((*entry)->refs > 1 || !dx->state_registry) {
        if ((*entry)->refs) (*entry)->refs--;
        *entry = nullptr;
        return;
    }
    RegistryEntry* e = *entry;
    *entry = nullptr;
    REG_Release(&e, dx->state_registry);
}

// The state's own primitives list serves as the bucket, so the new entry is linked directly under
// that state. Inserting without a search lets the same buffer be queued repeatedly with different
// transforms. Returns 0 when nothing was queued, which keeps the callers' counters right.
int DX_RenderQueue(DxSystem* dx, StateEntry* state, TransformEntry* transform, IDirect3DExecuteBuffer* buffer) {
    if (!dx->primitive_registry || !state) return 0;
    dx->primitive_key = {transform, buffer};
    RegistryEntry* e = nullptr;
    return REG_Insert(&e, &state->primitives, dx->primitive_registry, &dx->primitive_key);
}

void DX_RenderDropPrimitives(DxSystem* dx, StateEntry* state) {
    while (REG_ListNotEmpty(&state->primitives)) {
        // The link is the first member of RegistryEntry, so a list node's address is also the
        // entry's.
        auto* e = reinterpret_cast<RegistryEntry*>(state->primitives.next);
        // The loop ends only when the list is empty, so an entry that could not be released is
        // unlinked by hand.
        if (!dx->primitive_registry || !REG_Release(&e, dx->primitive_registry)) REG_ListRemove(&e->link);
    }
}

// Empties each active state's queue before unlinking the state. The states themselves stay in
// their registry for reuse. The cast relies on active being the first member of StateEntry.
void DX_RenderWalkReset(DxSystem* dx) {
    while (REG_ListNotEmpty(&dx->state_buckets)) {
        auto* s = reinterpret_cast<StateEntry*>(dx->state_buckets.next);
        DX_RenderDropPrimitives(dx, s);
        REG_ListRemove(&s->active);
    }
    // Otherwise geometry met before the next state visit would queue under a state that is no
    // longer in the active list.
    dx->current_state = nullptr;
}

// Call it before the walk. With a null base there is no current transform until a transform node
// is entered; until then box tests pass and quads queue nothing.
void DX_RenderWalkSetBase(DxSystem* dx, TransformEntry* base) {
    dx->stacks.transform.Clear();
    if (base) dx->stacks.transform.Push(base);
    dx->current_transform = base;
}

// State nodes

int DX_RenderStateEnter(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    uint32_t mode = dx->state_key.mode;
    // The push comes before anything that can return, so the leave handler's pop of the mode
    // matches this enter even when the node has no record.
    if (!dx->stacks.mode.Push(mode)) return 1;  // too deep: the node's state is not applied
    auto* rec = DX_NodeRecordAs<StateNodeRecord>(Node(node), CLASS_STATE);
    if (!rec) return 1;
    const uint32_t nf = rec->node_flags;
    if (dx->chunk_option) {
        Registry* reg = dx->state_registry;
        if (K3dMaterial* x = rec->colour) {
            if (nf & SNF_COLOUR) {
                dx->colour_key.material = x;
                RegistryEntry* e = x->colour_entry;
                // The material's entry is reused only while it still matches the colour key;
                // otherwise its reference is dropped and a new entry is inserted below.
                if (e && !(reg && REG_Compare(e, reg, &dx->colour_key))) {
                    DX_StateEntryDrop(dx, &x->colour_entry);
                    e = nullptr;
                }
                if (!e && reg && REG_Insert(&e, nullptr, reg, &dx->colour_key)) {
                    // This is the reference the material holds through colour_entry;
                    // DX_StateEntryDrop gives it back.
                    e->refs++;
                    x->colour_entry = e;
                }
                if (e) {
                    Activate(dx, PayloadOf(e));
                    dx->stacks.colour.Push(PayloadOf(e));
                } else {
                    // Repeats the top so that the leave handler, which pops whenever the node has
                    // a colour, stays in balance.
                    dx->stacks.colour.Push(dx->stacks.colour.Top());
                }
            } else {
                DX_StateEntryDrop(dx, &x->colour_entry);
            }
        }
        // The colour and chunk bits can only be switched on, while the current-state bit is
        // toggled: mode 0x2 with node flags 0x7 gives (0x2 | 0x5) ^ 0x2 = 0x5. This needs the low
        // three SNF_ and RWM_ bits to keep equal values.
        mode = (mode | (nf & (SNF_COLOUR_STATE | SNF_CHUNKS))) ^ (nf & SNF_CURRENT_STATE);
    }
    // Unlike the bits above, the texture request is not inherited: each state node replaces it
    // with its own.
    mode = (mode & ~RWM_TEXTURE_ASKED) | ((nf & SNF_TEXTURE) ? RWM_TEXTURE_ASKED : 0);
    dx->state_key.mode = mode;
    return 1;
}

int DX_RenderStateLeave(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    uint32_t mode = 0;
    if (!dx->stacks.mode.Pop(&mode)) return 1;  // its enter was dropped
    auto* rec = DX_NodeRecordAs<StateNodeRecord>(Node(node), CLASS_STATE);
    // Must test the same conditions as the push in DX_RenderStateEnter, or the colour stack shifts
    // for the rest of the walk.
    if (dx->chunk_option && rec && rec->colour && (rec->node_flags & SNF_COLOUR)) {
        StateEntry* popped = nullptr;
        dx->stacks.colour.Pop(&popped);
    }
    dx->state_key.mode = mode;
    return 1;
}

// Finds or makes the entry for the key as it stands now, trying the one the node used last before
// searching the registry. DX_RenderStateLeave does not restore current_state, so the result stays
// in force until another visit or a reset.
int DX_RenderStateVisit(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    Stopwatch* sw = &dx->stats.watches[DXSTAT_STATE_CHANGE];
    CLK_Start(sw);
    Registry* reg = dx->state_registry;
    auto* rec = DX_NodeRecordAs<StateNodeRecord>(Node(node), CLASS_STATE);
    RegistryEntry* e = nullptr;
    if (reg) {
        // An entry cached before the registry was last emptied is gone.
        if (rec && rec->cached && rec->cached_epoch == reg->epoch) e = rec->cached;
        // The cached pointer holds no reference and the key may have changed since, so a current
        // epoch alone does not prove a match.
        if (e && !REG_Compare(e, reg, &dx->state_key)) e = nullptr;
        if (!e) {
            if (rec) rec->cached = nullptr;
            if (!REG_FindOrInsert(&e, nullptr, reg, &dx->state_key)) e = nullptr;
            if (rec) {
                rec->cached = e;
                rec->cached_epoch = reg->epoch;
            }
        }
    }
    // Without an entry there is no current state, and geometry that depends on it is not queued.
    dx->current_state = e ? PayloadOf(e) : nullptr;
    if (dx->current_state) Activate(dx, dx->current_state);
    CLK_Stop(sw);
    return 1;
}

// Attribute nodes

int DX_RenderImageEnter(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    return EnterRecord(&dx->stacks.image, &dx->state_key.image,
                       DX_NodeRecordAs<ImageRecord>(Node(node), CLASS_IMAGE));
}
int DX_RenderImageLeave(void*, void* arg) { return LeaveRecord(&Sys(arg)->stacks.image, &Sys(arg)->state_key.image); }

int DX_RenderFormatEnter(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    auto* rec = DX_NodeRecordAs<PixelFormatRecord>(Node(node), CLASS_FORMAT);
    // Indexed data gets its palette on first use, and only if the device can use paletted
    // textures. A format still without one is tried again at its next enter.
    if (rec && !rec->data.direct && !rec->data.palette && dx->texture_state.paletted_usable)
        DX_CreatePalette(&dx->directdraw, &rec->data);
    return EnterRecord(&dx->stacks.format, &dx->state_key.format, rec);
}
int DX_RenderFormatLeave(void*, void* arg) {
    return LeaveRecord(&Sys(arg)->stacks.format, &Sys(arg)->state_key.format);
}

int DX_RenderMaterialEnter(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    return EnterRecord(&dx->stacks.material, &dx->state_key.material,
                       DX_NodeRecordAs<K3dMaterial>(Node(node), CLASS_MATERIAL));
}
int DX_RenderMaterialLeave(void*, void* arg) {
    return LeaveRecord(&Sys(arg)->stacks.material, &Sys(arg)->state_key.material);
}

// Pushes a new entry for parent and local matrix. If none can be made, the parent is pushed again,
// so children draw with the outer transform and the leave still pops one level.
int DX_RenderTransformEnter(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    Stopwatch* sw = &dx->stats.watches[DXSTAT_PUSH_MATRIX];
    CLK_Start(sw);
    DxWalkStack<TransformEntry*>& stack = dx->stacks.transform;
    TransformEntry* parent = stack.Top();
    TransformEntry* pushed = parent;
    auto* rec = DX_NodeRecordAs<TransformRecord>(Node(node), CLASS_TRANSFORM);
    // Testing the depth first avoids inserting an entry that the stack would then refuse.
    if (stack.count < DX_WALK_STACK_DEPTH && rec && dx->transform_registry) {
        const TransformKey key{parent ? &parent->matrix : nullptr, &rec->local};
        RegistryEntry* e = nullptr;
        if (REG_Insert(&e, nullptr, dx->transform_registry, &key)) pushed = REG_PayloadAs<TransformEntry>(e);
    }
    if (stack.Push(pushed)) dx->current_transform = pushed;
    CLK_Stop(sw);
    return 1;
}

int DX_RenderTransformLeave(void*, void* arg) {
    DxSystem* dx = Sys(arg);
    Stopwatch* sw = &dx->stats.watches[DXSTAT_POP_MATRIX];
    CLK_Start(sw);
    TransformEntry* popped = nullptr;
    if (dx->stacks.transform.Pop(&popped)) dx->current_transform = dx->stacks.transform.Top();
    CLK_Stop(sw);
    return 1;
}

// Leaves and tests

namespace {

// Builds the node's parts once and queues them: under the current state, or
// as the mode bits say with the chunk option.
int GeometryVisit(void* node, void* arg, bool by_mode) {
    DxSystem* dx = Sys(arg);
    auto* rec = DX_NodeRecordAs<GeometryRecord>(Node(node), CLASS_GEOMETRY);
    if (!rec) return 1;
    // The flag is set after one pass over the parts whether or not each build succeeded; parts
    // left without a buffer are skipped below.
    if (!(rec->flags & RRF_BUILT)) {
        for (uint32_t i = 0; i < rec->part_count; i++) BuildPart(dx, &rec->parts[i]);
        rec->flags |= RRF_BUILT;
    }
    for (uint32_t i = 0; i < rec->part_count; i++) {
        const GeometryPart& part = rec->parts[i];
        if (!part.buffer.buffer) continue;
        if (by_mode) {
            QueueByMode(dx, dx->current_transform, part.buffer.buffer, part.triangle_count, part.vertex_count);
        } else if (dx->current_state && DX_RenderQueue(dx, dx->current_state, dx->current_transform, part.buffer.buffer)) {
            dx_polygon_count += part.triangle_count;
            dx_vertex_count += part.vertex_count;
        }
    }
    return 1;
}

}  // namespace

int DX_RenderGeometryVisit(void* node, void* arg) { return GeometryVisit(node, arg, false); }
int DX_RenderGeometryVisitColour(void* node, void* arg) { return GeometryVisit(node, arg, true); }

// Queues the unit square with a matrix made for this view, turning it towards the viewer. Unlike
// geometry, quads follow the mode bits with or without the chunk option. The result is 0 whether
// or not anything was queued.
int DX_RenderQuadVisit(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    auto* q = DX_NodeRecordAs<QuadRecord>(Node(node), CLASS_QUAD);
    if (!q || !(q->data.flags & QF_DRAWN)) return 0;
    if (!BuildQuad(dx, q)) return 0;
    TransformEntry* current = dx->current_transform;
    const QuadData& d = q->data;
    // Zero sizes must stop here, because the offsets below are divided by width and height.
    if (!current || !dx->view_projection || !dx->transform_registry || !(d.width != 0) || !(d.height != 0)) return 0;
    // The inverse is worked out only when a quad needs it, since most uses of a transform do
    // without.
    if (current->inverse_pending) DX_TransformEntryInverse(current);
    const float(*m)[4] = current->matrix.m;

    // The facing vector in the node's space: the eye (row 3) or the view direction (row 2).
    const int row = (d.flags & QF_FACE_POSITION) ? 3 : 2;
    float facing[4];
    // The row's fourth word decides how much of the inverse's translation is added.
    Transform(dx->view_projection->m[row], current->inverse.m, facing);
    Vec3 dir{facing[0], facing[1], facing[2]};
    if (d.flags & QF_FACE_POSITION) dir = {dir.x - d.position[0], dir.y - d.position[1], dir.z - d.position[2]};
    Vec3 up{d.up[0], d.up[1], d.up[2]};
    // Perpendicular to both inputs: up (0, 1, 0) and dir (0, 0, 1) give side (1, 0, 0). If they
    // are parallel, side is zero and the quad has no area.
    Vec3 side = Cross(up, dir);
    // Recomputing up squares the quad to the facing vector. With QF_KEEP_UP the given axis stays
    // and the quad only turns about it.
    if (!(d.flags & QF_KEEP_UP)) up = Cross(dir, side);
    side = Scaled(side, d.width);
    up = Scaled(up, d.height);

    // Rows 0 and 1 carry the square's x and y axes, row 3 its corner. Row 2 can stay zero because
    // the square's vertices all have z = 0.
    MatrixBlock f{};
    const float sv[4] = {side.x, side.y, side.z, 0}, uv[4] = {up.x, up.y, up.z, 0};
    const float pv[4] = {d.position[0], d.position[1], d.position[2], 1};
    float pos[4];
    Transform(sv, m, f.m[0]);
    Transform(uv, m, f.m[1]);
    Transform(pv, m, pos);
    // Dividing by the size undoes the scaling, so offsets are in the node's units, not in quad
    // widths. Width 4 with offset_side -2 moves the corner back by half the width and centres the
    // quad.
    for (int j = 0; j < 4; j++)
        f.m[3][j] = pos[j] + f.m[0][j] / d.width * d.offset_side + f.m[1][j] / d.height * d.offset_up;
    // The current matrix is already worked into f, so the key names no parent.
    const TransformKey key{nullptr, &f};
    RegistryEntry* e = nullptr;
    if (!REG_Insert(&e, nullptr, dx->transform_registry, &key)) return 0;
    QueueByMode(dx, REG_PayloadAs<TransformEntry>(e), q->buffer.buffer, DX_QUAD_POLYGONS, DX_QUAD_VERTICES);
    return 0;
}

// Returns 0 only when all eight box corners lie outside the same clip plane. Without a record, a
// transform or a box the answer is 1. The current matrix must lead into clip space for the tests
// to hold.
int DX_RenderBoxCull(void* node, void* arg) {
    DxSystem* dx = Sys(arg);
    auto* box = DX_NodeRecordAs<BoxRecord>(Node(node), CLASS_BOX);
    TransformEntry* t = dx->current_transform;
    if (!box || !t) return 1;
    const uint8_t* corners = nullptr;
    for (uint32_t i = 0;; i++) {
        uint32_t id = 0, size = 0;
        const uint8_t* data = nullptr;
        if (!TREC_Get(&box->list, i, &id, nullptr, &size, &data)) break;
        // A record too short for six floats is passed over and the search goes on.
        if (id == DX_BOX_RECORD && size >= 6 * sizeof(float)) {
            corners = data;
            break;
        }
    }
    if (!corners) return 1;  // no box: nothing to cull by
    float lo[3], hi[3];
    std::memcpy(lo, corners, sizeof lo);
    std::memcpy(hi, corners + sizeof lo, sizeof hi);
    // Starts with all six plane bits set; each corner keeps only the planes it is also outside of.
    // Corners coded 1 and 2 leave 0, so a box spanning the view is kept, as is one that is outside
    // but not beyond any single plane.
    uint32_t all = 63;
    for (int i = 0; i < 8; i++) {
        const float p[4] = {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2], 1};
        float c[4];
        Transform(p, t->matrix.m, c);
        uint32_t code = 0;
        // Direct3D clip limits: x and y from -w to w, z from 0 to w. A corner at (5, 0, 1, 4) gets
        // code 2.
        if (c[0] < -c[3]) code |= 1;
        if (c[0] > c[3]) code |= 2;
        if (c[1] < -c[3]) code |= 4;
        if (c[1] > c[3]) code |= 8;
        if (c[2] < 0) code |= 16;
        if (c[2] > c[3]) code |= 32;
        all &= code;
    }
    return all ? 0 : 1;
}
