// DirectDraw of the stand-in: surfaces are memory; primaries show in windows.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "sysapi/ddraw_internal.h"
#include "sysapi/window_internal.h"

// Keeps DirectDraw objects in ordinary memory and shows primaries in windows. DirectDrawCreate
// picks a device of the current machine and makes a DDrawObject, which makes the surfaces,
// palettes and clippers. Drawing changes a surface's byte vector; Blt, Flip, Unlock and ReleaseDC
// then call Touch and Present, and Present sends a primary's pixels to a window as a 16-bit image.
// Objects count their own references, and a surface holds one on its DDrawObject, so the owner
// outlives it. The display mode, the list of live DDrawObjects and the video memory tallies are
// shared by all objects of the process.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDirectDraw = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 1}};
const IID IID_IDirectDraw2 = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 2}};
const IID IID_IDirectDrawSurface = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 3}};
const IID IID_IDirectDrawSurface2 = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 4}};
const IID IID_IDirectDrawPalette = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 5}};
const IID IID_IDirectDrawClipper = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 6}};

namespace sysapi {
namespace {

// Bounds the sides of surfaces other than primaries. At 32 bits a 4096 square surface costs (16384
// + 64) * 4096 = 67371008 bytes, so the DWORD cost in CreateSurface cannot wrap.
constexpr DWORD kMaxSide = 4096;

// Plain pointers that own nothing: DirectDrawCreate adds an object and its destructor takes it
// out, so a walk over the list meets live objects.
std::vector<DDrawObject*> g_ddraws;
// False until g_mode has been filled; while it is false, CurrentDisplayMode overwrites g_mode with
// the desktop's mode.
bool g_mode_valid = false;
MachineMode g_mode{};
// Set once ObserveWindows is registered, so later DirectDrawCreate calls do not register it again.
bool g_observing = false;
// How many Blt calls without DDBLT_WAIT are still to be answered with DDERR_WASSTILLDRAWING; each
// such answer takes one off.
std::atomic<int> g_blt_busy{0};

MachineMode DesktopMode() {
    // These sizes stand if DesktopSize leaves the variables alone. The depth is reported as 16
    // whatever the desktop uses.
    int w = 1024, h = 768;
    DesktopSize(&w, &h);
    return {static_cast<DWORD>(w), static_cast<DWORD>(h), 16};
}

// Rounds up to whole bytes: 9 pixels of 1 bit give (9 + 7) / 8 = 2. The product is taken in 64
// bits so that it cannot overflow before the division.
LONG RowBytes(DWORD width, DWORD bpp) { return static_cast<LONG>((static_cast<uint64_t>(width) * bpp + 7) / 8); }

void FillDesc(const SurfaceObject& s, DDSURFACEDESC* d) {
    // dwSize belongs to the caller, so it is carried across the clearing of the structure.
    const DWORD size = d->dwSize;
    std::memset(d, 0, sizeof *d);
    d->dwSize = size;
    d->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    d->dwWidth = s.width;
    d->dwHeight = s.height;
    d->lPitch = s.pitch;
    d->ddpfPixelFormat = s.format;
    d->ddsCaps.dwCaps = s.caps;
    if (s.IsZ()) {
        d->dwFlags |= DDSD_ZBUFFERBITDEPTH;
        d->dwZBufferBitDepth = s.z_depth;
    }
    if (s.back) {
        d->dwFlags |= DDSD_BACKBUFFERCOUNT;
        d->dwBackBufferCount = 1;
    }
    if (s.has_src_key) {
        d->dwFlags |= DDSD_CKSRCBLT;
        d->ddckCKSrcBlt = s.src_key;
    }
}

// Right and bottom are exclusive, so {0, 0, 640, 480} fits a 640 by 480 surface. Empty and
// inverted rectangles fail as well, which lets callers rely on a positive width and height.
bool RectInside(const RECT& r, LONG w, LONG h) {
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom;
}

// Shrinks r in place and returns false when nothing is left; r may then be inverted and must not
// be drawn with.
bool Intersect(RECT* r, const RECT& clip) {
    r->left = std::max(r->left, clip.left);
    r->top = std::max(r->top, clip.top);
    r->right = std::min(r->right, clip.right);
    r->bottom = std::min(r->bottom, clip.bottom);
    return r->left < r->right && r->top < r->bottom;
}

// Puts the lowest byte first for 1 to 3 bytes; any other count reads four bytes, through memcpy
// because p need not be aligned.
uint32_t ReadPixel(const uint8_t* p, DWORD bytes) {
    switch (bytes) {
        case 1: return p[0];
        case 2: return static_cast<uint32_t>(p[0] | p[1] << 8);
        case 3: return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// Writes the low byte first and drops what does not fit: 0x1234 with one byte stores 0x34.
void WritePixel(uint8_t* p, DWORD bytes, uint32_t v) {
    for (DWORD i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Sets bpp only when it returns true. A palette index flag decides the depth by itself;
// dwRGBBitCount is looked at only when no such flag is set.
bool ValidFormat(const DDPIXELFORMAT& pf, DWORD* bpp) {
    const DWORD pal = pf.dwFlags & (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 |
                                    DDPF_PALETTEINDEXED8);
    // Two index flags at once match no single case and end in default, so a contradictory format
    // is refused.
    switch (pal) {
        case DDPF_PALETTEINDEXED1: *bpp = 1; return true;
        case DDPF_PALETTEINDEXED2: *bpp = 2; return true;
        case DDPF_PALETTEINDEXED4: *bpp = 4; return true;
        case DDPF_PALETTEINDEXED8: *bpp = 8; return true;
        case 0: break;
        default: return false;
    }
    if (!(pf.dwFlags & DDPF_RGB)) return false;
    const DWORD b = pf.dwRGBBitCount;
    if (b != 8 && b != 16 && b != 24 && b != 32) return false;
    *bpp = b;
    return true;
}

// When the window of an exclusive object is minimized or deactivated, that object's video memory
// surfaces become lost. Just the flag is set; the pixels are overwritten later, by Restore.
// Surfaces in system memory are untouched.
void ObserveWindows(HWND wnd, WindowEvent event) {
    if (event != WindowEvent::Minimize && event != WindowEvent::Deactivate) return;
    for (DDrawObject* dd : g_ddraws) {
        if (!dd->exclusive || dd->window != wnd) continue;
        for (SurfaceObject* s : dd->surfaces)
            if (s->caps & DDSCAPS_VIDEOMEMORY) s->lost = true;
    }
}

// Each id in the list yields the same T pointer, so T has to be an interface that can stand for
// all of them, as IDirectDraw2 does for IDirectDraw and IUnknown. On success the caller owns the
// added reference; on an unknown id out becomes null.
template <typename T, typename Obj>
HRESULT QuerySelf(Obj* self, REFIID riid, void** out, std::initializer_list<const IID*> ids) {
    if (!out) return E_POINTER;
    for (const IID* id : ids) {
        if (riid == *id) {
            *out = static_cast<T*>(self);
            self->AddRef();
            return S_OK;
        }
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

}  // namespace

// Reads the desktop on the first call and keeps the answer. The mode is returned by value, so a
// caller's copy does not follow later mode changes.
MachineMode CurrentDisplayMode() {
    if (!g_mode_valid) {
        g_mode = DesktopMode();
        g_mode_valid = true;
    }
    return g_mode;
}

DDPIXELFORMAT DisplayFormat(DWORD bpp) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_RGB;
    pf.dwRGBBitCount = bpp;
    if (bpp == 8) {
        // An 8-bit mode carries both the RGB and the index flag and leaves the colour masks zero,
        // since its pixels are palette indices.
        pf.dwFlags |= DDPF_PALETTEINDEXED8;
    } else if (CurrentMachine().rgb565) {
        // Six green bits here against five in the other branch; the machine's setting decides, not
        // the bit count.
        pf.dwRBitMask = 0xF800;
        pf.dwGBitMask = 0x07E0;
        pf.dwBBitMask = 0x001F;
    } else {
        pf.dwRBitMask = 0x7C00;
        pf.dwGBitMask = 0x03E0;
        pf.dwBBitMask = 0x001F;
    }
    return pf;
}

// The dynamic_cast gives null for an interface pointer that is not a SurfaceObject, so callers
// check one result for both null and foreign objects.
SurfaceObject* AsSurface(IDirectDrawSurface* s) { return s ? dynamic_cast<SurfaceObject*>(s) : nullptr; }

// The texture interface is a member of its surface; the way back is the surface pointer that
// CreateSurface stores in it.
SurfaceObject* AsSurface(IDirect3DTexture* t) {
    auto* tex = t ? dynamic_cast<SurfaceTexture*>(t) : nullptr;
    return tex ? tex->surface : nullptr;
}

void SetBltBusyForTesting(int count) { g_blt_busy = count; }

// Marks video memory surfaces of all live objects as lost, whether or not an object is exclusive.
void LoseVideoSurfaces() {
    for (DDrawObject* dd : g_ddraws)
        for (SurfaceObject* s : dd->surfaces)
            if (s->caps & DDSCAPS_VIDEOMEMORY) s->lost = true;
}

// ---- palette and clipper ----

HRESULT PaletteObject::QueryInterface(REFIID riid, void** out) {
    return QuerySelf<IDirectDrawPalette>(this, riid, out, {&IID_IUnknown, &IID_IDirectDrawPalette});
}
ULONG PaletteObject::AddRef() { return ++refs; }
ULONG PaletteObject::Release() {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    ULONG r = --refs;
    if (r == 0) delete this;
    return r;
}
HRESULT PaletteObject::GetEntries(DWORD, DWORD base, DWORD n, LPPALETTEENTRY out) {
    // Comparing n with count - base avoids the sum base + n, which could wrap. With 256 entries
    // and base 250, n = 6 passes and 7 fails. The test on base must come first, or the subtraction
    // itself could wrap.
    if (!out || n == 0 || base >= count || n > count - base) return DDERR_INVALIDPARAMS;
    std::memcpy(out, entries + base, n * sizeof(PALETTEENTRY));
    return DD_OK;
}
HRESULT PaletteObject::SetEntries(DWORD, DWORD base, DWORD n, LPPALETTEENTRY in) {
    if (!in || n == 0 || base >= count || n > count - base) return DDERR_INVALIDPARAMS;
    std::memcpy(entries + base, in, n * sizeof(PALETTEENTRY));
    // Records that the colours changed; surfaces using the palette are not presented from here.
    ++version;
    return DD_OK;
}

HRESULT ClipperObject::QueryInterface(REFIID riid, void** out) {
    return QuerySelf<IDirectDrawClipper>(this, riid, out, {&IID_IUnknown, &IID_IDirectDrawClipper});
}
ULONG ClipperObject::AddRef() { return ++refs; }
ULONG ClipperObject::Release() {
    ULONG r = --refs;
    if (r == 0) delete this;
    return r;
}
HRESULT ClipperObject::SetHWnd(DWORD flags, HWND wnd) {
    if (flags != 0) return DDERR_INVALIDPARAMS;
    // Just the handle is stored. Blt and Present ask for the client area each time, so a moved or
    // resized window needs no new call.
    window = wnd;
    return DD_OK;
}

// ---- surfaces ----

SurfaceObject::~SurfaceObject() {
    // What was built from this surface goes first, while its memory and members still exist.
    if (dc) DestroySurfaceDC(static_cast<HDC>(dc));
    ForgetTexture(this);
    FreeTextureCache(this);
    if (palette) palette->Release();
    if (clipper) clipper->Release();
    // The front holds the reference that creation gave the back buffer, so a back buffer nobody
    // else holds is destroyed here.
    if (back) back->Release();
    if (zbuffer) zbuffer->Release();
    if (owner) {
        // Gives back exactly what make charged for this surface; the amount is zero for system
        // memory.
        owner->VideoUsed() -= video_bytes;
        auto& list = owner->surfaces;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Has to come last: it may delete the owner, whose tally and surface list are used just
        // above.
        owner->Release();
    }
}

HRESULT SurfaceObject::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDirectDrawSurface || riid == IID_IDirectDrawSurface2) {
        *out = static_cast<IDirectDrawSurface2*>(this);
        AddRef();
        return S_OK;
    }
    if (riid == IID_IDirect3DTexture) {
        *out = static_cast<IDirect3DTexture*>(&texture);
        // The texture is part of the surface, so a reference on it is counted on the surface.
        AddRef();
        return S_OK;
    }
    // Other ids may name a 3D driver: asking a surface for a device id creates a Direct3D device
    // on that surface. A driver's own guid matches it alone, while the general HAL and RGB ids
    // take the first driver of their kind in list order.
    const auto& drivers = owner->device.drivers;
    for (const MachineDriver& drv : drivers) {
        // A driver counts as hardware when its hal description has a colour model.
        bool hal = drv.hal.dcmColorModel != 0;
        if (riid == drv.guid || (riid == IID_IDirect3DHALDevice && hal) || (riid == IID_IDirect3DRGBDevice && !hal))
            return CreateDevice(this, drv, out);
    }
    return E_NOINTERFACE;
}

ULONG SurfaceObject::AddRef() { return ++refs; }
ULONG SurfaceObject::Release() {
    ULONG r = --refs;
    if (r == 0) delete this;
    return r;
}

HRESULT SurfaceObject::AddAttachedSurface(LPDIRECTDRAWSURFACE surface) {
    SurfaceObject* z = AsSurface(surface);
    if (!z || z == this) return DDERR_INVALIDOBJECT;
    // A Z surface may be attached to a surface that is not one itself, of equal size, and one at a
    // time.
    if (!z->IsZ() || IsZ()) return DDERR_CANNOTATTACHSURFACE;
    if (z->width != width || z->height != height) return DDERR_CANNOTATTACHSURFACE;
    if (zbuffer) return DDERR_SURFACEALREADYATTACHED;
    // This reference keeps the Z surface alive until the destructor releases it.
    z->AddRef();
    zbuffer = z;
    return DD_OK;
}

// Returns at once for surfaces that are not primaries, so the drawing methods can call it after
// any change. An exclusive object shows the whole surface in its own window; otherwise the
// clipper's window shows the part of the primary under its client area. Without a window nothing
// is shown.
void SurfaceObject::Present() {
    if (!IsPrimary() || !owner) return;
    const bool full = owner->exclusive && owner->window;
    HWND wnd = full ? owner->window : (clipper ? clipper->window : nullptr);
    if (!wnd) return;
    RECT area{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // Screen coordinates double as primary coordinates: a client area at (100, 50) shows the
    // surface from pixel (100, 50).
    if (!full && !ClientRectOnScreen(wnd, &area)) return;
    const LONG w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return;
    // Starts as zeros, so parts of the window that lie off the surface come out black.
    std::vector<uint16_t> image(static_cast<size_t>(w) * h, 0);
    const bool paletted = bits_per_pixel == 8;
    // the part of the area that lies on the surface
    const LONG x0 = std::max<LONG>(area.left, 0), x1 = std::min<LONG>(area.right, static_cast<LONG>(width));
    const LONG y0 = std::max<LONG>(area.top, 0), y1 = std::min<LONG>(area.bottom, static_cast<LONG>(height));
    for (LONG sy = y0; sy < y1; ++sy) {
        // With area.left = -20 and w = 200, x0 is 0 and the output starts at column 20, keeping
        // the picture in its place on the screen.
        uint16_t* out = &image[static_cast<size_t>(sy - area.top) * w + (x0 - area.left)];
        const uint8_t* in = Row(sy);
        if (!paletted) {
            // A window wholly beside the surface gives x1 <= x0, and a negative width would turn
            // into a huge byte count.
            if (x1 > x0) std::memcpy(out, in + x0 * 2, static_cast<size_t>(x1 - x0) * 2);
            continue;
        }
        for (LONG sx = x0; sx < x1; ++sx) {
            // Without a palette each index becomes black. The channels are cut to 5, 6 and 5 bits:
            // (255, 128, 0) packs to 0xF800 | 0x0400 = 0xFC00.
            const PALETTEENTRY e = palette ? palette->entries[in[sx]] : PALETTEENTRY{0, 0, 0, 0};
            *out++ = static_cast<uint16_t>((e.peRed >> 3) << 11 | (e.peGreen >> 2) << 5 | e.peBlue >> 3);
        }
    }
    // The last argument tells the layout of the 16-bit pixels: palette colours were just packed as
    // 565, other pixels are in the layout Rgb565() reports.
    PresentPixels(wnd, image.data(), w, h, w * 2, paletted || Rgb565());
}

// Checks the surfaces, works out the visible part of the destination, then fills or copies. d
// stays the full destination, which scaling is measured from, while clip is the part that gets
// written.
HRESULT SurfaceObject::Blt(LPRECT dest_rect, LPDIRECTDRAWSURFACE src, LPRECT src_rect, DWORD flags, LPDDBLTFX fx) {
    if (lost) return DDERR_SURFACELOST;
    SurfaceObject* s = nullptr;
    if (src) {
        s = AsSurface(src);
        if (!s) return DDERR_INVALIDOBJECT;
        if (s->lost) return DDERR_SURFACELOST;
    }
    // Pixels under 8 bits share bytes, and the byte count per pixel used below would be zero.
    if (bits_per_pixel < 8) return DDERR_UNSUPPORTED;
    // Answered before any pixel is written, so the caller can simply repeat the call.
    if (!(flags & DDBLT_WAIT) && g_blt_busy > 0) {
        --g_blt_busy;
        return DDERR_WASSTILLDRAWING;
    }
    RECT d = dest_rect ? *dest_rect : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // Also keeps dw and dh above zero for the divisions in the scaled copy.
    if (d.left >= d.right || d.top >= d.bottom) return DDERR_INVALIDRECT;
    RECT clip = d;
    const RECT bounds{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // A primary whose clipper has a window may be given a destination that sticks out; other
    // destinations must lie wholly on the surface.
    if (IsPrimary() && clipper && clipper->window) {
        RECT client;
        if (!ClientRectOnScreen(clipper->window, &client)) return DDERR_INVALIDPARAMS;
        // A destination that is entirely hidden counts as done, with nothing drawn or presented.
        if (!Intersect(&clip, client) || !Intersect(&clip, bounds)) return DD_OK;
    } else if (!RectInside(d, bounds.right, bounds.bottom)) {
        return DDERR_INVALIDRECT;
    }
    const DWORD bytes = bits_per_pixel / 8;
    // A fill flag wins over a source surface. Colour and depth fills both read dwFillColor, which
    // shares its storage with the fill depth in DDBLTFX.
    if (flags & (DDBLT_COLORFILL | DDBLT_DEPTHFILL)) {
        if (!fx) return DDERR_INVALIDPARAMS;
        if ((flags & DDBLT_DEPTHFILL) && !IsZ()) return DDERR_INVALIDPARAMS;
        for (LONG y = clip.top; y < clip.bottom; ++y) {
            uint8_t* p = Row(y) + clip.left * bytes;
            if (bytes == 2) {
                uint16_t v = static_cast<uint16_t>(fx->dwFillColor);
                std::fill_n(reinterpret_cast<uint16_t*>(p), clip.right - clip.left, v);
            } else {
                for (LONG x = clip.left; x < clip.right; ++x, p += bytes) WritePixel(p, bytes, fx->dwFillColor);
            }
        }
    } else if (s) {
        RECT sr = src_rect ? *src_rect : RECT{0, 0, static_cast<LONG>(s->width), static_cast<LONG>(s->height)};
        // The source is not clipped; it must lie within its surface.
        if (!RectInside(sr, s->width, s->height)) return DDERR_INVALIDRECT;
        // The bit counts are compared but not the masks: values are copied raw, with no colour
        // conversion.
        if (s->bits_per_pixel != bits_per_pixel) return DDERR_INVALIDPIXELFORMAT;
        bool keyed = false;
        DDCOLORKEY key{};
        // The key passed in fx takes precedence over the one stored on the source surface.
        if (flags & DDBLT_KEYSRCOVERRIDE) {
            if (!fx) return DDERR_INVALIDPARAMS;
            keyed = true;
            key = fx->ddckSrcColorkey;
        } else if (flags & DDBLT_KEYSRC) {
            if (!s->has_src_key) return DDERR_COLORKEYNOTSET;
            keyed = true;
            key = s->src_key;
        }
        // Overlapping copies within one surface read from a snapshot.
        std::vector<uint8_t> snapshot;
        const uint8_t* sbase = s->memory.data();
        if (s == this) {
            snapshot = memory;
            sbase = snapshot.data();
        }
        const LONG dw = d.right - d.left, dh = d.bottom - d.top;
        const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
        const bool plain = !keyed && dw == sw && dh == sh;
        for (LONG y = clip.top; y < clip.bottom; ++y) {
            // Nearest-row scaling: with 100 source rows on 200 destination rows, offset 51 reads
            // row 51 * 100 / 200 = 25. Measuring from d.top rather than clip.top keeps the picture
            // still when part of it is clipped. The offset is below dh, so the row stays inside
            // the source.
            const LONG sy = sr.top + static_cast<LONG>(static_cast<int64_t>(y - d.top) * sh / dh);
            const uint8_t* srow = sbase + static_cast<size_t>(sy) * s->pitch;
            uint8_t* drow = Row(y);
            if (plain) {
                // Columns clipped off on the left are skipped in the source too: with d.left = -10
                // and clip.left = 0 the copy starts 10 pixels in.
                std::memcpy(drow + clip.left * bytes, srow + (sr.left + clip.left - d.left) * bytes,
                            static_cast<size_t>(clip.right - clip.left) * bytes);
                continue;
            }
            for (LONG x = clip.left; x < clip.right; ++x) {
                const LONG sx = sr.left + static_cast<LONG>(static_cast<int64_t>(x - d.left) * sw / dw);
                uint32_t v = ReadPixel(srow + sx * bytes, bytes);
                // The key is a range with both ends included, tested on the raw pixel value; equal
                // ends key out a single colour.
                if (keyed && v >= key.dwColorSpaceLowValue && v <= key.dwColorSpaceHighValue) continue;
                WritePixel(drow + x * bytes, bytes, v);
            }
        }
    } else {
        return DDERR_INVALIDPARAMS;
    }
    Touch();
    Present();
    return DD_OK;
}

// Copies without scaling: the destination takes the size of the source rectangle. Once its own
// checks pass, Blt does the work, including the lost and busy answers.
HRESULT SurfaceObject::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE src, LPRECT src_rect, DWORD trans) {
    SurfaceObject* s = AsSurface(src);
    if (!s) return DDERR_INVALIDOBJECT;
    RECT sr = src_rect ? *src_rect : RECT{0, 0, static_cast<LONG>(s->width), static_cast<LONG>(s->height)};
    if (!RectInside(sr, s->width, s->height)) return DDERR_INVALIDRECT;
    RECT d{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + sr.right - sr.left,
           static_cast<LONG>(y) + sr.bottom - sr.top};
    // A negative position arrives as a huge DWORD, for example 4294967295 for -1, and fails the
    // bound.
    if (x > kMaxSide || y > kMaxSide || !RectInside(d, width, height)) return DDERR_INVALIDRECT;
    DWORD flags = (trans & DDBLTFAST_WAIT) ? DDBLT_WAIT : 0;
    if (trans & DDBLTFAST_SRCCOLORKEY) {
        if (!s->has_src_key) return DDERR_COLORKEYNOTSET;
        flags |= DDBLT_KEYSRC;
    }
    // The destination is never clipped on this path, so a primary with a clipper is refused.
    if (IsPrimary() && clipper) return DDERR_BLTFASTCANTCLIP;
    return Blt(&d, src, &sr, flags, nullptr);
}

HRESULT SurfaceObject::Flip(LPDIRECTDRAWSURFACE target, DWORD) {
    if (!back) return DDERR_NOTFLIPPABLE;
    // The target may be null or the one back buffer of the chain.
    if (target && AsSurface(target) != back) return DDERR_INVALIDPARAMS;
    if (lost || back->lost) return DDERR_SURFACELOST;
    // Swaps the vectors instead of copying pixels. Both surfaces were made with the same pitch and
    // height, so the bytes fit either one. The objects keep their roles: the caller's back buffer
    // pointer stays valid and now holds the former front picture.
    memory.swap(back->memory);
    Touch();
    back->Touch();
    Present();
    return DD_OK;
}

HRESULT SurfaceObject::GetAttachedSurface(LPDDSCAPS c, LPDIRECTDRAWSURFACE* out) {
    if (!c || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    SurfaceObject* found = nullptr;
    // The flip and back buffer bits are tested first, so they win if the Z bit is set as well.
    if (c->dwCaps & (DDSCAPS_BACKBUFFER | DDSCAPS_FLIP)) found = back;
    else if (c->dwCaps & DDSCAPS_ZBUFFER) found = zbuffer;
    if (!found) return DDERR_NOTFOUND;
    // The caller gets a reference of its own and must release it.
    found->AddRef();
    *out = found;
    return DD_OK;
}

HRESULT SurfaceObject::GetDC(HDC* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (lost) return DDERR_SURFACELOST;
    // One DC at a time: dc keeps the handle until ReleaseDC or the destructor destroys it.
    if (dc) return DDERR_DCALREADYCREATED;
    if (IsZ() || (bits_per_pixel != 16 && bits_per_pixel != 8)) return DDERR_CANTCREATEDC;
    HDC h = CreateSurfaceDC(this);
    if (!h) return DDERR_CANTCREATEDC;
    dc = h;
    *out = h;
    return DD_OK;
}

HRESULT SurfaceObject::ReleaseDC(HDC h) {
    // The handle must be the one GetDC gave out; a null is refused even when no DC is open, where
    // it would equal dc.
    if (!h || h != dc) return DDERR_INVALIDPARAMS;
    DestroySurfaceDC(h);
    dc = nullptr;
    // Drawing done through the DC is marked and shown here, not while it happens.
    Touch();
    Present();
    return DD_OK;
}

HRESULT SurfaceObject::GetPalette(LPDIRECTDRAWPALETTE* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!palette) return DDERR_NOPALETTEATTACHED;
    palette->AddRef();
    *out = palette;
    return DD_OK;
}

HRESULT SurfaceObject::GetSurfaceDesc(LPDDSURFACEDESC desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    FillDesc(*this, desc);
    return DD_OK;
}

HRESULT SurfaceObject::IsLost() { return lost ? DDERR_SURFACELOST : DD_OK; }

HRESULT SurfaceObject::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) {
    if (!desc) return DDERR_INVALIDPARAMS;
    if (lost) return DDERR_SURFACELOST;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (!RectInside(r, width, height)) return DDERR_INVALIDRECT;
    FillDesc(*this, desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // Points at the rectangle's top left pixel: a left of 10 at 16 bits adds 20 bytes. The caller
    // steps down by lPitch, which may be larger than the row.
    desc->lpSurface = Row(r.top) + static_cast<size_t>(r.left) * bits_per_pixel / 8;
    // Locks are counted, not exclusive; each needs its own Unlock.
    ++locks;
    return DD_OK;
}

// The pointer is ignored, so overlapping locks may be closed in any order. Pixels written under a
// lock on a primary reach the window from here, even if other locks are still open.
HRESULT SurfaceObject::Unlock(LPVOID) {
    if (locks == 0) return DDERR_NOTLOCKED;
    --locks;
    Touch();
    Present();
    return DD_OK;
}

// Memory that was lost comes back undefined: a pattern, so that what is not drawn again shows.
static void FillLostPattern(SurfaceObject* s) {
    // In memory the bytes run 0x1F, 0xF8, which a 16-bit pixel reads as 0xF81F: full red and blue
    // without green in 565, a bright magenta.
    for (size_t i = 0; i < s->memory.size(); ++i) s->memory[i] = (i & 1) ? 0xF8 : 0x1F;
    s->Touch();
}

HRESULT SurfaceObject::Restore() {
    // Restoring the front of a flip chain restores the surfaces it made with it.
    for (SurfaceObject* s = this; s; s = s->back) {
        // Surfaces that were not lost keep their pixels. An attached Z surface is not reached
        // through back and needs its own Restore.
        if (!s->lost) continue;
        s->lost = false;
        FillLostPattern(s);
    }
    return DD_OK;
}

HRESULT SurfaceObject::SetClipper(LPDIRECTDRAWCLIPPER c) {
    ClipperObject* obj = nullptr;
    if (c) {
        obj = dynamic_cast<ClipperObject*>(c);
        if (!obj) return DDERR_INVALIDOBJECT;
        // The new clipper gains its reference before the old one loses its own, so setting the
        // same clipper again cannot destroy it. A null argument just detaches the old one.
        obj->AddRef();
    }
    if (clipper) clipper->Release();
    clipper = obj;
    return DD_OK;
}

HRESULT SurfaceObject::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
    if (flags & DDCKEY_SRCBLT) {
        // A null key switches source keying off; the old value stays in src_key but is not used.
        has_src_key = key != nullptr;
        if (key) src_key = *key;
        Touch();
        return DD_OK;
    }
    if (flags & DDCKEY_DESTBLT) return DD_OK;  // destination keys are not drawn with
    return DDERR_INVALIDPARAMS;
}

HRESULT SurfaceObject::SetPalette(LPDIRECTDRAWPALETTE p) {
    PaletteObject* obj = nullptr;
    if (p) {
        obj = dynamic_cast<PaletteObject*>(p);
        if (!obj) return DDERR_INVALIDOBJECT;
        // A palette fits only formats whose pixels are indices; SetPalette(nullptr) skips this
        // test and always detaches.
        if (!(format.dwFlags & (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 |
                                DDPF_PALETTEINDEXED8)))
            return DDERR_NOTPALETTIZED;
        obj->AddRef();
    }
    if (palette) palette->Release();
    palette = obj;
    Touch();
    return DD_OK;
}

HRESULT SurfaceObject::PageLock(DWORD) {
    // A flag, not a count: one PageUnlock undoes any number of PageLock calls.
    page_locked = true;
    return DD_OK;
}

HRESULT SurfaceObject::PageUnlock(DWORD) {
    if (!page_locked) return DDERR_NOTPAGELOCKED;
    page_locked = false;
    return DD_OK;
}

// ---- the DirectDraw object ----

DWORD& DDrawObject::VideoUsed() {
    // never destroyed: surfaces released during exit still give their memory back
    static auto* used = new std::vector<std::pair<GUID, DWORD>>;
    // Tallies are kept by device guid, so several DDrawObjects on one device share its video
    // memory. Use the returned reference at once: adding an entry for another guid can move the
    // vector's storage and leave it dangling.
    for (auto& u : *used)
        if (u.first == device.guid) return u.second;
    used->push_back({device.guid, 0});
    return used->back().second;
}

// Surfaces hold references on this object, so none are left by the time it is destroyed. The
// desktop mode comes back only if this object had changed it.
DDrawObject::~DDrawObject() {
    if (mode_set) g_mode = DesktopMode();
    g_ddraws.erase(std::remove(g_ddraws.begin(), g_ddraws.end(), this), g_ddraws.end());
}

HRESULT DDrawObject::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IDirect3D) return CreateDirect3D(this, out);
    return QuerySelf<IDirectDraw2>(this, riid, out, {&IID_IUnknown, &IID_IDirectDraw, &IID_IDirectDraw2});
}
ULONG DDrawObject::AddRef() { return ++refs; }
ULONG DDrawObject::Release() {
    ULONG r = --refs;
    if (r == 0) delete this;
    return r;
}

HRESULT DDrawObject::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (flags != 0) return DDERR_INVALIDPARAMS;
    *out = new ClipperObject;
    return DD_OK;
}

HRESULT DDrawObject::CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    DWORD count = 0;
    // Exactly one size flag has to be given; none or several match no case and are refused.
    const DWORD size_flags = flags & (DDPCAPS_1BIT | DDPCAPS_2BIT | DDPCAPS_4BIT | DDPCAPS_8BIT);
    switch (size_flags) {
        case DDPCAPS_1BIT: count = 2; break;
        case DDPCAPS_2BIT: count = 4; break;
        case DDPCAPS_4BIT: count = 16; break;
        case DDPCAPS_8BIT: count = 256; break;
        default: return DDERR_INVALIDPARAMS;
    }
    if (!entries) return DDERR_INVALIDPARAMS;
    auto* p = new PaletteObject;
    p->caps = flags;
    p->count = count;
    // Reads as many entries as the size flag promises, 16 for DDPCAPS_4BIT, so the caller's array
    // must be at least that long.
    std::memcpy(p->entries, entries, count * sizeof(PALETTEENTRY));
    *out = p;
    return DD_OK;
}

// Works in three steps: settle size and format, decide on placement and cost, then make the
// surface. Failures are found before anything is created, so there is nothing to undo.
HRESULT DDrawObject::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out, IUnknown* outer) {
    if (!desc || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Caps count only when DDSD_CAPS is set; otherwise they are zero and the surface goes wherever
    // there is room.
    DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
    if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDCAPS;
    const MachineMode mode = CurrentDisplayMode();
    DWORD w, h, bpp, z_depth = 0;
    DDPIXELFORMAT pf{};
    bool chain = false;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (caps & (DDSCAPS_ZBUFFER | DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY)) return DDERR_INVALIDCAPS;
        // A flip chain needs exclusive mode, the complex flag and exactly one back buffer.
        if (caps & DDSCAPS_FLIP) {
            if (!exclusive) return DDERR_NOEXCLUSIVEMODE;
            if (!(caps & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT)) return DDERR_INVALIDCAPS;
            if (desc->dwBackBufferCount != 1) return DDERR_UNSUPPORTED;
            chain = true;
        }
        // Size and format come from the display mode; whatever the caller put there is ignored.
        w = mode.width;
        h = mode.height;
        pf = DisplayFormat(mode.bpp);
        bpp = mode.bpp;
        caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_VISIBLE | (chain ? DDSCAPS_FRONTBUFFER : 0);
    } else {
        if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT) || desc->dwWidth == 0 ||
            desc->dwHeight == 0)
            return DDERR_INVALIDPARAMS;
        if (desc->dwWidth > kMaxSide || desc->dwHeight > kMaxSide) return DDERR_TOOBIGSIZE;
        if (caps & DDSCAPS_FLIP) return DDERR_INVALIDCAPS;
        w = desc->dwWidth;
        h = desc->dwHeight;
        if (caps & DDSCAPS_ZBUFFER) {
            // The depth comes from the Z bit depth field if flagged, else from a Z pixel format,
            // else it is 16.
            z_depth = 16;
            if (desc->dwFlags & DDSD_ZBUFFERBITDEPTH) z_depth = desc->dwZBufferBitDepth;
            else if ((desc->dwFlags & DDSD_PIXELFORMAT) && (desc->ddpfPixelFormat.dwFlags & DDPF_ZBUFFER))
                z_depth = desc->ddpfPixelFormat.dwZBufferBitDepth;
            // Z samples are whole 16- or 32-bit words, so a copy by depth sees every byte
            if (z_depth != 16 && z_depth != 32) return DDERR_INVALIDPIXELFORMAT;
            bpp = z_depth == 16 ? 16 : 32;
            pf.dwSize = sizeof pf;
            pf.dwFlags = DDPF_ZBUFFER;
            pf.dwZBufferBitDepth = z_depth;
        } else if (desc->dwFlags & DDSD_PIXELFORMAT) {
            pf = desc->ddpfPixelFormat;
            pf.dwSize = sizeof pf;
            if (!ValidFormat(pf, &bpp)) return DDERR_INVALIDPIXELFORMAT;
        } else {
            pf = DisplayFormat(mode.bpp);
            bpp = mode.bpp;
        }
    }
    const LONG row = RowBytes(w, bpp);
    auto place = [&](DWORD want, DWORD* placed, LONG* pitch, DWORD* cost) -> HRESULT {
        // Rounds up to 32 bytes and adds 64: a 100-byte row gets 128 + 64 = 192. The pitch is thus
        // always larger than the row, and code that steps by width instead of pitch goes wrong.
        const LONG video_pitch = ((row + 31) & ~31) + 64;
        const DWORD video_cost = static_cast<DWORD>(video_pitch) * h;
        const DWORD free_bytes = VideoFree();
        bool video = false;
        // A copy that the driver places (allocated on load) lives in video memory or nowhere.
        if (want & (DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD)) {
            if (video_cost > free_bytes) return DDERR_OUTOFVIDEOMEMORY;
            video = true;
        } else if (!(want & DDSCAPS_SYSTEMMEMORY)) {
            // With no placement asked for, video memory is used while it lasts and system memory
            // after that.
            video = video_cost <= free_bytes;
        }
        *placed = video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
        *pitch = video ? video_pitch : ((row + 3) & ~3);
        *cost = video ? video_cost : 0;
        return DD_OK;
    };
    auto make = [&](DWORD surface_caps, LONG pitch, DWORD cost) {
        auto* s = new SurfaceObject;
        s->owner = this;
        // Paired with the Release at the end of the surface's destructor.
        AddRef();
        s->width = w;
        s->height = h;
        s->pitch = pitch;
        s->format = pf;
        s->caps = surface_caps;
        s->bits_per_pixel = bpp;
        s->z_depth = z_depth;
        s->video_bytes = cost;
        // New surfaces start as zero bytes.
        s->memory.assign(static_cast<size_t>(pitch) * h, 0);
        s->texture.surface = s;
        VideoUsed() += cost;
        surfaces.push_back(s);
        return s;
    };
    DWORD placed = 0, cost = 0;
    LONG pitch = 0;
    SurfaceObject* surface = nullptr;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        pitch = row;
        if (chain) {
            // Both surfaces are checked together before either is made: 640 by 480 at 16 bits
            // needs 1280 * 480 * 2 = 1228800 bytes, charged as 614400 each. A primary without a
            // chain is charged nothing.
            const DWORD chain_cost = static_cast<DWORD>(row) * h * 2;
            if (chain_cost > VideoFree())
                return DDERR_OUTOFVIDEOMEMORY;
            cost = chain_cost / 2;
        }
        surface = make(caps, pitch, cost);
        if (chain) {
            // Dropping the primary bit keeps Present from showing the back buffer; its pixels
            // appear after Flip.
            DWORD back_caps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE)) |
                              DDSCAPS_BACKBUFFER;
            surface->back = make(back_caps, pitch, cost);
        }
    } else {
        HRESULT hr = place(caps, &placed, &pitch, &cost);
        if (FAILED(hr)) return hr;
        // The caller's placement bits are replaced by where the surface really went, so its caps
        // hold exactly one of the two.
        surface = make((caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)) | placed, pitch, cost);
    }
    if (desc->dwFlags & DDSD_CKSRCBLT) {
        surface->has_src_key = true;
        surface->src_key = desc->ddckCKSrcBlt;
    }
    *out = surface;
    return DD_OK;
}

HRESULT DDrawObject::EnumDisplayModes(DWORD, LPDDSURFACEDESC filter, LPVOID context, LPDDENUMMODESCALLBACK callback) {
    if (!callback) return DDERR_INVALIDPARAMS;
    for (const MachineMode& m : device.modes) {
        // A filter field counts only if its flag is set, and a pixel format is compared by bit
        // count alone.
        if (filter) {
            if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != m.width) continue;
            if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != m.height) continue;
            if ((filter->dwFlags & DDSD_PIXELFORMAT) && filter->ddpfPixelFormat.dwRGBBitCount != m.bpp) continue;
        }
        // Built afresh for each mode, so changes the callback makes do not carry over.
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
        d.dwWidth = m.width;
        d.dwHeight = m.height;
        d.lPitch = RowBytes(m.width, m.bpp);
        d.ddpfPixelFormat = DisplayFormat(m.bpp);
        if (callback(&d, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
}

HRESULT DDrawObject::GetCaps(LPDDCAPS driver, LPDDCAPS emulation) {
    if (!driver && !emulation) return DDERR_INVALIDPARAMS;
    const DWORD free_bytes = VideoFree();
    if (driver) {
        *driver = device.caps;
        driver->dwSize = sizeof(DDCAPS);
        // The memory figures come from the device and the shared tally and replace those in the
        // recorded caps.
        driver->dwVidMemTotal = device.video_memory;
        driver->dwVidMemFree = free_bytes;
    }
    if (emulation) {
        *emulation = device.hel;
        emulation->dwSize = sizeof(DDCAPS);
    }
    return DD_OK;
}

HRESULT DDrawObject::GetDisplayMode(LPDDSURFACEDESC desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    const MachineMode m = CurrentDisplayMode();
    const DWORD size = desc->dwSize;
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = size;
    desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = m.width;
    desc->dwHeight = m.height;
    desc->lPitch = RowBytes(m.width, m.bpp);
    desc->ddpfPixelFormat = DisplayFormat(m.bpp);
    return DD_OK;
}

HRESULT DDrawObject::RestoreDisplayMode() {
    // Only the object that set the mode takes it back; for others the call succeeds and changes
    // nothing.
    if (mode_set) {
        g_mode = DesktopMode();
        g_mode_valid = true;
        mode_set = false;
    }
    return DD_OK;
}

HRESULT DDrawObject::SetCooperativeLevel(HWND wnd, DWORD flags) {
    const DWORD full = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
    // Going back to normal gives up exclusive mode and undoes a mode set by this object.
    if (flags & DDSCL_NORMAL) {
        if (flags & full) return DDERR_INVALIDPARAMS;
        exclusive = false;
        window = wnd;
        RestoreDisplayMode();
        return DD_OK;
    }
    // Exclusive and full screen must be asked for together.
    if ((flags & full) != full) return DDERR_INVALIDPARAMS;
    if (!FindWindowRecord(wnd)) return DDERR_INVALIDPARAMS;
    // One object at a time may be exclusive; the holder itself may call again, for example to
    // change its window.
    for (DDrawObject* other : g_ddraws)
        if (other != this && other->exclusive) return DDERR_EXCLUSIVEMODEALREADYSET;
    exclusive = true;
    window = wnd;
    return DD_OK;
}

HRESULT DDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bpp) {
    if (!exclusive) return DDERR_NOEXCLUSIVEMODE;
    for (const MachineMode& m : device.modes) {
        if (m.width == width && m.height == height && m.bpp == bpp) {
            // Called for its side effect: it makes g_mode_valid true. Otherwise the next reader
            // would replace the mode set below with the desktop's.
            CurrentDisplayMode();
            g_mode = m;
            mode_set = true;
            return DD_OK;
        }
    }
    return DDERR_INVALIDMODE;
}

// The refresh rate and flags are ignored.
HRESULT DDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD, DWORD) {
    return SetDisplayMode(width, height, bpp);
}

HRESULT DDrawObject::GetAvailableVidMem(LPDDSCAPS caps, LPDWORD total, LPDWORD free) {
    // The caps must be given, but the answer does not depend on them.
    if (!caps) return DDERR_INVALIDPARAMS;
    if (total) *total = device.video_memory;
    if (free) *free = VideoFree();
    return DD_OK;
}

}  // namespace sysapi

using namespace sysapi;

HRESULT WINAPI DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context) {
    if (!callback) return DDERR_INVALIDPARAMS;
    // a copy: the callbacks open DirectDraw objects, which read the machine again
    const std::vector<MachineDevice> devices = CurrentMachine().devices;
    for (const MachineDevice& dev : devices) {
        // The callback receives a pointer it could write through, so it gets a local copy.
        GUID guid = dev.guid;
        char name[64], description[128];
        // Copies the full 64 and 128 bytes, so the arrays in MachineDevice must be at least that
        // long.
        std::memcpy(name, dev.name, sizeof name);
        std::memcpy(description, dev.description, sizeof description);
        // The primary device is announced with a null guid, which DirectDrawCreate accepts as the
        // way to ask for it. A zero answer ends the listing.
        if (!callback(dev.primary ? nullptr : &guid, description, name, context)) break;
    }
    return DD_OK;
}

HRESULT WINAPI DirectDrawCreate(GUID* guid, LPDIRECTDRAW* out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    const Machine& machine = CurrentMachine();
    const MachineDevice* found = nullptr;
    for (const MachineDevice& dev : machine.devices) {
        if (guid ? dev.guid == *guid : dev.primary) {
            found = &dev;
            break;
        }
    }
    // An unknown guid and a machine without a primary device get different errors.
    if (!found) return guid ? DDERR_INVALIDDIRECTDRAWGUID : DDERR_NODIRECTDRAWHW;
    if (!g_observing) {
        AddWindowObserver(ObserveWindows);
        g_observing = true;
    }
    auto* dd = new DDrawObject;
    // The object keeps its own copy of the device, so it does not depend on the machine's list
    // afterwards.
    dd->device = *found;
    g_ddraws.push_back(dd);
    *out = dd;
    return DD_OK;
}
