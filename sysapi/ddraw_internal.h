// Internal to sysapi: the objects behind the DirectDraw interfaces, shared with
// Direct3D (render targets, textures) and GDI (surface device contexts).
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "sysapi/d3d.h"
#include "sysapi/machine.h"

namespace sysapi {

struct DDrawObject;
struct PaletteObject;
struct ClipperObject;
struct SurfaceObject;
struct TextureCache;

// The interface that Direct3D hands out for a surface; it lives inside the surface.
struct SurfaceTexture final : IDirect3DTexture {
    SurfaceObject* surface = nullptr;
    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetHandle(LPDIRECT3DDEVICE device, D3DTEXTUREHANDLE* out) override;
    HRESULT Load(LPDIRECT3DTEXTURE source) override;
};

struct PaletteObject final : IDirectDrawPalette {
    ULONG refs = 1;
    DWORD caps = 0;
    DWORD count = 0;
    PALETTEENTRY entries[256] = {};
    uint32_t version = 1;
    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) override;
    HRESULT SetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) override;
};

struct ClipperObject final : IDirectDrawClipper {
    ULONG refs = 1;
    HWND window = nullptr;
    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetHWnd(DWORD flags, HWND wnd) override;
};

struct SurfaceObject final : IDirectDrawSurface2 {
    ULONG refs = 1;
    DDrawObject* owner = nullptr;  // holds a reference
    DWORD width = 0, height = 0;
    LONG pitch = 0;
    DDPIXELFORMAT format{};
    DWORD caps = 0;
    DWORD bits_per_pixel = 0;  // storage bits (Z surfaces: 16 or 32)
    DWORD z_depth = 0;         // Z surfaces: the depth asked
    DWORD video_bytes = 0;     // charged to the owner's video memory
    std::vector<uint8_t> memory;
    PaletteObject* palette = nullptr;
    ClipperObject* clipper = nullptr;
    SurfaceObject* back = nullptr;     // flip chain: the attached back buffer
    SurfaceObject* zbuffer = nullptr;  // attached Z-buffer
    bool has_src_key = false;
    DDCOLORKEY src_key{};
    bool lost = false;
    bool page_locked = false;
    int locks = 0;
    void* dc = nullptr;       // the GDI context while GetDC is out
    uint32_t version = 1;     // advanced by every write the stand-in sees
    TextureCache* texture_cache = nullptr;
    SurfaceTexture texture;

    uint8_t* Row(DWORD y) { return memory.data() + static_cast<size_t>(y) * pitch; }
    bool IsPrimary() const { return (caps & DDSCAPS_PRIMARYSURFACE) != 0; }
    bool IsZ() const { return (caps & DDSCAPS_ZBUFFER) != 0; }
    bool Rgb565() const { return format.dwGBitMask == 0x07E0; }
    void Touch() { ++version; }
    // Shows a primary surface's pixels in the windows it covers.
    void Present();

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE surface) override;
    HRESULT Blt(LPRECT dest_rect, LPDIRECTDRAWSURFACE src, LPRECT src_rect, DWORD flags, LPDDBLTFX fx) override;
    HRESULT BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE src, LPRECT src_rect, DWORD trans) override;
    HRESULT Flip(LPDIRECTDRAWSURFACE target, DWORD flags) override;
    HRESULT GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* out) override;
    HRESULT GetDC(HDC* out) override;
    HRESULT GetPalette(LPDIRECTDRAWPALETTE* out) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) override;
    HRESULT IsLost() override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT Restore() override;
    HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
    HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) override;
    HRESULT Unlock(LPVOID data) override;
    HRESULT PageLock(DWORD flags) override;
    HRESULT PageUnlock(DWORD flags) override;

    ~SurfaceObject();
};

struct DDrawObject final : IDirectDraw2 {
    ULONG refs = 1;
    MachineDevice device;
    bool exclusive = false;
    HWND window = nullptr;
    bool mode_set = false;  // this object changed the display mode
    DWORD& VideoUsed();  // shared by every DirectDraw object on the same card
    DWORD VideoFree() { return device.video_memory - std::min(device.video_memory, VideoUsed()); }
    std::vector<SurfaceObject*> surfaces;  // every live surface made here (not owned)

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* out, IUnknown* outer) override;
    HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* out, IUnknown* outer) override;
    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* out, IUnknown* outer) override;
    HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC filter, LPVOID context,
                             LPDDENUMMODESCALLBACK callback) override;
    HRESULT GetCaps(LPDDCAPS driver, LPDDCAPS emulation) override;
    HRESULT GetDisplayMode(LPDDSURFACEDESC desc) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT SetCooperativeLevel(HWND wnd, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD flags) override;
    HRESULT GetAvailableVidMem(LPDDSCAPS caps, LPDWORD total, LPDWORD free) override;

    ~DDrawObject();
};

// The display mode in force (the desktop's unless a program set one).
MachineMode CurrentDisplayMode();
// The pixel format of a 16-bit (or 8-bit palettised) display surface.
DDPIXELFORMAT DisplayFormat(DWORD bpp);
// Surfaces behind interfaces handed out by the stand-in; null for foreign ones.
SurfaceObject* AsSurface(IDirectDrawSurface* s);
SurfaceObject* AsSurface(IDirect3DTexture* t);
// Marks every video-memory surface lost (window minimised or deactivated).
void LoseVideoSurfaces();
// The next count Blts and BltFasts without a wait flag find the blitter busy:
// they answer DDERR_WASSTILLDRAWING and leave the surface alone.
void SetBltBusyForTesting(int count);

// Implemented by the Direct3D side.
HRESULT CreateDirect3D(DDrawObject* dd, void** out);
HRESULT CreateDevice(SurfaceObject* target, const MachineDriver& driver, void** out);
void ForgetTexture(SurfaceObject* surface);
void FreeTextureCache(SurfaceObject* surface);

// Implemented by GDI: a device context drawing into a surface.
HDC CreateSurfaceDC(SurfaceObject* surface);
void DestroySurfaceDC(HDC dc);

}  // namespace sysapi
