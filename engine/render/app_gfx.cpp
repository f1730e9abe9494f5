/*
 * Finds a graphics setup that satisfies a mode request by trying variants of its flags until one
 * is accepted. APP_GfxCreate first asks whether some installed device could serve the request at
 * all, then builds a complete AppGfx for each variant, compares what the device really delivered
 * with what was asked, and lets a callback decide. The mask runs through all of this: a flag bit
 * inside it is a demand, a bit outside it may be varied. Setups that fall short are torn down
 * before the next one is built.
 */
#include "engine/render/app_gfx.h"

#include <memory>

#include "engine/platform/host.h"
#include "engine/platform/memory.h"
#include "engine/render/dx_errors.h"

namespace {

constexpr MemFlags APP_GFX_FLAGS = 0x4200;

bool Has(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }

// Whether the modes offer what the mask demands of a full-screen request.
bool ModesPass(const DxDisplayModeList& modes, const ModeRequest& r, uint32_t mask) {
    if (!modes.count) return false;
    // Sizes and depths matter only when full screen is both demanded and requested. Otherwise one
    // listed mode of whatever kind is enough.
    if (!(Has(mask, MF_FULL_SCREEN) && Has(r.flags, MF_FULL_SCREEN))) return true;
    for (uint32_t i = 0; i < modes.count; i++) {
        const DxDisplayMode& m = modes.modes[i];
        if (Has(mask, MF_ABSOLUTE_WIDTH) && m.width != r.width) continue;
        if (Has(mask, MF_ABSOLUTE_HEIGHT) && m.height != r.height) continue;
        if (Has(mask, MF_ABSOLUTE_DEPTH) && m.bpp != r.depth) continue;
        return true;
    }
    return false;
}

bool DriversPass(const DxDriverList& drivers, const ModeRequest& r, uint32_t mask) {
    for (uint32_t i = 0; i < drivers.count; i++) {
        const uint32_t f = drivers.drivers[i].flags;
        // A demanded hardware bit must match either way, so a request for software turns hardware
        // drivers down. The Z-buffer test below works one way only: a driver that has one also
        // serves a request without.
        if (Has(mask, MF_HW_SW) && Has(f, DXDRV_HARDWARE) != Has(r.flags, MF_HW_SW)) continue;
        if (Has(mask, MF_Z_BUFFER) && Has(r.flags, MF_Z_BUFFER) && !Has(f, DXDRV_ZBUFFER)) continue;
        return true;
    }
    return false;
}

bool DevicePasses(const DxDrawDeviceInfo& device, const ModeRequest& r, uint32_t mask) {
    // The primary test needs no DirectDraw object, so it comes before the device is opened.
    if (Has(mask, MF_PRIMARY) && Has(device.flags, DXDD_PRIMARY) != Has(r.flags, MF_PRIMARY)) return false;
    auto dd = std::make_unique<DxDirectDraw>();
    DX_DirectDrawOpen(dd.get(), &device);
    bool pass = false;
    if (dd->dd2) {
        auto modes = std::make_unique<DxDisplayModeList>();
        DX_ReadDisplayModes(modes.get(), dd->dd2);
        IDirect3D* d3d = nullptr;
        if (ModesPass(*modes, r, mask) &&
            !DX_Failed(dd->dd2->QueryInterface(IID_IDirect3D, reinterpret_cast<void**>(&d3d))) && d3d) {
            auto drivers = std::make_unique<DxDriverList>();
            DX_ReadDrivers(drivers.get(), d3d);
            pass = DriversPass(*drivers, r, mask);
        }
        if (d3d) d3d->Release();
    }
    // Reached on both outcomes, after the Direct3D interface has been released, so probing leaves
    // no device open.
    DX_DirectDrawClose(dd.get());
    return pass;
}

}  // namespace

int APP_GfxFeasible(const ModeRequest* request, const uint32_t* mask) {
    if (!request) return 0;
    // Without a mask nothing is demanded, yet a device still has to offer a display mode and a
    // driver.
    const uint32_t m = mask ? *mask : 0;
    auto list = std::make_unique<DxDrawDeviceList>();
    DX_EnumerateDrawDevices(list.get());
    for (uint32_t i = 0; i < list->count; i++)
        if (DevicePasses(list->devices[i], *request, m)) return 1;
    return 0;
}

// Lists each combination of the bits outside the mask once, in rising order, by dropping the
// masked bits from a counter and skipping results that don't exceed the last one kept. With mask 2
// the counters 0 to 4 give 0, 1, 0, 1, 4, of which 0, 1 and 4 are kept. The first entry is 0, so
// the request is tried unchanged before it is varied.
uint32_t APP_VariantFlips(uint32_t mask, uint32_t out[APP_VARIANTS]) {
    uint32_t n = 0, last = 0;
    for (uint32_t counter = 0; counter < APP_VARIANTS; counter++) {
        const uint32_t flip = counter & ~mask;
        if (counter != 0 && flip <= last) continue;
        last = flip;
        out[n++] = flip;
    }
    return n;
}

int APP_AcceptFirstMode(AppGfx*, ModeRequest*, void*) { return 1; }

uint32_t APP_AchievedFlags(const AppGfx* gfx, uint32_t candidate, const ModeRequest* r, const K3dDeviceInfo& info) {
    uint32_t a = candidate & ~((1u << 18) - 1);  // bits above 17 stay as asked
    // The absolute bits are set when the device's value equals the requested one, whether or not
    // the candidate asked for them.
    if (info.width == r->width) a |= MF_ABSOLUTE_WIDTH;
    if (info.height == r->height) a |= MF_ABSOLUTE_HEIGHT;
    if (info.depth == r->depth) a |= MF_ABSOLUTE_DEPTH;
    a |= info.flags & MF_DEVICE_BITS;
    // Moves bits 6 to 12 of the device flags to bits 9 to 15, so 0x40 becomes 0x200 and 0x1000
    // becomes 0x8000.
    a |= ((info.flags >> 6) & 0x7F) << 9;
    if (gfx->buffers.back_save_present) a |= MF_AUX_BACKGROUND;
    if (gfx->buffers.z_save_present) a |= MF_AUX_DEPTH;
    return a;
}

int APP_Create(AppGfx* gfx, uint32_t flags, uint32_t width, uint32_t height, uint32_t depth, uint32_t cf,
               uint32_t min_texture, uint32_t window_count, AppWindowCreatedFn created, void* context) {
    if (!gfx) return 0;
    gfx->window_count = window_count;
    if (!gfx->capacity) gfx->capacity = APP_MAX_FRAME_WINDOWS;
    if (Has(flags, MF_HW_SW)) cf |= CF_HARDWARE;
    if (Has(flags, MF_PRIMARY)) cf |= CF_PRIMARY;
    if (Has(flags, MF_SYSTEM_MEMORY)) cf |= CF_SYSTEM_MEMORY;
    const TagWord system_tags[] = {DXTAG_CREATION_FLAGS, cf, TAG_END};
    const TagWord device_tags[] = {DXTAG_CREATION_FLAGS, cf,     DVTAG_WINDOW, reinterpret_cast<TagWord>(HOST_GetWindow()),
                                   DVTAG_SIZE,           width,  height,       DVTAG_DEPTH,
                                   depth,                TAG_END};
    const TagWord none[] = {TAG_END};
    // The chain stops at the first failure, and its order follows the needs of the parts: the
    // device takes the system, and the windows and buffers take the device. The mixed tests are
    // due to the IK3d_ calls returning 0 for success.
    const bool made = IK3d_SystemCreate(&gfx->system, system_tags) == 0 &&
                      IK3d_DeviceCreate(&gfx->device, gfx->system, 0, device_tags) == 0 &&
                      APP_FrameWindowsCreate(gfx, cf, created, context) &&
                      IK3d_DisplayListCreate(&gfx->list, gfx->system, none) == 0 &&
                      APP_BufferSetCreate(gfx->device, &gfx->buffers, min_texture, Has(flags, MF_AUX_BACKGROUND),
                                          Has(flags, MF_AUX_DEPTH), Has(flags, MF_AUX_BACKGROUND_SYSTEM),
                                          Has(flags, MF_AUX_DEPTH_SYSTEM));
    if (made) return 1;
    // This also wipes the record, so after a failure nothing in it may be used.
    APP_Destroy(gfx);
    return 0;
}

// Takes the parts down in the reverse of the order APP_Create made them, so the views go before
// their device and the device before its system. A failure is remembered but does not stop the
// rest.
int APP_Destroy(AppGfx* gfx) {
    if (!gfx) return 1;
    int ok = 1;
    // A half-made record lacks some parts: only those it has are taken down.
    if (!APP_BufferSetDestroy(&gfx->buffers)) ok = 0;
    if (gfx->list && IK3d_DisplayListDelete(gfx->list) != 0) ok = 0;
    if (!APP_FrameWindowsDestroy(gfx)) ok = 0;
    if (gfx->device && IK3d_DeviceDelete(gfx->device) != 0) ok = 0;
    if (gfx->system && IK3d_SystemRelease(gfx->system) != 0) ok = 0;
    *gfx = {};
    return ok;
}

// Frees the record as well, so it is only for one that came from MEM_Alloc, as in APP_GfxCreate.
// APP_Destroy alone suits a record stored elsewhere.
int APP_GfxDestroy(AppGfx** gfx) {
    if (!gfx || !*gfx) return 1;
    const int ok = APP_Destroy(*gfx);
    MEM_Free(*gfx);
    *gfx = nullptr;
    return ok;
}

int APP_GfxCreate(AppGfx** out, ModeRequest* request, const uint32_t* mask, uint32_t base, uint32_t window_count,
                  AppWindowCreatedFn created, void* context, AppAcceptFn accept, void* argument) {
    if (out) *out = nullptr;
    if (!out || !request || !APP_GfxFeasible(request, mask)) return 0;
    if (!accept) accept = APP_AcceptFirstMode;
    const uint32_t m = mask ? *mask : 0;
    // Results are gathered in a copy, because each variant starts from the original request. The
    // caller's request changes only on success.
    ModeRequest copy = *request;
    uint32_t flips[APP_VARIANTS];
    const uint32_t variants = APP_VariantFlips(m, flips);
    for (uint32_t v = 0; v < variants; v++) {
        // A set bit in the flip turns the requested bit over: flags 5 with flip 4 give 1.
        const uint32_t candidate = request->flags ^ flips[v];
        uint32_t cf = base;
        if (Has(candidate, MF_FULL_SCREEN)) cf |= CF_FULL_SCREEN;
        if (!Has(candidate, MF_Z_BUFFER)) cf |= CF_NO_ZBUFFER;
        if (Has(candidate, MF_RGBA_SHADING)) cf |= CF_RGBA;
        auto* gfx = static_cast<AppGfx*>(MEM_Alloc(sizeof(AppGfx), APP_GFX_FLAGS));
        if (!gfx) return 0;
        gfx->capacity = APP_MAX_FRAME_WINDOWS;
        gfx->window_count = window_count;
        if (APP_Create(gfx, candidate, request->width, request->height, request->depth, cf, request->min_texture_memory,
                       window_count, created, context)) {
            K3dDeviceInfo info{};
            IK3d_DeviceGetInfo(gfx->device, &info);
            const uint32_t achieved = APP_AchievedFlags(gfx, candidate, request, info);
            // A free amount of 0 is not taken as a shortage. With a minimum of 4 MB, a hardware
            // device reporting 2 MB is turned down while one reporting 0 passes.
            const bool short_of_memory =
                Has(achieved, MF_HW_SW) && info.texture_free != 0 && info.texture_free < request->min_texture_memory;
            // Only the demanded bits are compared, so a device may differ from the candidate in
            // the others.
            if ((request->flags & m) == (achieved & m) && !short_of_memory) {
                copy.flags = achieved;
                copy.texture_total = info.texture_total;
                copy.texture_free = info.texture_free;
                // A result of 0 from the callback rejects this setup and the search goes on. Any
                // other value ends it, hands the record over to the caller and is passed back as
                // the result.
                if (const int result = accept(gfx, &copy, argument)) {
                    *request = copy;
                    *out = gfx;
                    return result;
                }
            }
        }
        // After a failed APP_Create the record is already empty, and this call then mainly frees
        // its memory.
        APP_GfxDestroy(&gfx);
    }
    return 0;
}
