/*
 * Turns a generated mesh into an execute buffer and a material, and queues the pair for drawing
 * with a state entry from the device's registry. Creation builds everything in one go; drawing
 * looks the state entry up again through HeldState, since the registry may have changed in
 * between, and then hands entry, matrices and buffer to the render queue. The object owns its
 * mesh, its buffer and one reference on the entry. Destruction gives them back through the same
 * device, which must therefore still exist.
 */
#include "tools/modeprobe/test_object.h"

#include "engine/platform/memory.h"
#include "engine/render/dx_errors.h"
#include "engine/render/dx_stats.h"
#include "engine/render/dx_system.h"
#include "engine/render/execute_buffer.h"
#include "engine/render/realise.h"
#include "engine/render/render_walk.h"
#include "engine/render/view.h"

namespace {

constexpr MemFlags kObjectFlags = 0x200;
constexpr float kQuarterTurn = 1.5707964f;

DxSystem* DxOf(const K3dDevice* device) {
    return device && device->system ? device->system->dx : nullptr;
}

bool MakeMesh(TestObject* o, int32_t kind) {
    switch (kind) {
        case TEST_OBJECT_FACETED:
            if (!IK3d_MakeFacetedMesh(1.0f, 1, 4, 1.0f, 1.0f, -1.0f, &o->vertices, &o->triangles, &o->vertex_count,
                                      &o->triangle_count))
                return false;
            IK3d_RotateVertices(kQuarterTurn, o->vertex_count, o->vertices);
            return true;
        case TEST_OBJECT_BOX:
            return IK3d_MakeBoxMesh(1, 1, 1, &o->vertices, &o->triangles, &o->vertex_count, &o->triangle_count);
        case TEST_OBJECT_QUAD:
            // A box with its second size at 0, so the quad has no thickness.
            return IK3d_MakeBoxMesh(1, 0, 1, &o->vertices, &o->triangles, &o->vertex_count, &o->triangle_count);
        default:
            return false;
    }
}

// The object's state, entered again when the registry no longer knows it as it is.
StateEntry* HeldState(TestObject* o, DxSystem* dx) {
    Registry* reg = dx->state_registry;
    if (!reg) return nullptr;
    // The key is the device's current colour key with this object's material put in, so a held
    // entry made under another shared key can fail the comparison below and be replaced.
    StateKey key = dx->colour_key;
    key.material = &o->material;
    RegistryEntry*& held = o->material.colour_entry;
    if (held && !REG_Compare(held, reg, &key)) DX_StateEntryDrop(dx, &held);
    if (!held) {
        RegistryEntry* e = nullptr;
        if (!REG_Insert(&e, nullptr, reg, &key)) return nullptr;
        // This reference is the object's own; the drop above or the one in IK3d_TestObjectDestroy
        // gives it back.
        e->refs++;
        held = e;
    }
    return REG_PayloadAs<StateEntry>(held);
}

}  // namespace

int IK3d_TestObjectCreate(TestObject** out, K3dDevice* device, int32_t kind, const float colour[4],
                          const TagWord* tags) {
    if (!out) return -1;
    *out = nullptr;
    auto* o = static_cast<TestObject*>(MEM_Alloc(sizeof(TestObject), kObjectFlags));
    if (!o) return -1;
    o->device = device;
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) TAG_SkipData(&it);  // no tag is understood
    DxSystem* dx = DxOf(device);
    if (dx && colour && MakeMesh(o, kind)) {
        PrimitiveParts parts{};
        parts.vertices = reinterpret_cast<const uint8_t*>(o->vertices);
        parts.vertex_count = o->vertex_count;
        parts.triangles = reinterpret_cast<const uint8_t*>(o->triangles);
        parts.triangle_count = o->triangle_count;
        uint32_t flags = SF_REBUILD;
        DX_BuildExecuteBuffer(&flags, &dx->device, &o->buffer, nullptr, nullptr, &parts);
        D3DMATERIAL& m = o->material.material;
        m.dwSize = sizeof m;
        m.diffuse = {colour[0], colour[1], colour[2], colour[3]};
        // Emission equal to the diffuse colour keeps the object visible in its colour without any
        // light.
        m.emissive = m.diffuse;
        m.ambient = {1, 1, 1, 0};
        m.specular = {1, 1, 1, 0};
        m.power = 20.0f;
        m.hTexture = 0;
        m.dwRampSize = 1;
        DX_RealiseMaterialRecord(&o->material);
        // A failure here is not reported, because drawing calls HeldState again.
        HeldState(o, dx);
    }
    *out = o;
    return 0;
}

int IK3d_TestObjectDraw(TestObject* o) {
    if (!o || !current_view || !current_view->dx || !DX_RenderingAllowed()) return 0;
    DxSystem* dx = DxOf(o->device);
    if (!dx || !o->buffer.buffer || !DX_ViewComposeMatrices(current_view->dx)) return 0;
    StateEntry* state = HeldState(o, dx);
    if (!state) return 0;
    // An entry whose link points to itself is in no list. When the object is drawn many times in a
    // frame, as in the viewer's grid, its entry is appended once and then found linked.
    if (state->active.next == &state->active) REG_ListAppend(&dx->state_buckets, &state->active);
    if (!DX_RenderQueue(dx, state, current_view->dx->composition, o->buffer.buffer)) return 0;
    dx_polygon_count += o->triangle_count;
    dx_vertex_count += o->vertex_count;
    return 0;
}

int IK3d_TestObjectDestroy(TestObject* o) {
    if (!o) return 0;
    DX_ReleaseObject(&o->buffer);
    if (DxSystem* dx = DxOf(o->device)) DX_StateEntryDrop(dx, &o->material.colour_entry);
    IK3d_FreeMesh(o->vertices, o->triangles);
    MEM_Free(o);
    return 0;
}
