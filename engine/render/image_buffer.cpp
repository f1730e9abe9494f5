/*
 * Wraps DirectDraw surfaces in buffers that can be locked and copied. A buffer either shares a
 * surface of the device or owns an offscreen one, created from the description of an existing
 * buffer; both kinds hold a reference of their own on the surface. Locks are counted, so the
 * surface itself is locked by the first and unlocked by the last. A copy uses the blitter when the
 * source's device reports that it can blit between the two kinds of memory, and otherwise goes row
 * by row through a temporary block.
 */
#include "engine/render/image_buffer.h"

#include <cstring>

#include "engine/platform/memory.h"
#include "engine/platform/tags.h"
#include "engine/render/dx_errors.h"

namespace {

constexpr MemFlags DX_BUFFER_FLAGS = 0x4200;
constexpr DWORD DX_TEMPLATE_FLAGS = DDSD_PIXELFORMAT | DDSD_ZBUFFERBITDEPTH | DDSD_ALPHABITDEPTH;
constexpr DWORD DX_TEMPLATE_CAPS = DDSCAPS_ZBUFFER | DDSCAPS_PALETTE | DDSCAPS_OFFSCREENPLAIN;

DxDirectDraw* DirectDrawOf(const K3dDevice* device) {
    return device && device->system && device->system->dx ? &device->system->dx->directdraw : nullptr;
}

// Gives 0 for a depth not listed, which DX_ImageBufferCopy treats as nothing to copy.
uint32_t BytesPerPixel(DWORD depth) {
    switch (depth) {
        case 8: return 1;
        case 15:
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

bool InVideo(const DDSURFACEDESC& d) { return (d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0; }

// The copy by Blt; false when it failed (reported).
bool CopyByBlt(DxImageBuffer* dst, const DxImageBuffer* src, const DDSURFACEDESC& sd) {
    RECT from{0, 0, static_cast<LONG>(sd.dwWidth), static_cast<LONG>(sd.dwHeight)};
    RECT to = from;
    // A windowed front buffer is the whole screen: the copy lands in the window's client area.
    const DxDeviceContext* ctx = dst->device ? dst->device->context : nullptr;
    if (dst->device_surface && dst->kind == DX_IMAGE_FRONT && ctx && !ctx->mode.full_screen && ctx->window) {
        // Screen coordinates are needed here: a client area at (100, 50) and a 640 x 480 source
        // give the rectangle 100, 50, 740, 530.
        POINT origin{0, 0};
        ClientToScreen(ctx->window, &origin);
        to = {origin.x, origin.y, origin.x + from.right, origin.y + from.bottom};
    }
    HRESULT r;
    // An asynchronous blit is refused while the blitter is busy, so it is tried again until it is
    // accepted or fails for another reason.
    do {
        r = dst->surface->Blt(&to, src->surface, &from, DDBLT_ASYNC, nullptr);
    } while (r == DDERR_WASSTILLDRAWING);
    if (DX_Failed(r)) {
        DX_ReportError("DX_ImageBufferCopy blt failed.");
        return false;
    }
    return true;
}

}  // namespace

int DX_ImageBufferFromDevice(DxImageBuffer** out, K3dDevice* device, uint32_t kind) {
    *out = nullptr;
    const DxDeviceContext* ctx = device ? device->context : nullptr;
    if (!ctx) return 0;
    const DxSurfaceSet& s = ctx->surfaces;
    IDirectDrawSurface* surface = kind == DX_IMAGE_FRONT ? s.front : kind == DX_IMAGE_Z ? s.z : s.back;
    const DDSURFACEDESC& from = kind == DX_IMAGE_FRONT ? s.front_desc : kind == DX_IMAGE_Z ? s.z_desc : s.back_desc;
    if (!surface || kind > DX_IMAGE_BACK) return 0;
    // Neither lock_count nor holder is set below, so the buffer depends on the allocation coming
    // back zeroed.
    auto* b = static_cast<DxImageBuffer*>(MEM_Alloc(sizeof(DxImageBuffer), DX_BUFFER_FLAGS));
    if (!b) return 0;
    b->device_surface = 1;
    b->device = device;
    b->kind = kind;
    b->surface = surface;
    surface->AddRef();
    b->desc = from;
    // Reduces the description to what a new offscreen surface can be created from. Bits such as
    // primary surface and video memory drop out, so a front buffer's caps become offscreen plain,
    // plus palette if it had that; a Z buffer keeps its Z bit.
    b->desc.dwFlags = (b->desc.dwFlags & DX_TEMPLATE_FLAGS) | DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    DWORD caps = b->desc.ddsCaps.dwCaps;
    if (kind != DX_IMAGE_Z) caps |= DDSCAPS_OFFSCREENPLAIN;
    b->desc.ddsCaps.dwCaps = caps & DX_TEMPLATE_CAPS;
    *out = b;
    return 1;
}

int DX_ImageBufferCreateOffscreen(DxImageBuffer** out, const DxImageBuffer* templ, const TagWord* tags) {
    *out = nullptr;
    DxDirectDraw* dd = templ ? DirectDrawOf(templ->device) : nullptr;
    if (!dd) return 0;
    auto* b = static_cast<DxImageBuffer*>(MEM_Alloc(sizeof(DxImageBuffer), DX_BUFFER_FLAGS));
    if (!b) return 0;
    b->device = templ->device;
    b->kind = templ->kind;
    b->desc = templ->desc;
    b->desc.lpSurface = nullptr;
    TagIterator it;
    TAG_Start(&it, tags);
    // Each placement tag clears the other's bit, so the last one given wins. With neither, the
    // template's placement stays, which for a device buffer is unspecified.
    while (TAG_Next(&it)) {
        DWORD& caps = b->desc.ddsCaps.dwCaps;
        if (TAG_Current(&it) == IBTAG_SYSTEM_MEMORY) caps = (caps | DDSCAPS_SYSTEMMEMORY) & ~DDSCAPS_VIDEOMEMORY;
        else if (TAG_Current(&it) == IBTAG_VIDEO_MEMORY) caps = (caps | DDSCAPS_VIDEOMEMORY) & ~DDSCAPS_SYSTEMMEMORY;
        else TAG_SkipData(&it);
    }
    if (!DX_SurfaceHolderCreate(&b->holder, &b->desc, dd)) {
        DX_ImageBufferDestroy(&b);
        return 0;
    }
    b->surface = b->holder.surface;
    // A second reference beside the holder's, so that DX_ImageBufferDestroy can release b->surface
    // in the same way for both kinds of buffer.
    b->surface->AddRef();
    *out = b;
    return 1;
}

// A null or already destroyed buffer counts as success. The device must outlive an offscreen
// buffer, because the DirectDraw object its holder is released on is reached through it.
int DX_ImageBufferDestroy(DxImageBuffer** buffer) {
    if (!buffer || !*buffer) return 1;
    DxImageBuffer* b = *buffer;
    if (b->surface) b->surface->Release();
    if (!b->device_surface) DX_SurfaceHolderRelease(&b->holder, DirectDrawOf(b->device));
    MEM_Free(b);
    *buffer = nullptr;
    return 1;
}

// Works on offscreen buffers alone; a device surface returns 0, as its holder is never filled.
int DX_ImageBufferPageLock(DxImageBuffer* b) {
    if (!b || b->device_surface || !b->holder.surface2) return 0;
    if (DX_Failed(b->holder.surface2->PageLock(0))) {
        DX_ReportError("DX_ImageBufferPageLock");
        return 0;
    }
    return 1;
}

int DX_ImageBufferPageUnlock(DxImageBuffer* b) {
    if (!b || b->device_surface || !b->holder.surface2) return 0;
    if (DX_Failed(b->holder.surface2->PageUnlock(0))) {
        DX_ReportError("DX_ImageBufferPageUnlock");
        return 0;
    }
    return 1;
}

int DX_ImageBufferLock(DxImageBuffer* b, DxImageLock* out) {
    if (!b || !b->surface) return 0;
    // Nested locks reuse the pointer and pitch of the first. Just these two fields are taken over,
    // so the description still serves as a template, and they hold until the last unlock.
    if (b->lock_count == 0) {
        DDSURFACEDESC d;
        std::memset(&d, 0, sizeof d);
        d.dwSize = sizeof d;
        if (DX_Failed(b->surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) {
            DX_ReportError("DX_ImageBufferLock failed.");
            return 0;
        }
        b->desc.lpSurface = d.lpSurface;
        b->desc.lPitch = d.lPitch;
    }
    b->lock_count++;
    if (out) *out = {b->surface, b->desc};
    return 1;
}

int DX_ImageBufferUnlock(DxImageBuffer* b) {
    if (!b || !b->surface) return 0;
    if (b->lock_count <= 0) {
        DX_DebugPrintf("DX_ImageBufferUnlock without a lock.\n");
        return 0;
    }
    // After two locks the first unlock stops here with the count at 1, and the memory stays valid
    // for the other user.
    if (--b->lock_count > 0) return 1;
    if (DX_Failed(b->surface->Unlock(b->desc.lpSurface))) {
        DX_ReportError("DX_ImageBufferUnlock failed.");
        return 0;
    }
    b->desc.lpSurface = nullptr;
    return 1;
}

int DX_ImageBufferCopy(DxImageBuffer* dst, const DxImageBuffer* src) {
    if (!dst || !src || !dst->surface || !src->surface || !src->device || !src->device->context) return 0;
    const uint32_t caps = src->device->context->info.flags;
    DDSURFACEDESC sd, dd;
    // The surfaces are asked afresh because a device buffer's stored caps have lost the video
    // memory bit that picks the blit.
    if (DX_Failed(DX_SurfaceGetDesc(&sd, src->surface)) || DX_Failed(DX_SurfaceGetDesc(&dd, dst->surface))) return 0;
    const bool sv = InVideo(sd), dv = InVideo(dd);
    const uint32_t blit = sv ? (dv ? K3DI_VV : K3DI_VS) : (dv ? K3DI_SV : K3DI_SS);
    if (caps & blit) return CopyByBlt(dst, src, sd) ? 1 : 0;

    // By the processor, through a temporary buffer, over the area both surfaces have.
    auto* source = const_cast<DxImageBuffer*>(src);
    DxImageLock d{}, s{};
    // Locked briefly to learn the destination's format and size; the later passes lock one surface
    // at a time, which is why a temporary block is needed.
    if (!DX_ImageBufferLock(dst, &d)) return 0;
    DX_ImageBufferUnlock(dst);
    const uint32_t bpp = BytesPerPixel(d.desc.ddpfPixelFormat.dwRGBBitCount);
    const uint32_t width = d.desc.dwWidth < sd.dwWidth ? d.desc.dwWidth : sd.dwWidth;
    const uint32_t height = d.desc.dwHeight < sd.dwHeight ? d.desc.dwHeight : sd.dwHeight;
    // The destination's depth sizes the rows of both surfaces and bytes are copied unconverted, so
    // the formats must match. A 640 x 480 destination at 16 bits and a 320 x 240 source give rows
    // of 640 bytes and a block of 153600.
    const size_t row = size_t{bpp} * width;
    if (!row || !height) return 1;
    auto* temp = static_cast<uint8_t*>(MEM_Alloc(row * height, 0));
    if (!temp) {
        DX_DebugPrintf("DX_ImageBufferCopy could not get its temporary buffer.\n");
        return 0;
    }
    int ok = 0;
    if (DX_ImageBufferLock(source, &s)) {
        // The block is packed while a surface's pitch can exceed the row, so each row is copied
        // separately.
        for (uint32_t y = 0; y < height; y++)
            std::memcpy(temp + row * y, static_cast<const uint8_t*>(s.desc.lpSurface) + size_t(s.desc.lPitch) * y, row);
        DX_ImageBufferUnlock(source);
        if (DX_ImageBufferLock(dst, &d)) {
            for (uint32_t y = 0; y < height; y++)
                std::memcpy(static_cast<uint8_t*>(d.desc.lpSurface) + size_t(d.desc.lPitch) * y, temp + row * y, row);
            DX_ImageBufferUnlock(dst);
            ok = 1;
        }
    }
    MEM_Free(temp);
    return ok;
}
