/*
 * Opens, runs and closes the Direct3D device behind a K3dDevice, and supplies the callbacks of its
 * registries. Opening reads tags, takes over the window procedure, and builds mode, surfaces,
 * device, matrices and registries in a context; only at the end are they published in the DxSystem
 * that the drawing code reads. Failures from device creation on go through Teardown, which closing
 * also uses. The global window_subclass limits this to one open device, and the activity it
 * records decides when rendering is suspended. DX_DeviceFrameBegin and DX_DeviceFrameEnd bracket a
 * frame, checking activity first and purging transforms last.
 */
#include "engine/render/device.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/platform/memory.h"
#include "engine/platform/tags.h"
#include "engine/render/dx_errors.h"
#include "engine/render/execute_buffer.h"
#include "engine/render/material.h"
#include "engine/render/render_walk.h"
#include "engine/render/texture.h"

// The holder is the context that owns the window; while it is set, DX_DeviceOpen refuses a second
// device.
WindowSubclass window_subclass;
uint32_t transform_stamp = 0;
uint32_t render_state_dirty = 0;

namespace {

constexpr MemFlags DX_CONTEXT_FLAGS = 0x4200;
// Clears the WS_OVERLAPPEDWINDOW bits (0x00CF0000): caption, system menu, sizing frame, and
// minimize and maximize boxes.
constexpr LONG_PTR DX_FULL_SCREEN_STYLE_MASK = 0xFF30FFFF;
// Clears WS_EX_WINDOWEDGE and WS_EX_CLIENTEDGE (0x300), the raised and sunken borders.
constexpr LONG_PTR DX_FULL_SCREEN_EX_STYLE_MASK = 0xFFFFFCFF;
constexpr uint32_t DX_DEFAULT_DEPTH = 16;
constexpr uint32_t DX_DEFAULT_FULL_WIDTH = 640;
constexpr uint32_t DX_DEFAULT_FULL_HEIGHT = 480;
constexpr RenderModeWord DX_OPEN_MODES = RMODE_TEXTURE | RMODE_PERSPECTIVE;

DxSystem* SystemOf(K3dDevice* device) { return device && device->system ? device->system->dx : nullptr; }

D3DMATRIX Identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
    return m;
}

uint32_t NextStamp() {
    // Skips 0 on wrap-around, so 0xFFFFFFFF is followed by 1 and no entry gets stamp 0.
    if (++transform_stamp == 0) ++transform_stamp;
    return transform_stamp;
}

void AdvanceGeneration(uint32_t* g) {
    if (++*g == 0) ++*g;
}

StateEntry* PayloadOf(RegistryEntry* e) { return REG_PayloadAs<StateEntry>(e); }

RegistryDesc Desc(const char* name, uint32_t per_block, uint32_t payload, uint32_t buckets, DxSystem* dx) {
    RegistryDesc d{};
    d.name = name;
    d.entries_per_block = per_block;
    d.payload_size = payload;
    d.bucket_count = buckets;
    // The callbacks cast their context to DxSystem, so each one is given the same pointer.
    d.hash_context = d.init_context = d.release_context = d.compare_context = dx;
    return d;
}

// Undoes what an open made, in the order of a close; safe on a half-made context.
void Teardown(K3dDevice* device, DxDeviceContext* ctx, DxSystem* dx) {
    // True only when the system uses this context's registries; an open that failed earlier hasn't
    // published them.
    const bool published = dx->state_registry && dx->state_registry == ctx->state_registry;
    if (published) DX_RenderWalkReset(dx);
    // Releasing a state entry gives back textures, materials and buffers made on the device, so
    // the registries go while the device and DirectDraw still exist.
    if (ctx->transform_registry) REG_Destroy(&ctx->transform_registry);
    if (ctx->state_registry) REG_Destroy(&ctx->state_registry);
    if (ctx->primitive_registry) REG_Destroy(&ctx->primitive_registry);

    IDirect3DDevice* d3d = ctx->d3d.device;
    struct {
        D3DMATRIXHANDLE* handle;
        const char* message;
    } matrices[] = {{&ctx->world, "Delete World Matrix failed"},
                    {&ctx->view, "Delete View Matrix failed"},
                    {&ctx->projection, "Delete Projection Matrix failed"}};
    for (auto& m : matrices) {
        // A handle of 0 was not created, and without a device there is nothing to delete it from.
        if (!*m.handle || !d3d) continue;
        if (DX_Failed(d3d->DeleteMatrix(*m.handle))) {
            DX_ReportError(m.message);
            // A failed delete ends the matrix loop only; the rest of the teardown still runs.
            break;
        }
        *m.handle = 0;
    }
    // The reverse of the order in DX_DeviceOpen: texture state, device, surfaces, then display
    // mode, since each was built on the one after it.
    DX_TextureStateClose(&ctx->texture_state);
    DX_D3DDeviceRelease(&ctx->d3d);
    DX_SurfacesRelease(&ctx->surfaces, &dx->directdraw);
    DX_ModeLeave(&ctx->mode, &dx->directdraw);
    if (ctx->window) {
        if (ctx->mode.full_screen) {
            SetWindowLongA(ctx->window, GWL_STYLE, ctx->saved_style);
            SetWindowLongA(ctx->window, GWL_EXSTYLE, ctx->saved_ex_style);
        }
        // Hands the window back to its earlier procedure before the global that remembers it is
        // cleared.
        if (window_subclass.previous) SetWindowLongA(ctx->window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(window_subclass.previous));
    }
    if (window_subclass.holder == ctx) window_subclass = {};
    // Clears the shared pointers if they are this context's or if no state registry was published;
    // those of another context stay.
    if (published || !dx->state_registry) {
        dx->primitive_registry = dx->state_registry = dx->transform_registry = nullptr;
        dx->projection_matrix = dx->view_matrix = dx->world_matrix = 0;
        dx->device = {};
        dx->texture_state = {};
        dx->current_transform = nullptr;
        dx->current_state = nullptr;
    }
    // Unhooks the context before it is freed, so a repeated close finds none and does nothing.
    if (device->context == ctx) device->context = nullptr;
    MEM_Free(ctx);
}

}  // namespace

void DX_DeviceMarkStateDirty(RenderModeWord, void*) { render_state_dirty = 1; }

// Sizes the window so that its client area, not its outer frame, has the given size. If the frame
// adds 8 pixels across and 27 down, a 640 by 480 client area needs a window of 648 by 507.
int DX_ResizeWindowClient(HWND window, int x, int y, int width, int height, UINT flags) {
    RECT r{x, y, x + width, y + height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), GetMenu(window) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    return SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        flags | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 1
               : 0;
}

int DX_DeviceOpen(K3dDevice* device, const TagWord* tags) {
    DxSystem* dx = SystemOf(device);
    if (!dx) return -1;
    DX_StatsInit(&dx->stats);
    device->present = DX_DevicePresentFlip;
    if (window_subclass.holder) {
        DX_DebugPrintf("DX_DeviceOpen: another device holds the window.\n");
        return -1;
    }
    // Fields such as rgba and the matrix handles are read before they are surely set, here or in
    // Teardown, so the block must start zeroed.
    auto* ctx = static_cast<DxDeviceContext*>(MEM_Alloc(sizeof(DxDeviceContext), DX_CONTEXT_FLAGS));
    if (!ctx) return -1;

    HWND window = nullptr;
    // A display device that isn't the primary one defaults to full screen. Tags can turn full
    // screen on, but none turns it off.
    uint32_t full = (dx->directdraw.device.flags & DXDD_PRIMARY) ? 0 : 1;
    uint32_t want_z = 1, depth = DX_DEFAULT_DEPTH, width = 0, height = 0;
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) {
        switch (TAG_Current(&it)) {
            case DVTAG_WINDOW: window = reinterpret_cast<HWND>(TAG_Data(&it)); break;
            case DVTAG_FULL_SCREEN: full = 1; break;
            case DVTAG_DEPTH: depth = static_cast<uint32_t>(TAG_Data(&it)); break;
            case DXTAG_CREATION_FLAGS: {
                const uint32_t f = static_cast<uint32_t>(TAG_Data(&it));
                if (f & CF_FULL_SCREEN) full = 1;
                if (f & CF_NO_ZBUFFER) want_z = 0;
                if (f & CF_RGBA) ctx->rgba = 1;
                break;
            }
            case DVTAG_SIZE:
                // Each TAG_Data call takes the next word, so width must be read before height.
                width = static_cast<uint32_t>(TAG_Data(&it));
                height = static_cast<uint32_t>(TAG_Data(&it));
                break;
            // The data of an unknown tag must be stepped over, or it would be read as the next
            // tag.
            default: TAG_SkipData(&it); break;
        }
    }
    // Full screen needs a window. Nothing but the context exists yet, so it is freed directly and
    // Teardown isn't needed.
    if (full && !window) {
        MEM_Free(ctx);
        return -1;
    }

    ctx->window = window;
    ctx->subclass = &window_subclass;
    // Set before the procedure is swapped, because DX_DeviceWindowProc reads this global as soon
    // as messages reach it; until previous is filled in, it falls back to DefWindowProcA.
    window_subclass = {nullptr, 0, 1, ctx};
    if (window) {
        window_subclass.previous = reinterpret_cast<WNDPROC>(
            SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DX_DeviceWindowProc)));
        if (!full && width && height) {
            DX_ResizeWindowClient(window, 0, 0, static_cast<int>(width), static_cast<int>(height), SWP_NOMOVE);
        } else if (full) {
            // If either dimension is missing, both are replaced, so a lone width of 800 still
            // gives 640 by 480.
            if (!width || !height) {
                width = DX_DEFAULT_FULL_WIDTH;
                height = DX_DEFAULT_FULL_HEIGHT;
            }
            // The styles are saved before they are masked, so that Teardown can put them back.
            ctx->saved_style = GetWindowLongA(window, GWL_STYLE);
            ctx->saved_ex_style = GetWindowLongA(window, GWL_EXSTYLE);
            SetWindowLongA(window, GWL_STYLE, ctx->saved_style & DX_FULL_SCREEN_STYLE_MASK);
            SetWindowLongA(window, GWL_EXSTYLE, ctx->saved_ex_style & DX_FULL_SCREEN_EX_STYLE_MASK);
        }
    }

    DX_ChooseDisplayMode(&dx->modes, width, height, depth);
    // The driver is chosen for the depth of the chosen mode, so the mode comes first; with an
    // empty mode list the requested depth stands in.
    const uint32_t mode_depth = dx->modes.count ? dx->modes.modes[dx->modes.chosen].bpp : depth;
    DX_ChooseDriver(&dx->drivers, mode_depth, ctx->rgba ? 0 : 1, dx->software);
    DxDriverInfo driver{};
    if (dx->drivers.count) driver = dx->drivers.drivers[dx->drivers.chosen];
    DX_ModeEnter(&ctx->mode, &dx->modes, &dx->directdraw, full, window, width, height);
    DX_SurfacesCreate(&ctx->surfaces, &ctx->mode, &dx->directdraw, dx->system_memory);
    if (want_z) DX_ZBufferCreate(&ctx->surfaces, &ctx->mode, &dx->directdraw, &driver);
    DX_D3DDeviceCreate(&ctx->d3d, &ctx->surfaces, &driver);
    if (!ctx->d3d.device) goto fail;  // nothing after this can run without it

    DX_EnumTextureFormats(&ctx->formats, &ctx->d3d);
    DX_MarkTextureFormats(&ctx->formats, 4, 16, 1, 8);
    DX_TextureStateOpen(&ctx->texture_state, &dx->directdraw, &ctx->formats);
    // The size reported is the one the mode renders at, which need not be the one asked for.
    device->width = ctx->mode.render_width;
    device->height = ctx->mode.render_height;

    for (D3DMATRIXHANDLE* h : {&ctx->projection, &ctx->view, &ctx->world}) {
        const D3DMATRIX identity = Identity();
        // A failed create zeroes the handle so Teardown skips it; if only SetMatrix fails, the
        // handle stays and Teardown deletes it.
        if (DX_Failed(ctx->d3d.device->CreateMatrix(h))) {
            *h = 0;
            DX_ReportError("");
            goto fail;
        }
        if (DX_Failed(ctx->d3d.device->SetMatrix(*h, &identity))) {
            DX_ReportError("");
            goto fail;
        }
    }

    IK3d_RenderModeSetCallback(0, DX_DeviceMarkStateDirty, nullptr);
    IK3d_RenderModeSet(0, DX_OPEN_MODES);
    if (want_z) IK3d_RenderModeSet(0, RMODE_ZBUFFER);
    else IK3d_RenderModeClear(0, RMODE_ZBUFFER);

    device->context = ctx;
    DX_DeviceFillInfo(ctx, dx);
    {
        // The primitive and transform registries use one bucket and set no hash or compare. The
        // state registry spreads over 256 buckets, and its compare also refreshes the entry it
        // matches.
        RegistryDesc prim = Desc("Primitive Registry", 64, sizeof(PrimitiveKey), 1, dx);
        prim.init = DX_PrimitiveEntryInit;
        RegistryDesc state = Desc("State Registry", 32, sizeof(StateEntry), 256, dx);
        state.hash = DX_StateEntryHash;
        state.init = DX_StateEntryInit;
        state.release = DX_StateEntryRelease;
        state.compare = DX_StateEntryUpdate;
        RegistryDesc trans = Desc("Transform Registry", 64, sizeof(TransformEntry), 1, dx);
        trans.init = DX_TransformEntryInit;
        if (!REG_Create(&ctx->primitive_registry, &prim) || !REG_Create(&ctx->state_registry, &state)) goto fail;
        dx->state_key = {};
        dx->colour_key = {};
        REG_ListInit(&dx->state_buckets);
        if (!REG_Create(&ctx->transform_registry, &trans)) goto fail;
    }

    // Published only once everything has succeeded, so a failed open doesn't expose half-built
    // registries. The device and texture state are copies; the context keeps the originals, which
    // Teardown releases.
    dx->primitive_registry = ctx->primitive_registry;
    dx->state_registry = ctx->state_registry;
    dx->transform_registry = ctx->transform_registry;
    dx->texture_state = ctx->texture_state;
    dx->device = ctx->d3d;
    dx->projection_matrix = ctx->projection;
    dx->view_matrix = ctx->view;
    dx->world_matrix = ctx->world;
    dx->current_transform = nullptr;
    dx->current_state = nullptr;
    return 0;

fail:
    Teardown(device, ctx, dx);
    return -1;
}

int DX_DeviceClose(K3dDevice* device) {
    DxSystem* dx = SystemOf(device);
    if (dx && device->context) Teardown(device, device->context, dx);
    return 0;
}

LRESULT CALLBACK DX_DeviceWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Only notes the change and still passes the message on. IK3d_DeviceCheckActive acts on it
    // later, outside the message handler.
    if (message == WM_SIZE) window_subclass.minimized = wparam == SIZE_MINIMIZED ? 1 : 0;
    else if (message == WM_ACTIVATEAPP) window_subclass.active = wparam != 0 ? 1 : 0;
    if (!window_subclass.previous) return DefWindowProcA(window, message, wparam, lparam);
    // CallWindowProcA is required, since the value returned by SetWindowLongA may be a handle and
    // not a callable address.
    return CallWindowProcA(window_subclass.previous, window, message, wparam, lparam);
}

// Acts only on a change: leaving suspends rendering, and returning restores the surfaces and then
// resumes. Returns 0 while rendering is allowed and -1 otherwise.
int IK3d_DeviceCheckActive(K3dDevice* device) {
    DxSystem* dx = SystemOf(device);
    const bool away = window_subclass.minimized || !window_subclass.active;
    if (!DX_RenderingAllowed() && !away) {
        if (dx) {
            // Lost surfaces come back without their contents. A new generation no longer matches
            // the one stored in each state entry, so DX_StateEntryUpdate flags its texture for
            // loading again.
            AdvanceGeneration(&dx->state_key.generation);
            AdvanceGeneration(&dx->colour_key.generation);
            // If the restore fails, rendering stays suspended and the next call tries again.
            if (!DX_RestoreSurfaces(&dx->directdraw)) return -1;
        }
        DX_RenderingResume();
    } else if (DX_RenderingAllowed() && away) {
        DX_RenderingSuspend();
    }
    return DX_RenderingAllowed() ? 0 : -1;
}

int IK3d_DeviceFlushCaches(K3dDevice* device) {
    DxSystem* dx = SystemOf(device);
    if (!dx || !device->context) return -1;
    DxDeviceContext* ctx = device->context;
    // The walk state and the current transform can refer to registry entries, so they are cleared
    // before the registries are emptied.
    DX_RenderWalkReset(dx);
    dx->current_transform = nullptr;
    int ok = 1;
    // A registry that can't be emptied makes the result -1, but the others are still attempted.
    for (Registry* r : {ctx->transform_registry, ctx->state_registry, ctx->primitive_registry})
        if (r && !REG_Empty(r)) ok = 0;
    return ok ? 0 : -1;
}

void DX_DeviceFrameBegin() {
    DxSystem* dx = SystemOf(current_device);
    if (!dx) return;
    DX_StatsReset(&dx->stats);
    CLK_Start(&dx->stats.watches[DXSTAT_FRAME]);
    // The two counts are taken and dropped, so that work done between frames isn't charged to this
    // one.
    DX_TakePolygonCount();
    DX_TakeVertexCount();
    IK3d_DeviceCheckActive(current_device);
}

void DX_DeviceFrameEnd() {
    DxSystem* dx = SystemOf(current_device);
    if (!dx) return;
    Stopwatch* purge = &dx->stats.watches[DXSTAT_TRANSFORM_PURGE];
    CLK_CountStart(1, purge);
    // The purge runs inside both watches, so its time shows separately and as part of the frame.
    if (dx->transform_registry) REG_Purge(dx->transform_registry, nullptr);
    CLK_Stop(purge);
    CLK_Stop(&dx->stats.watches[DXSTAT_FRAME]);
    if (dx_stats_enabled) DX_ReportStats(&dx->stats);
}

int DX_DevicePresentFlip(K3dDevice* device) {
    if (!device || !device->context) return -1;
    DxDeviceContext* ctx = device->context;
    // A suspended or windowed device has nothing to flip, and that counts as success.
    if (!DX_RenderingAllowed() || !ctx->mode.full_screen) return 0;
    if (!ctx->surfaces.front || DX_Failed(ctx->surfaces.front->Flip(ctx->surfaces.back, DDFLIP_WAIT))) {
        DX_ReportError("");
        return -1;
    }
    return 0;
}

int DX_DeviceFillInfo(DxDeviceContext* ctx, const DxSystem* dx) {
    K3dDeviceInfo& info = ctx->info;
    info = {};
    const DxDrawDeviceInfo& dd = dx->directdraw.device;
    const DxDriverInfo& drv = ctx->d3d.driver;
    uint32_t f = 0;
    if (ctx->surfaces.z) f |= K3DI_Z_BUFFER;
    // The flag comes from where the back buffer really ended up, not from what was asked. It must
    // be set before the full-screen test below, which reports double buffering only for a back
    // buffer outside system memory.
    if (ctx->surfaces.back_desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY) f |= K3DI_SYSTEM_MEMORY;
    if (drv.desc.dcmColorModel & D3DCOLOR_RGB) f |= K3DI_RGBA_SHADING;
    if (dd.flags & DXDD_PRIMARY) f |= K3DI_PRIMARY | K3DI_VV;
    if (drv.flags & DXDRV_HARDWARE) f |= K3DI_HW_SW;
    if (ctx->mode.full_screen) {
        f |= K3DI_FULL_SCREEN;
        if (!(f & K3DI_SYSTEM_MEMORY)) f |= K3DI_DOUBLE_BUFFER;
    }
    // Adds the blits one capability set supports: system to video, video to system, and system to
    // system memory. Calls accumulate, so the result is the union of both sets.
    auto blits = [&f](const DDCAPS& caps) {
        if (caps.dwSVBCaps & DDCAPS_BLT) f |= K3DI_SV;
        if (caps.dwVSBCaps & DDCAPS_BLT) f |= K3DI_VS;
        if (caps.dwSSBCaps & DDCAPS_BLT) f |= K3DI_SS;
    };
    blits(dd.emulation_caps);
    // The driver's own blit bits count only if it says it can blit from or to system memory.
    if (dd.driver_caps.dwCaps & DDCAPS_CANBLTSYSMEM) blits(dd.driver_caps);
    if (drv.desc.dpcTriCaps.dwTextureFilterCaps & D3DPTFILTERCAPS_LINEAR) f |= K3DI_BILINEAR_FILTER;
    if (drv.desc.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_DITHER) f |= K3DI_DITHER;
    info.flags = f;
    info.width = ctx->mode.render_width;
    info.height = ctx->mode.render_height;
    info.depth = ctx->mode.depth;
    info.z_depth = ctx->surfaces.z ? ctx->surfaces.z_desc.dwZBufferBitDepth : 0;
    uint32_t total = 0, free = 0;
    // On failure the flags and sizes above remain filled in, and the texture figures stay 0.
    if (!DX_DDSystemGetAvailableTexMem(const_cast<DxDirectDraw*>(&dx->directdraw), &total, &free)) return -1;
    info.texture_total = total;
    info.texture_free = free;
    return 0;
}

int IK3d_DeviceGetInfo(K3dDevice* device, K3dDeviceInfo* out) {
    DxSystem* dx = SystemOf(device);
    if (!dx || !device->context || !out) return -1;
    *out = device->context->info;
    // Free texture memory changes as textures load, so both figures are queried again and not
    // taken from the stored info.
    uint32_t total = 0, free = 0;
    if (!DX_DDSystemGetAvailableTexMem(&dx->directdraw, &total, &free)) return -1;
    out->texture_total = total;
    out->texture_free = free;
    return 0;
}

// Registry callbacks

int DX_PrimitiveEntryInit(RegistryEntry* entry, const void* key, void*) {
    *REG_PayloadAs<PrimitiveKey>(entry) = *static_cast<const PrimitiveKey*>(key);
    return 1;
}

int DX_TransformEntryInit(RegistryEntry* entry, const void* key, void*) {
    auto* e = REG_PayloadAs<TransformEntry>(entry);
    const auto* k = static_cast<const TransformKey*>(key);
    e->stamp = NextStamp();
    e->matrix.word = 0;
    if (!k->parent) {
        std::memcpy(e->matrix.m, k->local->m, sizeof e->matrix.m);
    } else {
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) {
                float s = 0;
                // Row vectors: the local matrix applies first, then the parent. With plain
                // translations of 1 and 5 in x, m[3][0] is 1 * 1 + 1 * 5 = 6.
                for (int n = 0; n < 4; n++) s += k->local->m[i][n] * k->parent->m[n][j];
                e->matrix.m[i][j] = s;
            }
    }
    // The inverse is left for DX_TransformEntryInverse, so transforms that don't need one don't
    // pay for it.
    e->inverse_pending = 1;
    return 1;
}

// Gauss-Jordan elimination on the matrix with the identity beside it: once the left half is the
// identity, the right half is the inverse. A diagonal 2 is divided by itself and leaves 0.5 on the
// right. The pending flag is cleared first, so a singular matrix isn't marked for another try.
void DX_TransformEntryInverse(TransformEntry* e) {
    e->inverse_pending = 0;
    float a[4][8];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            a[i][j] = e->matrix.m[i][j];
            a[i][j + 4] = i == j ? 1.0f : 0.0f;
        }
    for (int c = 0; c < 4; c++) {
        int p = c;
        // Taking the largest value in the column as pivot limits rounding error and avoids a zero
        // pivot where another row can serve.
        for (int r = c + 1; r < 4; r++)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (a[p][c] == 0.0f) break;  // singular: the inverse is left as far as it got
        if (p != c)
            for (int j = 0; j < 8; j++) std::swap(a[p][j], a[c][j]);
        const float pivot = a[c][c];
        for (int j = 0; j < 8; j++) a[c][j] /= pivot;
        // Clears the column above the pivot as well as below, so no back substitution is needed.
        for (int r = 0; r < 4; r++) {
            if (r == c) continue;
            const float k = a[r][c];
            if (k == 0.0f) continue;
            for (int j = 0; j < 8; j++) a[r][j] -= k * a[c][j];
        }
    }
    e->inverse.word = 0;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) e->inverse.m[i][j] = a[i][j + 4];
}

uint32_t DX_StateEntryHash(const void* key, uint32_t bucket_count, void*) {
    const auto* k = static_cast<const StateKey*>(key);
    const uint32_t sum = (k->image ? k->image->header.id : 0) + (k->format ? k->format->header.id : 0) +
                         (k->material ? k->material->header.id : 0);
    // Ids 200 and 100 with no material give 300 & 0xFF = 44. Mode and generation are left out
    // because DX_StateEntryUpdate changes them in a stored entry, which would then sit in the
    // wrong bucket.
    return (sum & 0xFF) % (bucket_count ? bucket_count : 1);
}

int DX_StateEntryInit(RegistryEntry* entry, const void* key, void* context) {
    StateEntry* e = PayloadOf(entry);
    std::memset(e, 0, sizeof *e);
    // An empty list links to itself, not to null; DX_RenderChunks relies on that to tell whether
    // the entry is queued.
    REG_ListInit(&e->active);
    REG_ListInit(&e->primitives);
    const auto* k = static_cast<const StateKey*>(key);
    e->key = *k;
    e->ids[0] = k->image ? k->image->header.id : 0;
    e->ids[1] = k->format ? k->format->header.id : 0;
    e->ids[2] = k->material ? k->material->header.id : 0;
    // With every change flag set, the update below builds texture, material and buffer even though
    // the key was just copied and shows no difference.
    e->flags = SF_CHANGED | SF_REBUILD | SF_MATERIAL_CHANGED | SF_IMAGE_CHANGED;
    return DX_StateEntryUpdate(entry, key, context);
}

// Serves as the registry's compare: 0 means a different state, and 1 means a match that has also
// been brought up to date. Both refusals come before any write, so a mismatch leaves the entry
// untouched.
int DX_StateEntryUpdate(RegistryEntry* entry, const void* key, void* context) {
    auto* dx = static_cast<DxSystem*>(context);
    StateEntry* e = PayloadOf(entry);
    const auto* k = static_cast<const StateKey*>(key);
    const RenderHeader* records[3] = {k->image ? &k->image->header : nullptr, k->format ? &k->format->header : nullptr,
                                      k->material ? &k->material->header : nullptr};
    for (int c = 0; c < 3; c++)
        if ((records[c] ? records[c]->id : 0) != e->ids[c]) return 0;
    // Asking for texture or not makes a separate entry; a change in whether it is allowed updates
    // this one in place.
    if ((k->mode ^ e->key.mode) & RWM_TEXTURE_ASKED) return 0;
    uint32_t f = e->flags;
    for (int c = 0; c < 3; c++) {
        if (!records[c] || records[c]->version == e->versions[c]) continue;
        // The version is remembered, so one edit of a record causes one rebuild.
        e->versions[c] = records[c]->version;
        f |= SF_CHANGED | (c < 2 ? SF_IMAGE_CHANGED : SF_MATERIAL_CHANGED);
    }
    if (k->generation != e->key.generation) {
        e->key.generation = k->generation;
        f |= SF_CHANGED | SF_LOAD;
    }
    if (k->mode != e->key.mode) {
        if ((k->mode ^ e->key.mode) & RWM_TEXTURE_ALLOWED) f |= SF_CHANGED | SF_REBUILD | SF_MATERIAL_CHANGED;
        e->key.mode = k->mode;
    }
    // Matching goes by id, so the same record may now be at another address; the stored pointers
    // follow it.
    e->key.image = k->image;
    e->key.format = k->format;
    e->key.material = k->material;
    if (f & SF_CHANGED) {
        const uint32_t both = RWM_TEXTURE_ASKED | RWM_TEXTURE_ALLOWED;
        // Textured only when it is both asked for and allowed.
        f = (k->mode & both) == both ? f | SF_TEXTURED : f & ~SF_TEXTURED;
        // The order matters: the material is built from the texture, and the buffer from both.
        // They share f, so flags changed by one step reach the next.
        DX_GenerateTextureObject(&f, &dx->directdraw, &dx->device, &e->texture, &dx->texture_state,
                                 k->image ? &k->image->data : nullptr, k->format ? &k->format->data : nullptr);
        DX_GenerateMaterialObject(&f, dx->d3d, &dx->device, &e->material, k->material ? &k->material->material : nullptr,
                                  &e->texture);
        const PrimitiveParts none{};
        DX_BuildExecuteBuffer(&f, &dx->device, &e->buffer, &e->material, &e->texture, &none);
        f &= ~SF_CHANGED;
    }
    e->flags = f;
    return 1;
}

int DX_StateEntryRelease(RegistryEntry* entry, void* context) {
    auto* dx = static_cast<DxSystem*>(context);
    StateEntry* e = PayloadOf(entry);
    DX_RenderDropPrimitives(dx, e);
    // The entry must leave the active list before its storage is given up, or the bucket list
    // would keep a dangling link.
    REG_ListRemove(&e->active);
    // Released in the reverse of the order they were built.
    DX_ReleaseObject(&e->buffer);
    DX_ReleaseMaterial(&e->material);
    DX_ReleaseTexture(&e->texture, &dx->directdraw);
    return 1;
}
