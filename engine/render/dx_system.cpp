/*
 * Brings DirectDraw and Direct3D up in stages and takes them down again. DX_SystemOpen turns tags
 * into options, lists the display devices, opens the chosen one and fills the mode and driver
 * lists that the choose functions index. From there the path is DX_ModeEnter, DX_SurfacesCreate,
 * DX_ZBufferCreate and DX_D3DDeviceCreate, which build on the records filled before them. Surfaces
 * created here sit in holders linked into the DirectDraw object's list, which DX_RestoreSurfaces
 * walks. A null dd2 marks a DirectDraw object that isn't open, and the later stages test for it.
 */
#include "engine/render/dx_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/host.h"
#include "engine/platform/memory.h"
#include "engine/platform/tags.h"
#include "engine/render/dx_errors.h"
#include "engine/render/render_modes.h"
#include "sysapi/gdi.h"

namespace {

constexpr MemFlags DX_SYSTEM_FLAGS = 0x4200;

// Takes the pointer by reference and nulls it, so a second release of the same field does nothing.
// The cleanup paths below rely on this when they run over half-built records.
template <typename T>
void ReleaseAndClear(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Copies at most size - 1 characters and always terminates.
void CopyText(char* dst, size_t size, const char* src) {
    // A null source gives an empty string. The size must be at least 1, because size - 1 would
    // wrap at 0.
    if (!src) src = "";
    size_t n = strnlen(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

void InitSurfaceDesc(DDSURFACEDESC* desc, DWORD flags, DWORD caps) {
    // DirectDraw checks dwSize before it uses the structure. The zeroed rest matters too:
    // DX_ZBufferCreate takes a dwZBufferBitDepth still at 0 as "no depth matched".
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = flags;
    desc->ddsCaps.dwCaps = caps;
}

// The holder's surface, after a failed step has been reported.
bool GetDescOrReport(DDSURFACEDESC* out, IDirectDrawSurface* surface, const char* message) {
    if (!DX_Failed(DX_SurfaceGetDesc(out, surface))) return true;
    DX_ReportError(message);
    return false;
}

}  // namespace

// System

int DX_SystemOpen(DxSystem** slot, const TagWord* tags) {
    auto* sys = static_cast<DxSystem*>(MEM_Alloc(sizeof(DxSystem), DX_SYSTEM_FLAGS));
    *slot = nullptr;
    // The return value is 0 here and on success alike, so a caller learns the outcome from *slot,
    // which is null after a failed allocation.
    if (!sys) return 0;

    sys->instance = HOST_GetInstance();
    sys->software = 1;
    TagIterator it;
    TAG_Start(&it, tags);
    // Tags apply in list order. A single-option tag placed after DXTAG_CREATION_FLAGS adds to what
    // the flags set, while one placed before it is lost; the instance is not affected.
    while (TAG_Next(&it)) {
        switch (TAG_Current(&it)) {
            case DXTAG_INSTANCE:
                sys->instance = reinterpret_cast<HINSTANCE>(TAG_Data(&it));
                break;
            case DXTAG_CREATION_FLAGS: {
                // the word describes the whole request: earlier flag tags are undone
                const uint32_t flags = static_cast<uint32_t>(TAG_Data(&it));
                sys->software = 1;
                sys->primary = sys->system_memory = sys->chunk_option = 0;
                if (flags & CF_HARDWARE) sys->software = 0;
                if (flags & CF_PRIMARY) sys->primary = 1;
                if (flags & CF_SYSTEM_MEMORY) sys->system_memory = 1;
                if (flags & CF_CHUNKED) sys->chunk_option = 1;
                break;
            }
            case DXTAG_SOFTWARE:
                sys->software = 1;
                break;
            case DXTAG_PRIMARY:
                sys->primary = 1;
                break;
            case DXTAG_SYSTEM_MEMORY:
                sys->system_memory = 1;
                break;
            case DXTAG_CHUNKED:
                sys->chunk_option = 1;
                break;
            default:
                break;
        }
    }
    // The order of these two lines matters, because system memory implies software and software
    // implies the primary device. CF_HARDWARE with CF_SYSTEM_MEMORY thus ends as software on the
    // primary device, while CF_HARDWARE alone leaves the device choice to the 3D capabilities.
    if (sys->system_memory) sys->software = 1;
    if (sys->software) sys->primary = 1;

    DX_EnumerateDrawDevices(&sys->draw_devices);
    const uint32_t chosen = DX_ChooseDrawDevice(&sys->draw_devices, sys->primary);
    if (sys->draw_devices.count > 0) {
        DX_DirectDrawOpen(&sys->directdraw, &sys->draw_devices.devices[chosen]);
    } else {
        // DX_DirectDrawOpen would have set this list up. It must be a valid empty ring even
        // without a device, since holders are appended to it and DX_RestoreSurfaces walks it.
        REG_ListInit(&sys->directdraw.surfaces);
    }
    DX_ReadDisplayModes(&sys->modes, sys->directdraw.dd2);
    if (DX_Direct3DOpen(sys)) DX_ReadDrivers(&sys->drivers, sys->d3d);

    REG_ListInit(&sys->state_buckets);
    sys->stacks.mode.Clear();
    sys->stacks.transform.Clear();
    sys->stacks.image.Clear();
    sys->stacks.format.Clear();
    sys->stacks.material.Clear();
    IK3d_RenderModeReset();
    // Called only to zero the counters, so that the first report starts from nothing; the returned
    // values are dropped.
    DX_TakePolygonCount();
    DX_TakeVertexCount();
    *slot = sys;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    DX_SystemSetBackColour(sys, grey);
    return 0;
}

int DX_SystemClose(DxSystem** slot) {
    DxSystem* sys = *slot;
    if (!sys) return 0;
    // Interfaces go in the reverse order of opening, as Direct3D was obtained from the DirectDraw
    // object. Surface holders have to be released before this call, because the head of their list
    // lies inside the block freed below.
    DX_Direct3DClose(sys);
    DX_DirectDrawClose(&sys->directdraw);
    MEM_Free(sys);
    *slot = nullptr;
    return 0;
}

void DX_SystemSetBackColour(DxSystem* system, const float rgba[4]) {
    uint32_t packed = 0;
    // Component i lands in bits 8*i to 8*i+7, so the first one is the lowest byte. The product is
    // truncated: 0.5 gives 127.5, then 127, and the default grey packs to 0x7F7F7F7F. Values
    // aren't clamped but masked, so 2.0 becomes 510 and is stored as 0xFE.
    for (int i = 0; i < 4; i++) packed |= (static_cast<uint32_t>(static_cast<int32_t>(rgba[i] * 255.0f)) & 0xFF) << (8 * i);
    system->back_colour = packed;
}

// DirectDraw devices

void DX_EnumerateDrawDevices(DxDrawDeviceList* list) {
    list->count = 0;
    if (DX_Failed(DirectDrawEnumerateA(DX_DrawDeviceCallback, list))) DX_ReportError("DirectDrawEnumerate failed.");
}

BOOL CALLBACK DX_DrawDeviceCallback(GUID* guid, LPSTR, LPSTR, LPVOID context) {
    auto* list = static_cast<DxDrawDeviceList*>(context);
    if (list->count >= DX_MAX_DRAW_DEVICES) return DDENUMRET_CANCEL;
    IDirectDraw* dd = nullptr;
    // A device that can't be created is skipped and the enumeration goes on. SUCCEEDED is used
    // instead of DX_Failed, so such a device leaves dx_last_result alone.
    if (SUCCEEDED(DirectDrawCreate(guid, &dd, nullptr)) && dd) DX_AddDrawDevice(list, guid, dd);
    return list->count < DX_MAX_DRAW_DEVICES ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

// Takes over the caller's reference to dd and releases it. The list must have a free slot, which
// the callback checks. The entry is filled in place but counted only at the end, so a failed
// GetCaps leaves the slot to be reused by the next device.
int DX_AddDrawDevice(DxDrawDeviceList* list, const GUID* guid, IDirectDraw* dd) {
    DxDrawDeviceInfo* e = &list->devices[list->count];
    std::memset(e, 0, sizeof *e);
    e->driver_caps.dwSize = sizeof(DDCAPS);
    e->emulation_caps.dwSize = sizeof(DDCAPS);
    const bool ok = SUCCEEDED(dd->GetCaps(&e->driver_caps, &e->emulation_caps));
    dd->Release();  // the object was only needed for its caps, on every path
    if (!ok) return 0;

    if (guid) {
        e->guid = *guid;
        // Points into this same entry, so a copy of the entry must have its pointer aimed at its
        // own guid, as DX_DirectDrawOpen does. A null guid stands for the primary display device
        // and leaves guid_ptr null.
        e->guid_ptr = &e->guid;
    } else {
        e->flags |= DXDD_PRIMARY;
    }
    const bool hw3d = e->driver_caps.dwCaps & DDCAPS_3D;
    const bool emu3d = e->emulation_caps.dwCaps & DDCAPS_3D;
    if (hw3d || emu3d) e->flags |= DXDD_3D;
    if (hw3d) e->flags |= DXDD_3D_HARDWARE;
    if (emu3d) e->flags |= DXDD_3D_EMULATION;
    // The emulation layer's figure is used only when the driver reports no video memory.
    e->vid_mem_total = e->driver_caps.dwVidMemTotal ? e->driver_caps.dwVidMemTotal : e->emulation_caps.dwVidMemTotal;
    list->count++;
    return 1;
}

// Returns the index and stores it in chosen. An empty list also gives 0, which is no valid index
// then, so the count has to be checked before the entry is used.
uint32_t DX_ChooseDrawDevice(DxDrawDeviceList* list, uint32_t primary) {
    if (primary) {
        for (uint32_t i = 0; i < list->count; i++)
            if (list->devices[i].flags & DXDD_PRIMARY) return list->chosen = i;
    }
    uint32_t best = 0;
    for (uint32_t i = 0; i < list->count; i++) {
        const uint32_t f = list->devices[i].flags;
        const uint32_t bf = list->devices[best].flags;
        // Hardware always replaces the current best, emulation only while the best has no
        // hardware; the last match therefore wins. With devices emulation, hardware, emulation,
        // hardware, best goes 0, 1, 1, 3. If nothing has 3D, entry 0 stays.
        if ((f & DXDD_3D_HARDWARE) || (!(bf & DXDD_3D_HARDWARE) && (f & DXDD_3D_EMULATION))) best = i;
    }
    return list->chosen = best;
}

int DX_DirectDrawOpen(DxDirectDraw* dd, const DxDrawDeviceInfo* device) {
    REG_ListInit(&dd->surfaces);
    dd->device = *device;
    // The copied pointer still refers to the list entry, so it is redirected to the guid in this
    // copy. Null is kept, as it selects the primary device.
    dd->device.guid_ptr = device->guid_ptr ? &dd->device.guid : nullptr;
    dd->dd = nullptr;
    dd->dd2 = nullptr;
    if (DX_Failed(DirectDrawCreate(dd->device.guid_ptr, &dd->dd, nullptr)) || !dd->dd) {
        DX_ReportError("DirectDrawCreate failed.");
    } else if (DX_Failed(dd->dd->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd->dd2))) || !dd->dd2) {
        DX_ReportError("DirectDraw2 QueryInterface failed.");
    } else {
        uint32_t total, free;
        // The two figures are discarded and a failed query doesn't fail the open; it only leaves
        // its report and dx_last_result.
        DX_DDSystemGetAvailableTexMem(dd, &total, &free);
        return 1;
    }
    // Drops whichever interface was obtained, so a failed open ends with both pointers null and
    // the later dd2 tests hold.
    ReleaseAndClear(dd->dd2);
    ReleaseAndClear(dd->dd);
    return 0;
}

void DX_DirectDrawClose(DxDirectDraw* dd) {
    ReleaseAndClear(dd->dd2);
    ReleaseAndClear(dd->dd);
}

// Display modes

HRESULT CALLBACK DX_DisplayModeCallback(LPDDSURFACEDESC desc, LPVOID context) {
    auto* modes = static_cast<DxDisplayModeList*>(context);
    if (modes->count >= DX_MAX_DISPLAY_MODES) return DDENUMRET_CANCEL;
    modes->modes[modes->count++] = {desc->dwWidth, desc->dwHeight, desc->ddpfPixelFormat.dwRGBBitCount};
    // Stops as soon as the table is full, so further modes are never offered to the callback.
    return modes->count < DX_MAX_DISPLAY_MODES ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

// Orders by depth, then width, then height, ascending: 800x600x8 comes before 640x480x16.
int DX_CompareDisplayModes(const DxDisplayMode* a, const DxDisplayMode* b) {
    if (a->bpp != b->bpp) return a->bpp < b->bpp ? -1 : 1;
    if (a->width != b->width) return a->width < b->width ? -1 : 1;
    if (a->height != b->height) return a->height < b->height ? -1 : 1;
    return 0;
}

void DX_ReadDisplayModes(DxDisplayModeList* modes, IDirectDraw2* dd2) {
    modes->count = 0;
    modes->chosen = 0;
    if (!dd2) return;
    if (DX_Failed(dd2->EnumDisplayModes(0, nullptr, modes, DX_DisplayModeCallback))) {
        DX_ReportError("EnumDisplayModes failed.");
        // A failed enumeration may have stored some modes already; they are dropped rather than
        // offered as a complete list.
        modes->count = 0;
        return;
    }
    std::sort(modes->modes, modes->modes + modes->count,
              [](const DxDisplayMode& a, const DxDisplayMode& b) { return DX_CompareDisplayModes(&a, &b) < 0; });
}

// Arguments are differences from the requested value. A candidate at or below the request wins
// when it falls short by no more than best does, and one above it when it overshoots by no more.
// So -160 replaces -320 and 160 replaces 320, but 160 never replaces a best of 0 or less. Equal
// differences count as better.
int DX_DisplayModeAxisBetter(int32_t candidate, int32_t best) {
    return candidate <= 0 ? best <= candidate : candidate <= best;
}

int DX_ChooseDisplayMode(DxDisplayModeList* modes, uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t best = 0;
    // Both sides are cast to signed before subtracting, so 640 against a wanted 800 gives -160 and
    // not a huge unsigned number.
    auto diff = [](uint32_t have, uint32_t want) { return static_cast<int32_t>(have) - static_cast<int32_t>(want); };
    for (uint32_t i = 0; i < modes->count; i++) {
        const DxDisplayMode& c = modes->modes[i];
        const DxDisplayMode& b = modes->modes[best];
        // A mode must hold its own on all three axes to replace the best. Asking for 800x600x16
        // from 640x480x16 and 800x600x16, the second has differences 0, 0, 0 against 0, -160, -120
        // and takes over. Full ties go to the later mode.
        if (DX_DisplayModeAxisBetter(diff(c.bpp, depth), diff(b.bpp, depth)) &&
            DX_DisplayModeAxisBetter(diff(c.width, width), diff(b.width, width)) &&
            DX_DisplayModeAxisBetter(diff(c.height, height), diff(b.height, height)))
            best = i;
    }
    // The index is stored even without an exact match, and DX_ModeEnter will use it; only the
    // return value tells whether the requested mode was found. An empty list stores 0 and returns
    // 0.
    modes->chosen = best;
    if (modes->count == 0) return 0;
    const DxDisplayMode& m = modes->modes[best];
    return m.width == width && m.height == height && m.bpp == depth ? 1 : 0;
}

// Direct3D drivers

int DX_Direct3DOpen(DxSystem* system) {
    system->d3d = nullptr;
    IDirectDraw2* dd2 = system->directdraw.dd2;
    if (!dd2) return 0;
    if (DX_Failed(dd2->QueryInterface(IID_IDirect3D, reinterpret_cast<void**>(&system->d3d))) || !system->d3d) {
        DX_ReportError("Creation of IDirect3D failed.");
        system->d3d = nullptr;
        return 0;
    }
    return 1;
}

void DX_Direct3DClose(DxSystem* system) { ReleaseAndClear(system->d3d); }

HRESULT CALLBACK DX_DriverCallback(GUID* guid, LPSTR description, LPSTR name, LPD3DDEVICEDESC hal,
                                   LPD3DDEVICEDESC hel, LPVOID context) {
    auto* drivers = static_cast<DxDriverList*>(context);
    if (drivers->count >= DX_MAX_DRIVERS) return D3DENUMRET_CANCEL;
    DxDriverInfo* d = &drivers->drivers[drivers->count++];
    std::memset(d, 0, sizeof *d);
    CopyText(d->name, sizeof d->name, name);
    CopyText(d->description, sizeof d->description, description);
    // A zero colour model means the driver offers no hardware device, so the software description
    // is taken instead. The flags set below are read from the description that was picked.
    if (hal->dcmColorModel) {
        d->desc = *hal;
        d->flags |= DXDRV_HARDWARE;
    } else {
        d->desc = *hel;
    }
    if (guid) d->guid = *guid;
    if (d->desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE) d->flags |= DXDRV_PERSPECTIVE;
    if (d->desc.dwDeviceZBufferBitDepth) d->flags |= DXDRV_ZBUFFER;
    return drivers->count < DX_MAX_DRIVERS ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
}

void DX_ReadDrivers(DxDriverList* drivers, IDirect3D* d3d) {
    drivers->count = 0;
    drivers->chosen = 0;
    // Unlike the display modes, drivers gathered before a failure stay in the list. A null d3d
    // just leaves the list empty.
    if (d3d && DX_Failed(d3d->EnumDevices(DX_DriverCallback, drivers))) DX_ReportError("Enumeration of drivers failed.");
}

uint32_t DX_DepthToDDBD(uint32_t depth) { return DDBD_FromDepth(depth); }

uint32_t DX_ChooseDriver(DxDriverList* drivers, uint32_t depth, uint32_t mono, uint32_t software) {
    const uint32_t d = DX_DepthToDDBD(depth);
    const uint32_t wanted = mono ? D3DCOLOR_MONO : D3DCOLOR_RGB;
    // A driver must render at the requested depth and do perspective-correct texturing before its
    // other merits are compared.
    auto usable = [d](const DxDriverInfo& x) {
        return (x.desc.dwDeviceRenderBitDepth & d) && (x.flags & DXDRV_PERSPECTIVE);
    };
    uint32_t best = 0;
    for (uint32_t i = 0; i < drivers->count; i++) {
        const DxDriverInfo& c = drivers->drivers[i];
        if (!usable(c)) continue;
        const DxDriverInfo& b = drivers->drivers[best];
        const bool chw = c.flags & DXDRV_HARDWARE, bhw = b.flags & DXDRV_HARDWARE;
        // A usable driver replaces an unusable best, then the requested hardware or software kind
        // decides, and the colour model only breaks ties within a kind. With software and mono 0,
        // the list software RGB, hardware mono, hardware RGB moves best 0, 1, 2. Otherwise equal
        // drivers keep the earlier one. If none is usable the result is still 0.
        if (!usable(b) || (!software && chw && !bhw) || (software && !chw && bhw) ||
            (chw == bhw && (c.desc.dcmColorModel & wanted) && !(b.desc.dcmColorModel & wanted)))
            best = i;
    }
    return drivers->chosen = best;
}

// Mode enter and leave

int DX_GetDisplayMode(DxModeRecord* mode, DxDirectDraw* dd) {
    DDSURFACEDESC desc;
    InitSurfaceDesc(&desc, 0, 0);
    if (!dd->dd2 || DX_Failed(dd->dd2->GetDisplayMode(&desc))) {
        // Without dd2 no call was made, and dx_last_result would belong to some older one, so
        // nothing is reported. Either failure leaves the mode record unchanged.
        if (dd->dd2) DX_ReportError("Getting the current display mode failed.");
        return 0;
    }
    mode->width = desc.dwWidth;
    mode->height = desc.dwHeight;
    mode->depth = desc.ddpfPixelFormat.dwRGBBitCount;
    return 1;
}

int DX_ModeEnter(DxModeRecord* mode, const DxDisplayModeList* modes, DxDirectDraw* dd, uint32_t full_screen,
                 HWND window, uint32_t width, uint32_t height) {
    int ok = 1;
    mode->full_screen = full_screen ? 1 : 0;
    mode->window = window;
    IDirectDraw2* dd2 = dd->dd2;
    if (!full_screen) {
        if (!dd2 || DX_Failed(dd2->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) {
            if (dd2) DX_ReportError("SetCooperativeLevel to normal failed.");
            ok = 0;
        }
        if (!DX_GetDisplayMode(mode, dd)) ok = 0;
    } else {
        // The index comes from an earlier DX_ChooseDisplayMode. With an empty list the record
        // keeps the size and depth it already had, and those are what gets requested.
        if (modes->count > 0) {
            const DxDisplayMode& m = modes->modes[modes->chosen];
            mode->width = m.width;
            mode->height = m.height;
            mode->depth = m.bpp;
        }
        if (!dd2) {
            ok = 0;
        } else if (DX_Failed(dd2->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN))) {
            DX_ReportError("SetCooperativeLevel to fullscreen failed.");
            DX_GetDisplayMode(mode, dd);  // no mode was entered
            ok = 0;
        } else if (DX_Failed(dd2->SetDisplayMode(mode->width, mode->height, mode->depth, 0, 0))) {
            DX_ReportFormat("SetDisplayMode to %dx%dx%d failed\n%s", static_cast<int>(mode->width),
                            static_cast<int>(mode->height), static_cast<int>(mode->depth),
                            DX_ErrorText(dx_last_result));
            // Keep the mode actually in force, not the one that was refused.
            DX_GetDisplayMode(mode, dd);
            ok = 0;
        }
    }
    // Must follow every path above, since a failed switch may have replaced width and height with
    // the mode really in force.
    mode->render_width = mode->width;
    mode->render_height = mode->height;
    // A nonzero width and height ask for a window-sized target, but the real client area takes
    // precedence over them. A request for 640x480 in a window with a 632x453 client area renders
    // at 632x453; the arguments themselves count only when the client area can't be read.
    if (!full_screen && width && height) {
        RECT client;
        if (window && GetClientRect(window, &client)) {
            mode->render_width = static_cast<uint32_t>(client.right - client.left);
            mode->render_height = static_cast<uint32_t>(client.bottom - client.top);
        } else {
            mode->render_width = width;
            mode->render_height = height;
        }
    }
    return ok;
}

int DX_ModeLeave(DxModeRecord* mode, DxDirectDraw* dd) {
    // A windowed mode has nothing to undo, and without dd2 there is nothing to call; both count as
    // success.
    if (!mode->full_screen || !dd->dd2) return 1;
    if (DX_Failed(dd->dd2->SetCooperativeLevel(mode->window, DDSCL_NORMAL))) {
        DX_ReportError("SetCooperativeLevel to normal failed.");
        return 0;
    }
    return 1;
}

// Device surfaces

int DX_CreateDeviceSurface(DxSurfaceHolder* holder, const DDSURFACEDESC* desc, DxDirectDraw* dd,
                           uint32_t system_memory) {
    DDSURFACEDESC copy = *desc;
    const DWORD caps = copy.ddsCaps.dwCaps;
    // A plain primary surface is the visible screen and can't be moved to system memory, so the
    // window front buffer keeps its caps. The offscreen back buffer and the complex flipping chain
    // do get the flag. It is set on a copy, leaving the caller's description as it was.
    if (system_memory && (!(caps & DDSCAPS_PRIMARYSURFACE) || (caps & DDSCAPS_COMPLEX)))
        copy.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
    return DX_SurfaceHolderCreate(holder, &copy, dd);
}

// Builds the front and back buffers for the mode in the record, so DX_ModeEnter has to run first.
// The set must be zeroed or released beforehand, because any failure runs DX_SurfacesRelease over
// all its fields. The front pointer is borrowed from its holder, while the back pointer owns a
// reference.
int DX_SurfacesCreate(DxSurfaceSet* set, const DxModeRecord* mode, DxDirectDraw* dd, uint32_t system_memory) {
    DDSURFACEDESC desc;
    if (!mode->full_screen) {
        InitSurfaceDesc(&desc, DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
        if (!DX_CreateDeviceSurface(&set->front_holder, &desc, dd, system_memory)) {
            DX_DebugPrintf("CreateSurface for window front buffer failed.\n");
            goto fail;
        }
        set->front = set->front_holder.surface;
        if (!GetDescOrReport(&set->front_desc, set->front, "Failed to get surface description of Front buffer."))
            goto fail;

        InitSurfaceDesc(&desc, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN);
        desc.dwWidth = mode->render_width;
        desc.dwHeight = mode->render_height;
        if (!DX_CreateDeviceSurface(&set->back_holder, &desc, dd, system_memory)) {
            DX_DebugPrintf("CreateSurface for window Back buffer failed.\n");
            goto fail;
        }
        set->back = set->back_holder.surface;
        // GetAttachedSurface hands out a counted reference in the full-screen branch. Adding one
        // here lets DX_SurfacesRelease drop set->back the same way in both cases.
        set->back->AddRef();
        if (!GetDescOrReport(&set->back_desc, set->back, "Failed to get surface description for back buffer."))
            goto fail;

        if (DX_Failed(dd->dd2->CreateClipper(0, &set->clipper, nullptr)) || !set->clipper) {
            set->clipper = nullptr;
            DX_ReportError("CreateClipper failed.");
            goto fail;
        }
        // The clipper follows the window's visible region, which keeps blits to the shared primary
        // surface off other windows.
        if (DX_Failed(set->clipper->SetHWnd(0, mode->window))) {
            DX_ReportError("Attaching clipper to window failed.");
            goto fail;
        }
        if (DX_Failed(set->front->SetClipper(set->clipper))) {
            DX_ReportError("Attaching clipper to front buffer failed.");
            goto fail;
        }
    } else {
        InitSurfaceDesc(&desc, DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                        DDSCAPS_3DDEVICE | DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
        desc.dwBackBufferCount = 1;
        if (!DX_CreateDeviceSurface(&set->front_holder, &desc, dd, system_memory)) {
            DX_DebugPrintf("CreateSurface for fullscreen flipping surface failed.\n");
            goto fail;
        }
        set->front = set->front_holder.surface;
        if (!GetDescOrReport(&set->front_desc, set->front,
                             "Failed to get surface description of Front buffer in flipping chain."))
            goto fail;
        DDSCAPS caps = {DDSCAPS_BACKBUFFER};
        if (DX_Failed(set->front->GetAttachedSurface(&caps, &set->back)) || !set->back) {
            set->back = nullptr;
            DX_ReportError("GetAttachedSurface failed to get back buffer.");
            goto fail;
        }
        if (!GetDescOrReport(&set->back_desc, set->back,
                             "Failed to get surface description of back buffer in flipping chain."))
            goto fail;
    }
    set->front_in_video = (set->front_desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
    // The result is ignored on purpose of the flow: surfaces without a working palette still count
    // as created.
    DX_PaletteSetUp(set, mode, dd);
    return 1;

fail:
    DX_SurfacesRelease(set, dd);
    return 0;
}

// Also cleans up half-built sets, as each step skips what was never made. The Z-buffer, palette
// and clipper go before the buffers they are attached to, and the extra back reference goes before
// its holder.
void DX_SurfacesRelease(DxSurfaceSet* set, DxDirectDraw* dd) {
    DX_ZBufferRelease(set, dd);
    DX_PaletteRelease(set);
    ReleaseAndClear(set->clipper);
    ReleaseAndClear(set->back);  // the set's own reference
    DX_SurfaceHolderRelease(&set->back_holder, dd);
    DX_SurfaceHolderRelease(&set->front_holder, dd);
    set->front = nullptr;
    set->front_in_video = 0;
}

int DX_PaletteSetUp(DxSurfaceSet* set, const DxModeRecord* mode, DxDirectDraw* dd) {
    set->palettized = 0;
    if (!GetDescOrReport(&set->back_desc, set->back, "Failed to get surface description for back buffer for palettizing."))
        return 0;
    if (!(set->back_desc.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8)) return 1;
    // Set from the pixel format before the palette exists, and it stays 1 if a later step fails.
    // Test set->palette to learn whether there is a palette.
    set->palettized = 1;

    HDC screen = GetDC(nullptr);
    GetSystemPaletteEntries(screen, 0, 256, set->entries);
    ReleaseDC(nullptr, screen);
    // In a window, entries 0 to 9 and 246 to 255 hold the system's static colours, leaving 236 to
    // change. Full screen reserves only 0 and 255.
    const int fixed = mode->full_screen ? 1 : 10;  // read-only entries at each end
    for (int i = 0; i < 256; i++)
        set->entries[i].peFlags = (i < fixed || i >= 256 - fixed) ? D3DPAL_READONLY : PC_RESERVED;

    if (DX_Failed(dd->dd2->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, set->entries, &set->palette, nullptr)) ||
        !set->palette) {
        set->palette = nullptr;
        DX_ReportError("CreatePalette failed.");
        return 0;
    }
    if (DX_Failed(set->back->SetPalette(set->palette))) {
        DX_ReportError("SetPalette failed on back buffer.");
        DX_PaletteRelease(set);
        return 0;
    }
    if (DX_Failed(set->front->SetPalette(set->palette))) {
        DX_ReportError("SetPalette failed on front buffer.");
        DX_PaletteRelease(set);
        return 0;
    }
    return 1;
}

void DX_PaletteRelease(DxSurfaceSet* set) { ReleaseAndClear(set->palette); }

int DX_ZBufferCreate(DxSurfaceSet* set, const DxModeRecord* mode, DxDirectDraw* dd, const DxDriverInfo* driver) {
    // A driver without Z-buffer support needs no surface, so this is success with set->z left as
    // it was.
    if (!(driver->flags & DXDRV_ZBUFFER)) return 1;
    if (!set->back) return 0;  // the surface step failed: nothing to attach to
    DDSURFACEDESC desc;
    // A hardware device needs its Z-buffer in video memory, a software one reads it from system
    // memory.
    const DWORD memory = (driver->flags & DXDRV_HARDWARE) ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    InitSurfaceDesc(&desc, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_ZBUFFERBITDEPTH, DDSCAPS_ZBUFFER | memory);
    desc.dwWidth = mode->render_width;
    desc.dwHeight = mode->render_height;
    static const uint32_t kDepths[] = {32, 24, 16, 8};
    // Tries the deepest format first: a driver whose mask has the 16 and 8 bit flags gets 16.
    for (uint32_t d : kDepths) {
        if (driver->desc.dwDeviceZBufferBitDepth & DX_DepthToDDBD(d)) {
            desc.dwZBufferBitDepth = d;
            break;
        }
    }
    if (!desc.dwZBufferBitDepth) {
        DX_DebugPrintf("Unsupported Z-buffer depth requested by device.\n");
        return 0;
    }
    if (!DX_SurfaceHolderCreate(&set->z_holder, &desc, dd)) {
        // Needed even though creation failed, because DX_SurfaceHolderCreate leaves the holder
        // marked in use and linked.
        DX_ZBufferRelease(set, dd);
        return 0;
    }
    set->z = set->z_holder.surface;
    // Attaching has to come before DX_D3DDeviceCreate, as the device takes its Z-buffer from the
    // back buffer it is created on.
    if (DX_Failed(set->back->AddAttachedSurface(set->z))) {
        DX_ReportError("AddAttachedBuffer failed for Z-Buffer.");
        DX_ZBufferRelease(set, dd);
        return 0;
    }
    if (!GetDescOrReport(&set->z_desc, set->z, "Failed to get surface description of Z buffer.")) {
        DX_ZBufferRelease(set, dd);
        return 0;
    }
    set->z_in_video = (set->z_desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
    return 1;
}

void DX_ZBufferRelease(DxSurfaceSet* set, DxDirectDraw* dd) {
    DX_SurfaceHolderRelease(&set->z_holder, dd);
    // The pointer was borrowed from the holder, so it is cleared without a Release.
    set->z = nullptr;
    set->z_in_video = 0;
}

int DX_D3DDeviceCreate(DxD3DDevice* device, const DxSurfaceSet* set, const DxDriverInfo* driver) {
    device->driver = *driver;
    device->device = nullptr;
    if (!set->back) return 0;
    // In this Direct3D interface a device is obtained by querying the render target for the
    // driver's guid, so the back buffer must exist first.
    if (DX_Failed(set->back->QueryInterface(driver->guid, reinterpret_cast<void**>(&device->device))) ||
        !device->device) {
        device->device = nullptr;
        DX_ReportError("Create D3D device failed.");
        return 0;
    }
    return 1;
}

void DX_D3DDeviceRelease(DxD3DDevice* device) { ReleaseAndClear(device->device); }

// Memory, restore and surface holders

int DX_DDSystemGetAvailableTexMem(DxDirectDraw* dd, uint32_t* total, uint32_t* free) {
    *total = 0;
    *free = 0;
    // Success with both figures at 0 means there is no 3D hardware to ask; a return of 0 means the
    // query couldn't be made or failed.
    if (!(dd->device.flags & DXDD_3D_HARDWARE)) return 1;
    if (!dd->dd2) return 0;
    DDSCAPS caps = {DDSCAPS_TEXTURE};
    DWORD t = 0, f = 0;
    if (DX_Failed(dd->dd2->GetAvailableVidMem(&caps, &t, &f))) {
        DX_ReportError("DX_DDSystemGetAvailableTexMem");
        return 0;
    }
    *total = t;
    *free = f;
    return 1;
}

int DX_RestoreSurfaces(DxDirectDraw* dd) {
    for (RegLink* l = dd->surfaces.next; l != &dd->surfaces; l = l->next) {
        // The cast is valid only while the link is the first member of DxSurfaceHolder.
        auto* holder = reinterpret_cast<DxSurfaceHolder*>(l);
        // Holders whose creation failed stay linked with a null surface and are skipped here.
        if (!holder->surface || holder->surface->IsLost() != DDERR_SURFACELOST) continue;
        if (DX_Failed(holder->surface->Restore())) {
            DX_ReportError("");
            // Stops at the first failure, leaving later surfaces lost until another call. Restore
            // brings back the memory but not the pixels, which must be drawn again.
            return 0;
        }
    }
    return 1;
}

int DX_SurfaceHolderCreate(DxSurfaceHolder* holder, const DDSURFACEDESC* desc, DxDirectDraw* dd) {
    // A holder must be released before it is used again. Otherwise its surfaces are dropped, the
    // call fails and the holder stays linked.
    if (holder->in_use) {
        ReleaseAndClear(holder->surface2);
        ReleaseAndClear(holder->surface);
        return 0;
    }
    holder->in_use = 1;
    holder->surface = nullptr;
    holder->surface2 = nullptr;
    // Linked before anything is created, so after a failure the holder is still in the list and
    // the caller must call DX_SurfaceHolderRelease.
    REG_ListAppend(&dd->surfaces, &holder->link);
    if (!dd->dd2) return 0;
    DDSURFACEDESC copy = *desc;
    if (!DX_Failed(dd->dd2->CreateSurface(&copy, &holder->surface, nullptr)) && holder->surface &&
        !DX_Failed(holder->surface->QueryInterface(IID_IDirectDrawSurface2, reinterpret_cast<void**>(&holder->surface2))) &&
        holder->surface2)
        return 1;
    DX_ReportError("");
    ReleaseAndClear(holder->surface2);
    ReleaseAndClear(holder->surface);
    return 0;
}

int DX_SurfaceHolderRelease(DxSurfaceHolder* holder, DxDirectDraw*) {
    // An unused holder isn't in the list, so unlinking it would work on links that were never set.
    // This also makes a repeated release harmless.
    if (!holder->in_use) return 1;
    ReleaseAndClear(holder->surface2);
    ReleaseAndClear(holder->surface);
    REG_ListRemove(&holder->link);
    holder->in_use = 0;
    return 1;
}

HRESULT DX_SurfaceGetDesc(DDSURFACEDESC* out, IDirectDrawSurface* surface) {
    InitSurfaceDesc(out, 0, 0);
    // A null surface is turned into an ordinary error code, so it is reported and returned like a
    // failed call.
    HRESULT r = surface ? surface->GetSurfaceDesc(out) : DDERR_INVALIDOBJECT;
    if (DX_Failed(r)) DX_ReportError("GetSurfaceDesc failed.");
    return r;
}

// Colour converter

uint32_t DX_MaskLeadingZeros(uint32_t mask) { return mask ? static_cast<uint32_t>(__builtin_clz(mask)) : 0; }

// The source masks are read from elements 1 to 4 as red, green, blue and alpha; element 0 isn't
// used. Each mask should be one unbroken run of bits, since only its top bit is used for
// alignment.
int DX_MakeColourConverter(DxColourConverter* conv, const uint32_t source[5], const DDPIXELFORMAT* dest) {
    const uint32_t dst[4] = {dest->dwRBitMask, dest->dwGBitMask, dest->dwBBitMask, dest->dwRGBAlphaBitMask};
    for (int c = 0; c < 4; c++) {
        // A zero mask gives a shift of 0, because counting the leading zeros of 0 is undefined.
        // Its kept mask comes out as 0, so a channel absent on either side contributes nothing.
        const uint32_t ls = DX_MaskLeadingZeros(source[c + 1]);
        const uint32_t ld = DX_MaskLeadingZeros(dst[c]);
        conv->shifts[c][0] = ls;
        conv->shifts[c][1] = ld;
        // Lines the destination mask up with the source's top bit to find the bits that survive.
        // Source red 0x00FF0000 has shift 8 and destination red 0xF800 has 16, so 0xF8000000 moves
        // down to 0x00F80000.
        conv->kept[c] = ((dst[c] << ld) >> ls) & source[c + 1];
    }
    return 1;
}

uint32_t DX_ConvertColour(const DxColourConverter* conv, uint32_t pixel) {
    uint32_t out = 0;
    // Moves each channel to the top of the word and down to its destination place. With the red
    // masks above, 0x00FF0000 becomes 0x00F80000, 0xF8000000, then 0xF800. A wider destination
    // gets zeros in its low bits: 0x1F in five bits becomes 0xF8 in eight.
    for (int c = 0; c < 4; c++) out |= ((pixel & conv->kept[c]) << conv->shifts[c][0]) >> conv->shifts[c][1];
    return out;
}
