/*
 * Gathers a frame's scene nodes under active states and draws them through Direct3D execute
 * buffers. DX_DisplayListBegin takes the viewport from the current view, DX_DisplayListAddNode
 * walks nodes into the queue, and DX_DisplayListFlush draws the queue in one scene and empties it.
 * Before drawing, Flush brings the list's render states up to date with a buffer that, after the
 * first build, carries only what changed. The queue hangs on the DxSystem and not on the list, so
 * Begin has to run before the frame's Flush.
 */
#include "engine/render/display_list.h"

#include <cstddef>
#include <cstring>

#include "engine/platform/memory.h"
#include "engine/render/device.h"
#include "engine/render/dx_errors.h"
#include "engine/render/instruction_writer.h"
#include "engine/render/render_walk.h"
#include "engine/render/view.h"

namespace {

constexpr MemFlags DX_LIST_FLAGS = 0x4200;
constexpr DWORD DX_STATUS_ALL = 0x1FFF000;

DxSystem* CurrentDx() { return current_system ? current_system->dx : nullptr; }

// Packs the fog attribute as 0xRRGGBB after truncating each float: 255, 128.9, 0 gives 0xFF8000.
// Components must lie in 0 to 255, since a larger one would run into the next byte. Without an
// attribute the colour is 0.
uint32_t FogColour() {
    const auto* c = static_cast<const float*>(IK3d_RenderModeGetAttribute(0, RMODE_FOG));
    if (!c) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(c[0])) << 16 | static_cast<uint32_t>(static_cast<int32_t>(c[1])) << 8 |
           static_cast<uint32_t>(static_cast<int32_t>(c[2]));
}

// A NaN differs from everything, itself included, so such a fog value is sent again at each build.
bool Differs(float a, float b) { return !(a == b); }

}  // namespace

// Writes no field after the allocation, yet IK3d_DisplayListSetState reads states to recognise a
// first build, so the block must arrive with states null.
int DX_DisplayListCreate(K3dDisplayList* list, const TagWord*) {
    if (!list) return -1;
    list->driver = static_cast<DriverDisplayList*>(MEM_Alloc(sizeof(DriverDisplayList), DX_LIST_FLAGS));
    return list->driver ? 0 : -1;
}

// The buffer goes before the struct that holds its only pointer here. Clearing driver makes a
// second call do nothing.
int DX_DisplayListDestroy(K3dDisplayList* list) {
    if (!list || !list->driver) return 0;
    if (list->driver->states) list->driver->states->Release();
    MEM_Free(list->driver);
    list->driver = nullptr;
    return 0;
}

// With no current view the viewport becomes null, and Flush then discards the queue instead of
// drawing it.
void DX_DisplayListBegin() {
    DxSystem* dx = CurrentDx();
    if (!dx) return;
    dx->viewport = current_view && current_view->dx ? current_view->dx->viewport : nullptr;
    dx->state_key.mode =
        (IK3d_RenderModeGet(0) & RMODE_TEXTURE) ? (RWM_TEXTURE_ALLOWED | RWM_QUEUE_CURRENT) : RWM_QUEUE_CURRENT;
}

void DX_DisplayListEnd() {}
void DX_DisplayListClear() {}

// Suspended rendering counts as success and queues nothing. The matrices are composed before the
// walk, so a failure there leaves the queue untouched.
int DX_DisplayListAddNode(DvObject* node) {
    DxSystem* dx = CurrentDx();
    if (!dx || !DX_RenderingAllowed()) return 0;
    if (!current_view || !DX_ViewComposeMatrices(current_view->dx)) return -1;
    TRV_Walk(node, current_system->contexts[K3D_RENDER]);
    return 0;
}

// The dirty flag is cleared only after a successful build, so a failed one is tried again at the
// next flush.
void DX_DisplayListApplyState(DriverDisplayList* list) {
    if (!list || !DX_RenderingAllowed() || !render_state_dirty) return;
    if (IK3d_DisplayListSetState(list, IK3d_RenderModeGet(0))) render_state_dirty = 0;
}

void DX_DisplayListFlush(K3dDisplayList* list) {
    DxSystem* dx = CurrentDx();
    if (!dx) return;
    IDirect3DDevice* device = dx->device.device;
    // What the walks queued belongs to this frame only: a frame that cannot be
    // drawn gives it back, so no later frame draws with recycled entries.
    if (!DX_RenderingAllowed() || !device || !dx->viewport) {
        DX_RenderWalkReset(dx);
        return;
    }
    if (DX_Failed(device->BeginScene())) {
        DX_ReportError("");
        DX_RenderWalkReset(dx);
        return;
    }
    DX_DisplayListApplyState(list ? list->driver : nullptr);
    IDirect3DViewport* viewport = dx->viewport;
    // Pass 0 leaves translucent states on the ring and unlinks the others once drawn, so pass 1
    // finds just the translucent ones, which blend over the finished opaque picture.
    for (int pass = 0; pass < 2; pass++) {
        uint32_t last_stamp = 0;
        RegLink* head = &dx->state_buckets;
        for (RegLink* link = head->next; link != head;) {
            auto* state = reinterpret_cast<StateEntry*>(link);
            // Step on before drawing, because the state is unlinked at the end of the round.
            link = link->next;
            if (pass == 0 && (state->flags & DX_TRANSLUCENT_STATES)) continue;
            if (REG_ListNotEmpty(&state->primitives)) {
                if (state->buffer.buffer && DX_Failed(device->Execute(state->buffer.buffer, viewport, D3DEXECUTE_UNCLIPPED)))
                    DX_ReportError("");
                while (REG_ListNotEmpty(&state->primitives)) {
                    auto* e = reinterpret_cast<RegistryEntry*>(state->primitives.next);
                    const PrimitiveKey* p = REG_PayloadAs<PrimitiveKey>(e);
                    if (p->transform && p->buffer) {
                        // The matrix is sent only when the stamp changes: primitives stamped 7, 7,
                        // 9 cost two SetMatrix calls. The handle is the one the first state build
                        // bound as world transform, so new contents are enough.
                        if (p->transform->stamp != last_stamp) {
                            D3DMATRIX m;
                            std::memcpy(m.m, p->transform->matrix.m, sizeof m.m);
                            if (DX_Failed(device->SetMatrix(dx->world_matrix, &m))) DX_ReportError("");
                            last_stamp = p->transform->stamp;
                        }
                        if (DX_Failed(device->Execute(p->buffer, viewport, D3DEXECUTE_CLIPPED))) DX_ReportError("");
                    }
                    // The loop ends only if each round takes the head off the list; when
                    // REG_Release returns 0 the entry is unlinked here.
                    if (!REG_Release(&e, dx->primitive_registry)) REG_ListRemove(&e->link);
                }
            }
            REG_ListRemove(&state->active);
        }
    }
    dx->current_state = nullptr;
    if (DX_Failed(device->EndScene())) DX_ReportError("");
}

// Builds and executes the buffer that takes the device from the list's remembered settings to m
// and the current fog. It needs a viewport for the Execute, and runs within the scene when called
// from Flush.
int IK3d_DisplayListSetState(DriverDisplayList* list, RenderModeWord m) {
    DxSystem* dx = CurrentDx();
    IDirect3DDevice* device = dx ? dx->device.device : nullptr;
    if (!list || !device) return 0;
    const uint32_t fog_mode = IK3d_FogGetMode();
    const float fog_density = IK3d_FogGetDensity();
    float fog_start = 0, fog_end = 0;
    IK3d_FogGetRange(&fog_start, &fog_end);
    const uint32_t fog_colour = FogColour();
    const bool first = list->states == nullptr;
    D3DEXECUTEBUFFERDESC desc{};
    bool locked = false;
    const char* failure = nullptr;
    if (first) {
        desc.dwSize = sizeof desc;
        desc.dwFlags = D3DDEB_BUFSIZE;
        desc.dwBufferSize = DX_STATE_BUFFER_BYTES;
        if (DX_Failed(device->CreateExecuteBuffer(&desc, &list->states, nullptr)) || !list->states) {
            list->states = nullptr;
            DX_ReportError("CreateExecuteBuffer failed in IK3d_DisplayListSetState");
            return 0;
        }
    }
    desc = {};
    desc.dwSize = sizeof desc;
    if (DX_Failed(list->states->Lock(&desc)) || !desc.lpData || desc.dwBufferSize < DX_STATE_BUFFER_BYTES) {
        failure = "Lock failed on execute buffer in IK3d_DisplayListSetState";
        goto fail;
    }
    locked = true;
    {
        // The braces close the scope of these locals before the fail label, as a goto may not jump
        // into the scope of an initialised variable.
        InstructionWriter w{static_cast<uint8_t*>(desc.lpData), 0};
        w.Op(D3DOP_SETSTATUS, sizeof(D3DSTATUS), 1);
        w.Put(D3DSTATUS{D3DSETSTATUS_STATUS | D3DSETSTATUS_EXTENTS, DX_STATUS_ALL, {2048, 2048, 0, 0}});
        if (first) {
            w.Op(D3DOP_STATETRANSFORM, sizeof(D3DSTATE), 3);
            w.State(D3DTRANSFORMSTATE_WORLD, dx->world_matrix);
            w.State(D3DTRANSFORMSTATE_VIEW, dx->view_matrix);
            w.State(D3DTRANSFORMSTATE_PROJECTION, dx->projection_matrix);
        }
        // The number of render states is not known yet, so the instruction is written with count 0
        // and patched below. A first build writes 25 states: 200 bytes / 8 = 25. If only fog was
        // switched, the count is 1.
        const uint32_t count_at = w.at;
        w.Op(D3DOP_STATERENDER, sizeof(D3DSTATE), 0);
        const uint32_t states_at = w.at;
        if (first) {
            const bool rgba = current_device && current_device->context && current_device->context->rgba;
            const bool mono = rgba && (dx->device.driver.desc.dcmColorModel & D3DCOLOR_RGB);
            w.State(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
            w.State(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
            w.State(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
            w.State(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
            w.State(D3DRENDERSTATE_WRAPU, 0);
            w.State(D3DRENDERSTATE_WRAPV, 0);
            w.State(D3DRENDERSTATE_BLENDENABLE, 0);
            w.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            w.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
            w.State(D3DRENDERSTATE_MONOENABLE, mono ? 1 : 0);
        }
        // A first build treats every bit as changed, so each mode state is written once whatever
        // its value. Later the XOR leaves just the bits that flipped.
        const RenderModeWord changed = first ? ~RenderModeWord{0} : m ^ list->mode;
        auto on = [m](RenderModeWord bit) { return (m & bit) ? 1u : 0u; };
        if (changed & RMODE_WIREFRAME) w.State(D3DRENDERSTATE_FILLMODE, (m & RMODE_WIREFRAME) ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        if (changed & RMODE_PERSPECTIVE) w.State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, on(RMODE_PERSPECTIVE));
        if (changed & RMODE_ZBUFFER) {
            w.State(D3DRENDERSTATE_ZENABLE, on(RMODE_ZBUFFER));
            w.State(D3DRENDERSTATE_ZWRITEENABLE, on(RMODE_ZBUFFER));
        }
        if (changed & RMODE_BILINEAR) {
            const DWORD filter = (m & RMODE_BILINEAR) ? D3DFILTER_LINEAR : D3DFILTER_NEAREST;
            w.State(D3DRENDERSTATE_TEXTUREMAG, filter);
            w.State(D3DRENDERSTATE_TEXTUREMIN, filter);
        }
        if (changed & RMODE_SPECULAR) w.State(D3DRENDERSTATE_SPECULARENABLE, on(RMODE_SPECULAR));
        if (changed & RMODE_DITHER) w.State(D3DRENDERSTATE_DITHERENABLE, on(RMODE_DITHER));
        if (changed & RMODE_ANTIALIAS) w.State(D3DRENDERSTATE_ANTIALIAS, on(RMODE_ANTIALIAS));
        if (changed & RMODE_FOG) w.State(D3DRENDERSTATE_FOGENABLE, on(RMODE_FOG));
        if (first || fog_colour != list->fog_colour) w.State(D3DRENDERSTATE_FOGCOLOR, fog_colour);
        if (first || fog_mode != list->fog_mode) w.State(D3DRENDERSTATE_FOGTABLEMODE, fog_mode);
        if (first || Differs(fog_start, list->fog_start)) w.StateFloat(D3DRENDERSTATE_FOGTABLESTART, fog_start);
        if (first || Differs(fog_end, list->fog_end)) w.StateFloat(D3DRENDERSTATE_FOGTABLEEND, fog_end);
        if (first || Differs(fog_density, list->fog_density)) w.StateFloat(D3DRENDERSTATE_FOGTABLEDENSITY, fog_density);
        const auto count = static_cast<WORD>((w.at - states_at) / sizeof(D3DSTATE));
        std::memcpy(w.base + count_at + offsetof(D3DINSTRUCTION, wCount), &count, sizeof count);
        w.Op(D3DOP_STATELIGHT, sizeof(D3DSTATE), first ? 1 : 0);
        if (first) w.State(D3DLIGHTSTATE_AMBIENT, DX_STATE_AMBIENT);
        w.Op(D3DOP_EXIT, 0, 0);
        // Cleared before the call, so that a failing Unlock is not followed by a second one at
        // fail.
        locked = false;
        if (DX_Failed(list->states->Unlock())) {
            failure = "Unlock failed on execute buffer in IK3d_DisplayListSetState";
            goto fail;
        }
        D3DEXECUTEDATA data{};
        data.dwSize = sizeof data;
        data.dwInstructionLength = w.at;
        if (DX_Failed(list->states->SetExecuteData(&data))) {
            failure = "";
            goto fail;
        }
        if (!dx->viewport || DX_Failed(device->Execute(list->states, dx->viewport, D3DEXECUTE_UNCLIPPED))) {
            failure = "Execute failed on execute buffer in IK3d_DisplayListSetState";
            goto fail;
        }
    }
    // Remembered only after Execute succeeded; stored earlier, a failed change would look applied
    // and be left out of the next build.
    list->mode = m;
    list->fog_mode = fog_mode;
    list->fog_colour = fog_colour;
    list->fog_start = fog_start;
    list->fog_end = fog_end;
    list->fog_density = fog_density;
    return 1;

fail:
    DX_ReportError(failure);
    if (locked) list->states->Unlock();
    list->states->Release();
    list->states = nullptr;  // the next build starts again with the fixed states
    return 0;
}
