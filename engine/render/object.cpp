/*
 * Implements the IK3d calls over the DX layer: creating and deleting systems, devices, views and
 * display lists, bracketing a frame, changing node data, building sprites and linking nodes into
 * the scene. One system is shared by reference count. A frame nests strictly through the current_
 * globals: device begin, view begin, display list begin, then the ends in reverse, and a Begin or
 * End out of turn returns -1. Node calls fetch the native record behind a node, realising it on
 * first use, and then change it in place. Sprites are small subtrees whose nodes use records held
 * inside the K3dSprite itself.
 */
#include "engine/render/object.h"

#include <cstring>
#include <iterator>

#include "engine/platform/memory.h"
#include "engine/platform/tags.h"
#include "engine/render/device.h"
#include "engine/render/display_list.h"
#include "engine/render/dx_stats.h"
#include "engine/render/execute_buffer.h"
#include "engine/render/realise.h"
#include "engine/render/render_walk.h"
#include "engine/render/scene_link.h"
#include "engine/render/texture.h"
#include "engine/render/traversal.h"
#include "engine/render/view.h"

// Set when the first system is created and cleared when its last reference goes; the three below
// are set by a Begin call and cleared by its End.
K3dSystem* current_system = nullptr;
K3dDevice* current_device = nullptr;
K3dView* current_view = nullptr;
K3dDisplayList* current_display_list = nullptr;

namespace {

// IK3d_SpriteCreate leaves the child pointers and the colour unset, and later calls test them for
// null, so blocks made with these flags must come back zeroed.
constexpr MemFlags K3D_RECORD_FLAGS = 0x4200;
constexpr MemFlags K3D_MATERIAL_FLAGS = 0x2200;
constexpr uint32_t K3D_WATCHED[] = {4, 8, 9, 7};  // transform, pixel format, image, material
constexpr uint32_t K3D_ATTRIBUTE_CLASSES[] = {4, 7, 8, 9};

template <typename T>
T* Allocate() {
    return static_cast<T*>(MEM_Alloc(sizeof(T), K3D_RECORD_FLAGS));
}

// The node's native record, realised from its file data first when it has none yet.
template <typename T>
T* RecordFor(DvObject* node, uint32_t cls, TrvHandler realise) {
    // A null node or one of another class gives null, which callers use to refuse the call or, in
    // FlagsWord, to try another class. Without a current system the realise handler gets a null
    // dx.
    if (!node || DV_GetClass(node) != cls) return nullptr;
    if (T* rec = DX_NodeRecordAs<T>(node, cls)) return rec;
    realise(node, current_system ? current_system->dx : nullptr);
    return DX_NodeRecordAs<T>(node, cls);
}

bool HasTag(const TagWord* tags, TagWord tag) {
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) {
        if (TAG_Current(&it) == tag) return true;
        // Steps over the tag's data so that a data word equal to the tag isn't taken for it.
        TAG_SkipData(&it);
    }
    return false;
}

// A child of the sprite's state node whose data is one of the sprite's records.
DvObject* MakeChild(K3dSprite* s, uint32_t cls, void* record, uint32_t size) {
    // The record is a field of the sprite, so the sprite must outlive the child. Clearing it gives
    // a child made again after a removal a fresh start, but also wipes pointers still held in it.
    DvObject* child = DV_NewChild(s->state, 0, cls);
    if (!child) return nullptr;
    std::memset(record, 0, size);
    *static_cast<uint32_t*>(record) = RRF_RESOLVED;  // the data hold addresses, not offsets
    DX_NodeAdopt(child, record, size);
    return child;
}

void RemoveChild(K3dSprite* s, DvObject** child) {
    if (!*child) return;
    DV_Unlink(s->state, *child);
    DV_DeleteObject(*child);
    *child = nullptr;
}

}  // namespace

// System

void DX_SystemSetDefaults(K3dSystem* s) {
    for (int c = 0; c < K3D_CONTEXTS; c++) {
        s->watched_counts[c] = static_cast<uint32_t>(std::size(K3D_WATCHED));
        std::memcpy(s->watched[c], K3D_WATCHED, sizeof K3D_WATCHED);
    }
    // Classes other than the four attribute ones keep a depth of 0.
    std::memset(s->stack_depths, 0, sizeof s->stack_depths);
    for (uint32_t cls : K3D_ATTRIBUTE_CLASSES) s->stack_depths[cls] = K3D_ATTRIBUTE_DEPTH;
}

int IK3d_SystemCreate(K3dSystem** out, const TagWord* tags) {
    if (!out) return -1;
    // A second create returns the running system with one more reference and ignores its tags, so
    // three creates need three releases.
    if (current_system) {
        current_system->refs++;
        *out = current_system;
        return 0;
    }
    *out = nullptr;
    auto* s = Allocate<K3dSystem>();
    if (!s) return -1;
    DX_SystemOpen(&s->dx, tags);
    if (!s->dx) {
        MEM_Free(s);
        return -1;
    }
    DX_SystemSetDefaults(s);
    for (int c = 0; c < K3D_CONTEXTS; c++) {
        s->contexts[c] = TRV_CreateContext(K3D_CLASS_SLOTS, s->stack_depths, s->watched_counts[c], s->watched[c]);
        if (!s->contexts[c]) {
            // contexts[c] failed, so the ones made before it are destroyed, newest first: with c
            // at 2, contexts 1 and 0.
            for (int k = c; k-- > 0;) TRV_DestroyContext(s->contexts[k]);
            DX_SystemClose(&s->dx);
            MEM_Free(s);
            return -1;
        }
    }
    DX_RealiseContextSetUp(s->contexts[K3D_REALISE], s->dx);
    TRV_SetCompiledGroups(1, s->contexts[K3D_RENDER]);
    TRV_SetCompiledModels(1, s->contexts[K3D_RENDER]);
    DX_RenderContextSetUp(s->contexts[K3D_RENDER], s->dx);
    DX_FreeContextSetUp(s->contexts[K3D_FREE], s->dx);
    s->refs = 1;
    current_system = s;
    *out = s;
    return 0;
}

int IK3d_SystemRelease(K3dSystem* s) {
    if (!s || !s->refs) return 0;
    if (--s->refs) return 0;
    // Reached with the last reference. The contexts were set up with dx, so they are destroyed
    // before it is closed.
    if (current_system == s) current_system = nullptr;
    for (int c : {K3D_FREE, K3D_RENDER, K3D_REALISE}) TRV_DestroyContext(s->contexts[c]);
    DX_SystemClose(&s->dx);
    MEM_Free(s);
    return 0;
}

int IK3d_SystemSetBackColour(K3dSystem* s, const float rgba[4]) {
    if (!s || !s->dx || !rgba) return -1;
    DX_SystemSetBackColour(s->dx, rgba);
    return 0;
}

// Device

int IK3d_DeviceCreate(K3dDevice** out, K3dSystem* system, uint32_t, const TagWord* tags) {
    if (!out) return -1;
    *out = nullptr;
    if (!system) return -1;
    auto* d = Allocate<K3dDevice>();
    if (!d) return -1;
    d->system = system;
    if (DX_DeviceOpen(d, tags) != 0) {  // a device without its driver is never handed out
        MEM_Free(d);
        return -1;
    }
    *out = d;
    return 0;
}

int IK3d_DeviceDelete(K3dDevice* d) {
    // Refused while any device is current, not just d; deleting views and display lists follows
    // the same rule.
    if (!d || current_device) return -1;
    DX_DeviceClose(d);
    MEM_Free(d);
    return 0;
}

int IK3d_DeviceGetSize(K3dDevice* d, int32_t* width, int32_t* height) {
    if (!d) return -1;
    if (width) *width = static_cast<int32_t>(d->width);
    if (height) *height = static_cast<int32_t>(d->height);
    return 0;
}

int IK3d_DeviceBegin(K3dDevice* d) {
    if (!d || !current_system || current_device) return -1;
    // current_device is in place before the frame begins and stays until DX_DeviceFrameEnd
    // returns, so both calls run with it set.
    current_device = d;
    DX_DeviceFrameBegin();
    return 0;
}

int IK3d_DeviceEnd() {
    // An open view blocks the end of the frame, just as an open display list blocks IK3d_ViewEnd.
    if (!current_device || current_view) return -1;
    DX_DeviceFrameEnd();
    current_device = nullptr;
    return 0;
}

int IK3d_DevicePresent(K3dDevice* d) {
    if (!d || current_device || !d->present) return -1;
    return d->present(d);
}

int IK3d_DeviceReportStats(K3dDevice* d) {
    if (d && d->system && d->system->dx) DX_ReportStats(&d->system->dx->stats);
    return 0;
}

// View

void IK3d_ViewComputeHalfSizes(K3dView* v) {
    // A square view takes half the larger side both ways: 640 by 480 gives 320 and 320, otherwise
    // 320 and 240. Odd sizes round down.
    if (v->square) {
        v->half_width = v->half_height = (v->width > v->height ? v->width : v->height) >> 1;
    } else {
        v->half_width = v->width >> 1;
        v->half_height = v->height >> 1;
    }
}

int IK3d_ViewCreate(K3dView** out, K3dDevice* device, int32_t x, int32_t y, int32_t width, int32_t height,
                    const TagWord* tags) {
    if (!out) return -1;
    *out = nullptr;
    if (!device) return -1;
    auto* v = Allocate<K3dView>();
    if (!v) return -1;
    v->device = device;
    v->x = x;
    v->y = y;
    v->width = width;
    v->height = height;
    v->square = 1;
    IK3d_ViewComputeHalfSizes(v);
    if (DX_ViewCreate(v, tags) != 0) {  // a view without its DX part is never handed out
        MEM_Free(v);
        return -1;
    }
    *out = v;
    return 0;
}

int IK3d_ViewCreateWhole(K3dView** out, K3dDevice* device, const TagWord* tags) {
    if (!device) {
        if (out) *out = nullptr;
        return -1;
    }
    return IK3d_ViewCreate(out, device, 0, 0, static_cast<int32_t>(device->width), static_cast<int32_t>(device->height),
                           tags);
}

int IK3d_ViewDelete(K3dView* v) {
    if (!v || current_view) return -1;
    DX_ViewDestroy(v);
    MEM_Free(v);
    return 0;
}

int IK3d_ViewSetRect(K3dView* v, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!v) return -1;
    v->x = x;
    v->y = y;
    v->width = width;
    v->height = height;
    // The half sizes derive from the new rectangle, so they are refreshed before the viewport is
    // updated.
    IK3d_ViewComputeHalfSizes(v);
    DX_ViewUpdateViewport(v);
    return 0;
}

int IK3d_ViewGetRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height, K3dView* v) {
    if (!v) return -1;
    if (x) *x = v->x;
    if (y) *y = v->y;
    if (width) *width = v->width;
    if (height) *height = v->height;
    return 0;
}

int IK3d_ViewGetHalfSize(K3dView* v, int32_t* half_width, int32_t* half_height) {
    if (!v) return -1;
    if (half_width) *half_width = v->half_width;
    if (half_height) *half_height = v->half_height;
    return 0;
}

int IK3d_ViewBegin(K3dView* v) {
    if (!v || !v->dx || !current_device || current_view) return -1;
    current_view = v;
    DX_ViewBeginHook();
    return 0;
}

int IK3d_ViewEnd() {
    if (!current_view || current_display_list) return -1;
    current_view = nullptr;
    return 0;
}

int IK3d_ViewClear() {
    if (!current_view) return -1;
    DX_ViewClearCurrent();
    return 0;
}

int IK3d_ViewPresent(K3dView* v) {
    if (!v || current_view || !v->present) return -1;
    return v->present(v);
}

// Display list

int IK3d_DisplayListCreate(K3dDisplayList** out, K3dSystem* system, const TagWord* tags) {
    if (!out) return -1;
    *out = nullptr;
    auto* l = Allocate<K3dDisplayList>();
    if (!l) return -1;
    l->owner = system;
    if (DX_DisplayListCreate(l, tags) != 0) {
        MEM_Free(l);
        return -1;
    }
    *out = l;
    return 0;
}

int IK3d_DisplayListDelete(K3dDisplayList* l) {
    if (!l || current_display_list) return -1;
    DX_DisplayListDestroy(l);
    MEM_Free(l);
    return 0;
}

int IK3d_DisplayListBegin(K3dDisplayList* l) {
    // Needs a view already begun and no other list open, since current_display_list holds one list
    // and lists don't nest.
    if (!l || !current_view || current_display_list) return -1;
    current_display_list = l;
    DX_DisplayListBegin();
    return 0;
}

int IK3d_DisplayListEnd() {
    if (!current_display_list) return -1;
    DX_DisplayListEnd();
    current_display_list = nullptr;
    return 0;
}

int IK3d_DisplayListClear() {
    if (!current_display_list) return -1;
    DX_DisplayListClear();
    return 0;
}

int IK3d_DisplayListAddNode(DvObject* node) {
    if (!current_display_list || !node) return -1;
    return DX_DisplayListAddNode(node);
}

int IK3d_ViewDrawDisplayList(K3dDisplayList* l) {
    // The list is passed in and need not be the current one, but a view must be current.
    if (!current_view || !l) return -1;
    DX_DisplayListFlush(l);
    return 0;
}

// Scene nodes

int IK3d_NodeSetType9Data(DvObject* node, const ImageData* data, const TagWord*) {
    auto* rec = RecordFor<ImageRecord>(node, K3D_CLASS_IMAGE, DX_RealiseImage);
    if (!rec || !data) return -1;
    rec->data = *data;  // tag 1 would drop a cached texture source: an image has none
    DX_RealiseImageRecord(rec);
    return 0;
}

int IK3d_NodeSetType8Data(DvObject* node, const PixelFormatData* data, const TagWord* tags) {
    auto* rec = RecordFor<PixelFormatRecord>(node, K3D_CLASS_FORMAT, DX_RealisePixelFormat);
    if (!rec || !data) return -1;
    // Must come before the pointer is saved below, so that what is kept is the state after the
    // release.
    if (HasTag(tags, K3DTAG_DROP_CACHED)) DX_ReleasePalette(&rec->data);
    IDirectDrawPalette* palette = rec->data.palette;
    rec->data = *data;
    rec->data.palette = palette;  // the palette made for the record is the record's own
    DX_RealiseFormatRecord(rec, current_system ? current_system->dx : nullptr);
    return 0;
}

int IK3d_NodeGetType8Data(DvObject* node, PixelFormatData* out) {
    // The copy includes the palette pointer, which still belongs to the record; the caller must
    // not release it.
    auto* rec = RecordFor<PixelFormatRecord>(node, K3D_CLASS_FORMAT, DX_RealisePixelFormat);
    if (!rec || !out) return -1;
    *out = rec->data;
    return 0;
}

int IK3d_NodeSetColour(DvObject* node, const float rgba[4], uint32_t enable) {
    auto* rec = RecordFor<StateNodeRecord>(node, K3D_CLASS_STATE, DX_RealiseStateNode);
    if (!rec) return -1;  // only state nodes have a material slot
    if (!enable) {
        // Clears the flag alone. The material stays in the record, so a later enable reuses it.
        rec->node_flags &= ~SNF_COLOUR;
        return 0;
    }
    if (!rgba) return -1;
    if (!rec->colour) {
        rec->colour = static_cast<K3dMaterial*>(MEM_Alloc(sizeof(K3dMaterial), K3D_MATERIAL_FLAGS));
        if (!rec->colour) return -1;
    }
    K3dMaterial* m = rec->colour;
    DX_RealiseMaterialRecord(m);
    D3DMATERIAL& d = m->material;
    d.dwSize = sizeof(D3DMATERIAL);
    // The colour goes into both diffuse and emissive; ambient and specular get white, and their
    // alpha isn't written here.
    d.diffuse = {rgba[0], rgba[1], rgba[2], rgba[3]};
    d.ambient.r = d.ambient.g = d.ambient.b = 1.0f;
    d.specular.r = d.specular.g = d.specular.b = 1.0f;
    d.emissive = {rgba[0], rgba[1], rgba[2], rgba[3]};
    d.power = 20.0f;
    d.hTexture = 0;
    d.dwRampSize = 1;
    // Set last, so a failed allocation leaves the flags as they were.
    rec->node_flags |= SNF_COLOUR;
    return 0;
}

namespace {

// The flags word the flag calls act on: a state node's or a quad's.
uint32_t* FlagsWord(DvObject* node) {
    // When the state lookup gives null the quad is tried next, and for other nodes the callers
    // return -1. The same bit means different things in the two words, so callers must know the
    // node's class.
    if (auto* s = RecordFor<StateNodeRecord>(node, K3D_CLASS_STATE, DX_RealiseStateNode)) return &s->node_flags;
    if (auto* q = RecordFor<QuadRecord>(node, K3D_CLASS_QUAD, DX_RealiseQuad)) return &q->data.flags;
    return nullptr;
}

}  // namespace

int IK3d_NodeSetFlags(DvObject* node, uint32_t bits) {
    uint32_t* f = FlagsWord(node);
    if (!f) return -1;
    *f |= bits;
    return 0;
}

// Flips bits: 0x5 toggled with 0x1 becomes 0x4. Setting bits and then toggling the same ones
// clears them, whatever they were before.
int IK3d_NodeToggleFlags(DvObject* node, uint32_t bits) {
    uint32_t* f = FlagsWord(node);
    if (!f) return -1;
    *f ^= bits;
    return 0;
}

// Sprites

int IK3d_SpriteCreate(K3dSprite** out, DvObject* parent) {
    if (!out) return -1;
    *out = nullptr;
    if (!parent) return -1;
    auto* s = Allocate<K3dSprite>();
    if (!s) return -1;
    // Kept for IK3d_SpriteDelete, which unlinks the state node from it, so the parent must outlive
    // the sprite.
    s->parent = parent;
    s->state = DV_NewChild(parent, 0, K3D_CLASS_STATE);
    if (!s->state) {
        MEM_Free(s);
        return -1;
    }
    s->state_record.flags = RRF_RESOLVED;
    DX_NodeAdopt(s->state, &s->state_record, sizeof s->state_record);
    *out = s;
    return 0;
}

int IK3d_SpriteSetType9Data(K3dSprite* s, const ImageData* data, const TagWord* tags) {
    if (!s) return -1;
    // Null data removes the image; otherwise the child is made on the first call and updated on
    // later ones. The format and quad calls work the same way.
    if (!data) {
        RemoveChild(s, &s->image);
        return 0;
    }
    if (!s->image && !(s->image = MakeChild(s, K3D_CLASS_IMAGE, &s->image_record, sizeof s->image_record))) return -1;
    s->state_record.node_flags |= SNF_TEXTURE;
    return IK3d_NodeSetType9Data(s->image, data, tags);
}

int IK3d_SpriteSetType8Data(K3dSprite* s, const PixelFormatData* data, const TagWord* tags) {
    if (!s) return -1;
    if (!data) {
        // Released while the record still holds it: making the format child again would clear the
        // record and lose the pointer.
        if (s->format) DX_ReleasePalette(&s->format_record.data);
        RemoveChild(s, &s->format);
        return 0;
    }
    if (!s->format && !(s->format = MakeChild(s, K3D_CLASS_FORMAT, &s->format_record, sizeof s->format_record)))
        return -1;
    s->state_record.node_flags |= SNF_TEXTURE;
    return IK3d_NodeSetType8Data(s->format, data, tags);
}

int IK3d_SpriteSetQuad(K3dSprite* s, const QuadData* data) {
    if (!s) return -1;
    if (!data) {
        // The quad's buffer follows the same rule as the palette and is released before its child
        // goes.
        if (s->quad) DX_ReleaseObject(&s->quad_record.buffer);
        RemoveChild(s, &s->quad);
        return 0;
    }
    if (!s->quad && !(s->quad = MakeChild(s, K3D_CLASS_QUAD, &s->quad_record, sizeof s->quad_record))) return -1;
    s->quad_record.data = *data;
    return 0;
}

int IK3d_SpriteDelete(K3dSprite* s) {
    if (!s) return 0;
    // The null calls remove the image, format and quad, with their palette and buffer, before the
    // state node above them goes.
    IK3d_SpriteSetType9Data(s, nullptr, nullptr);
    IK3d_SpriteSetType8Data(s, nullptr, nullptr);
    IK3d_SpriteSetQuad(s, nullptr);
    if (K3dMaterial* colour = s->state_record.colour) {
        // The entry lies inside the material, so it is dropped before the material is freed.
        if (current_system && current_system->dx) DX_StateEntryDrop(current_system->dx, &colour->colour_entry);
        MEM_Free(colour);
    }
    DV_Unlink(s->parent, s->state);
    DV_DeleteObject(s->state);
    MEM_Free(s);
    return 0;
}

// Scene

int IK3d_SceneAdd(K3dSystem* system, DvObject* node) {
    if (!system || !node) return -1;
    // Realises the subtree before linking it for the render context; IK3d_SceneRemove goes the
    // other way, unlinking before its K3D_FREE walk.
    TRV_Walk(node, system->contexts[K3D_REALISE]);
    TRV_LinkNode(0, node, system->contexts[K3D_RENDER], 1);
    return 0;
}

int IK3d_SceneRemove(K3dSystem* system, DvObject* node) {
    if (!system || !node) return -1;
    TRV_UnlinkNode(node, 1);
    TRV_Walk(node, system->contexts[K3D_FREE]);
    return 0;
}

int IK3d_SceneLink(K3dSystem* system, DvObject* node) {
    // Links without the realise walk, and IK3d_SceneUnlink unlinks without the K3D_FREE walk, so a
    // node can leave and rejoin the scene without being realised again.
    if (!system || !node) return -1;
    TRV_LinkNode(0, node, system->contexts[K3D_RENDER], 1);
    return 0;
}

int IK3d_SceneUnlink(K3dSystem* system, DvObject* node) {
    if (!system || !node) return -1;
    TRV_UnlinkNode(node, 1);
    return 0;
}
