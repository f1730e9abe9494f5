// The stand-in's DirectDraw: surfaces, blits, palettes, memory, modes and the machine description.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sysapi/ddraw.h"
#include "sysapi/ddraw_internal.h"
#include "sysapi/gdi.h"
#include "sysapi/machine.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/test_env.h"
#include "sysapi/win_window.h"
#include "sysapi/window_internal.h"

namespace {

// Fixture each DirectDraw test builds on its stack: one object reached through two interface
// pointers, set to the normal cooperative level, plus makers for the surfaces the tests need. The
// makers check the result code themselves and hand back a raw pointer that the test must release.
// Tests release their surfaces before the fixture goes out of scope, so the object is still alive
// when they do. A test that goes full screen sets its own level afterwards.
struct DD {
    IDirectDraw* dd1 = nullptr;
    IDirectDraw2* dd = nullptr;
    DD() {
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd1, nullptr), DD_OK);
        EXPECT_EQ(dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd)), S_OK);
        // DirectDraw refuses to create surfaces until a cooperative level is set, so this has to
        // come before any maker is called. The normal level needs no window.
        EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    ~DD() {
        // QueryInterface added a reference of its own, so both pointers are released, each once.
        dd->Release();
        dd1->Release();
    }
    // Asks for a surface and checks the answer against want, so the same helper serves requests
    // that should succeed and requests that should fail. With no pixel format given the flag stays
    // off and the surface takes a default one, which the first test below finds to be 16 bits with
    // 5 bits per colour.
    IDirectDrawSurface* Make(DWORD w, DWORD h, DWORD caps, const DDPIXELFORMAT* pf = nullptr, HRESULT want = DD_OK) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (pf ? DDSD_PIXELFORMAT : 0);
        d.dwWidth = w;
        d.dwHeight = h;
        d.ddsCaps.dwCaps = caps;
        if (pf) d.ddpfPixelFormat = *pf;
        // Starts as null so that a refused request does not hand the caller an uninitialised
        // pointer.
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), want);
        return s;
    }
    // Makes a Z buffer with 16 bits per value. The caps argument only says where it lives, as the
    // Z buffer bit is added here. At 16 bits a depth value can be read back with Pixel like a
    // colour.
    IDirectDrawSurface* MakeZ(DWORD w, DWORD h, DWORD caps) {
        DDSURFACEDESC zd{};
        zd.dwSize = sizeof zd;
        zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
        zd.dwWidth = w;
        zd.dwHeight = h;
        zd.dwZBufferBitDepth = 16;
        zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | caps;
        IDirectDrawSurface* z = nullptr;
        EXPECT_EQ(dd->CreateSurface(&zd, &z, nullptr), DD_OK);
        return z;
    }
    // Makes a front surface with one back buffer. No size is given, because a primary surface
    // takes that of the current display mode. The tests that call this enter the exclusive level
    // and set a mode first. The back buffer is fetched from the front with GetAttachedSurface.
    IDirectDrawSurface* MakeChain() {
        DDSURFACEDESC fd{};
        fd.dwSize = sizeof fd;
        fd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        fd.dwBackBufferCount = 1;
        fd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        IDirectDrawSurface* front = nullptr;
        EXPECT_EQ(dd->CreateSurface(&fd, &front, nullptr), DD_OK);
        return front;
    }
    // Returns the free bytes that could hold textures. The memory tests call it before and after
    // making a surface and compare the two answers, so they need not know the size of the card.
    DWORD FreeTexMem() {
        DDSCAPS caps{DDSCAPS_TEXTURE};
        DWORD total = 0, free = 0;
        EXPECT_EQ(dd->GetAvailableVidMem(&caps, &total, &free), DD_OK);
        return free;
    }
};

// Makes a lone primary surface with no back buffer. It works at the normal level, where blits go
// through a clipper, and also full screen.
IDirectDrawSurface* MakePrimary(IDirectDraw2* dd) {
    DDSURFACEDESC pd{};
    pd.dwSize = sizeof pd;
    pd.dwFlags = DDSD_CAPS;
    pd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* primary = nullptr;
    EXPECT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
    return primary;
}

// Reads one 16-bit pixel by locking the whole surface, so the surface must not be lost or already
// locked. It does no range check on x and y, and it doesn't suit 8-bit or 4-bit surfaces.
uint16_t Pixel(IDirectDrawSurface* s, int x, int y) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    uint16_t v;
    // The pitch counts bytes, not pixels, and may exceed the width times 2. For x 32 and y 9 the
    // offset is 9 * lPitch + 64. The copy avoids reading through a cast pointer.
    std::memcpy(&v, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * 2, 2);
    s->Unlock(d.lpSurface);
    return v;
}

// Fills a rectangle, or the whole surface when r is null, with a raw pixel value that is not
// converted from RGB. It returns void because ASSERT_EQ needs that, and a failure here ends only
// this helper, not the test that called it.
void Fill(IDirectDrawSurface* s, RECT* r, DWORD colour) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = colour;
    ASSERT_EQ(s->Blt(r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
}

// Reads a reference count without changing it: Release returns the count left after undoing the
// AddRef. The caller must hold a reference, or there is nothing to count.
ULONG Refs(IUnknown* u) {
    u->AddRef();
    return u->Release();
}

TEST(DDrawSurfaces, DescribeLockAndPlacement) {
    DD d;
    IDirectDrawSurface* sys = d.Make(33, 10, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface* vid = d.Make(33, 10, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(vid->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 33u);
    // 33 pixels of 2 bytes are 66 bytes, so a larger pitch shows padding. Code that steps by width
    // instead of pitch would drift on such a surface.
    EXPECT_GT(desc.lPitch, 66);  // video memory rows are padded
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
    // Red in bits 10 to 14 and green in bits 5 to 9 make this a 5-5-5 format, which leaves bit 15
    // without a colour. Later tests use that spare bit.
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0x7C00u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, 0x03E0u);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
    ASSERT_EQ(sys->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
    // Right and bottom are exclusive, so this covers x 30 to 32 on row 9 alone. Pixel 32 is the
    // last one filled and pixel 29 must keep the zero a new surface starts with.
    RECT r{30, 9, 33, 10};
    Fill(vid, &r, 0x7FFF);
    EXPECT_EQ(Pixel(vid, 32, 9), 0x7FFF);
    EXPECT_EQ(Pixel(vid, 29, 9), 0);
    // Each Pixel call has already undone its own lock, so none is left here to release.
    EXPECT_EQ(vid->Unlock(nullptr), DDERR_NOTLOCKED);
    // Right is 34 on a surface 33 wide. Lock refuses the rectangle outright instead of trimming
    // it, and so no Unlock follows.
    RECT outside{30, 9, 34, 10};
    EXPECT_EQ(vid->Lock(&outside, &desc, 0, nullptr), DDERR_INVALIDRECT);
    sys->Release();
    vid->Release();
}

TEST(DDrawSurfaces, BadRequestsGiveCodes) {
    DD d;
    // The results of these calls are dropped because each is expected to fail and leaves nothing
    // to release.
    d.Make(0, 10, DDSCAPS_OFFSCREENPLAIN, nullptr, DDERR_INVALIDPARAMS);
    d.Make(10, 0, DDSCAPS_OFFSCREENPLAIN, nullptr, DDERR_INVALIDPARAMS);
    // A surface can't be in both kinds of memory, so the contradiction is refused before any place
    // is chosen.
    d.Make(10, 10, DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY, nullptr, DDERR_INVALIDCAPS);
    d.Make(100000, 10, DDSCAPS_OFFSCREENPLAIN, nullptr, DDERR_TOOBIGSIZE);
    DDPIXELFORMAT bad{};
    bad.dwSize = sizeof bad;
    bad.dwFlags = DDPF_RGB;
    bad.dwRGBBitCount = 12;
    d.Make(10, 10, DDSCAPS_TEXTURE, &bad, DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(d.dd->CreateSurface(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
    GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // The pointer starts as a value that isn't null, so the check below proves that the failing
    // call cleared it. The same is done with p for QueryInterface.
    IDirectDraw* other = reinterpret_cast<IDirectDraw*>(1);
    EXPECT_EQ(DirectDrawCreate(&unknown, &other, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
    EXPECT_EQ(other, nullptr);
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(d.dd->QueryInterface(unknown, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    PALETTEENTRY entries[256] = {};
    IDirectDrawPalette* pal = nullptr;
    EXPECT_EQ(d.dd->CreatePalette(DDPCAPS_8BIT, nullptr, &pal, nullptr), DDERR_INVALIDPARAMS);
    // The entries are present this time, but no flag says how many bits an index has.
    EXPECT_EQ(d.dd->CreatePalette(DDPCAPS_INITIALIZE, entries, &pal, nullptr), DDERR_INVALIDPARAMS);
    // Without a callback there is nobody to report the modes to, so this is an error and not an
    // empty listing.
    EXPECT_EQ(d.dd->EnumDisplayModes(0, nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST(DDrawBlt, StretchKeyAndFast) {
    DD d;
    IDirectDrawSurface* src = d.Make(2, 2, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface* dst = d.Make(8, 8, DDSCAPS_OFFSCREENPLAIN);
    RECT px{0, 0, 1, 1};
    // Only the diagonal of the source is filled: blue at 0,0 and red at 1,1, while the other two
    // pixels stay 0. Both colours also have bit 15 set, so the checks show that a blit copies all
    // 16 bits and not just the colour.
    Fill(src, &px, 0x801F);
    px = {1, 1, 2, 2};
    Fill(src, &px, 0xFC00);
    // stretch 2 x 2 onto 4 x 4: every source pixel covers a 2 x 2 block
    RECT to{2, 2, 6, 6};
    ASSERT_EQ(dst->Blt(&to, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst, 2, 2), 0x801F);
    EXPECT_EQ(Pixel(dst, 3, 3), 0x801F);
    EXPECT_EQ(Pixel(dst, 4, 4), 0xFC00);
    // Column 5 comes from source column 1 and row 2 from source row 0, which is one of the black
    // pixels. Without a key black is copied like any other colour.
    EXPECT_EQ(Pixel(dst, 5, 2), 0);
    // The target rectangle ends before 6, so this pixel was never written.
    EXPECT_EQ(Pixel(dst, 6, 6), 0);
    // the source key {0, 0} drops black
    Fill(dst, nullptr, 0x83E0);
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(dst->BltFast(3, 3, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Pixel(dst, 3, 3), 0x801F);
    // This pixel lies under source pixel 1,0, which is black and matches the key, so the green put
    // there beforehand shows through.
    EXPECT_EQ(Pixel(dst, 4, 3), 0x83E0);
    EXPECT_EQ(Pixel(dst, 4, 4), 0xFC00);
    // A 2 x 2 source placed at 7,7 would reach 9 on a surface of 8. BltFast does not clip, it
    // refuses.
    EXPECT_EQ(dst->BltFast(7, 7, src, nullptr, 0), DDERR_INVALIDRECT);
    // Z surfaces copy between each other
    IDirectDrawSurface *z1 = d.MakeZ(4, 4, DDSCAPS_SYSTEMMEMORY), *z2 = d.MakeZ(4, 4, DDSCAPS_SYSTEMMEMORY);
    ASSERT_TRUE(z1 && z2);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x1234;
    // A depth fill takes its value from the same place in the structure as a colour fill, since
    // the fill fields of DDBLTFX share one union.
    ASSERT_EQ(z1->Blt(nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, &fx), DD_OK);
    ASSERT_EQ(z2->Blt(nullptr, z1, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(z2, 3, 3), 0x1234);
    // attaching refuses a size mismatch
    EXPECT_EQ(dst->AddAttachedSurface(z1), DDERR_CANNOTATTACHSURFACE);
    z1->Release();
    z2->Release();
    src->Release();
    dst->Release();
}

TEST(DDrawBlt, BusyBlitterAnswersStillDrawingUnlessTheCallerWaits) {
    DD d;
    IDirectDrawSurface* src = d.Make(2, 2, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface* dst = d.Make(4, 4, DDSCAPS_OFFSCREENPLAIN);
    Fill(src, nullptr, 0x801F);
    // Makes the next two blits that don't wait find the blitter busy. Blt and BltFast draw on the
    // same count, so one of each uses it up.
    sysapi::SetBltBusyForTesting(2);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, 0, nullptr), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(dst->BltFast(0, 0, src, nullptr, 0), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(Pixel(dst, 0, 0), 0);  // nothing was copied
    sysapi::SetBltBusyForTesting(3);
    // The wait flag turns the busy answer into success. The 2 x 2 source is stretched over the
    // whole 4 x 4 target here, which is why the far corner holds the colour.
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Pixel(dst, 3, 3), 0x801F);
    EXPECT_EQ(dst->BltFast(2, 2, src, nullptr, DDBLTFAST_WAIT), DD_OK);
    // a caller that retries gets through once the blitter is free
    int tries = 0;
    HRESULT hr;
    do {
        hr = dst->Blt(nullptr, src, nullptr, 0, nullptr);
        ++tries;
    } while (hr == DDERR_WASSTILLDRAWING && tries < 10);
    EXPECT_EQ(hr, DD_OK);
    // Three refusals and then a success. The count of 3 was set before the two waiting calls
    // above, so this also shows that waiting does not use it up.
    EXPECT_EQ(tries, 4);
    src->Release();
    dst->Release();
}

TEST(DDrawPalette, AttachGetAndCounts) {
    DD d;
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    // A surface with 4-bit indices. The palette made below has 8-bit indices and 256 entries, and
    // attaching it is still accepted.
    pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED4;
    pf.dwRGBBitCount = 4;
    IDirectDrawSurface* tex = d.Make(8, 8, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &pf);
    // Not null at first, so the check after the failure proves that GetPalette cleared it.
    IDirectDrawPalette* got = reinterpret_cast<IDirectDrawPalette*>(1);
    EXPECT_EQ(tex->GetPalette(&got), DDERR_NOPALETTEATTACHED);
    EXPECT_EQ(got, nullptr);
    PALETTEENTRY entries[256] = {};
    entries[3] = {10, 20, 30, 0};
    IDirectDrawPalette* pal = nullptr;
    ASSERT_EQ(d.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE | DDPCAPS_ALLOW256, entries, &pal, nullptr), DD_OK);
    ASSERT_EQ(tex->SetPalette(pal), DD_OK);
    // One reference belongs to the test and one to the surface, which keeps the palette alive
    // while it is attached.
    EXPECT_EQ(Refs(pal), 2u);
    ASSERT_EQ(tex->GetPalette(&got), DD_OK);
    EXPECT_EQ(got, pal);
    // GetPalette hands out a reference of its own even though the pointer is the same, so the
    // caller has to release it.
    EXPECT_EQ(Refs(pal), 3u);
    got->Release();
    PALETTEENTRY back{};
    ASSERT_EQ(pal->GetEntries(0, 3, 1, &back), DD_OK);
    EXPECT_EQ(back.peGreen, 20);
    // a direct-colour surface takes no palette
    IDirectDrawSurface* rgb = d.Make(4, 4, DDSCAPS_OFFSCREENPLAIN);
    EXPECT_EQ(rgb->SetPalette(pal), DDERR_NOTPALETTIZED);
    rgb->Release();
    tex->Release();
    // Releasing the texture gave back the reference it held, and the refused SetPalette on the
    // direct-colour surface took none. Only the test's own is left.
    EXPECT_EQ(Refs(pal), 1u);
    pal->Release();
}

TEST(DDrawMemory, FrameSurfacesLeaveTextureMemory) {
    DD d;
    // Differences from this value are what count, as the pool is shared by all objects on the
    // card. A surface leaked by an earlier test would lower it.
    const DWORD start = d.FreeTexMem();
    // At 16 bits a 640 x 400 surface needs 640 * 400 * 2 = 512000 bytes, and so does the Z buffer
    // of the same size.
    IDirectDrawSurface* back = d.Make(640, 400, DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN);
    IDirectDrawSurface* z = d.MakeZ(640, 400, DDSCAPS_VIDEOMEMORY);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(back->AddAttachedSurface(z), DD_OK);
    const DWORD after_frame = d.FreeTexMem();
    EXPECT_LT(after_frame, start);
    EXPECT_GT(after_frame, 0x1ec000u);
    // No place is asked for, yet free memory drops, so a plain surface goes to video memory while
    // there is room.
    IDirectDrawSurface* save = d.Make(640, 400, DDSCAPS_OFFSCREENPLAIN);
    EXPECT_LT(d.FreeTexMem(), after_frame);
    save->Release();
    // Exact equality: releasing a surface has to return every byte it was charged for, padding
    // included.
    EXPECT_EQ(d.FreeTexMem(), after_frame);
    {
        DD other;  // a second object on the same card sees the same memory
        EXPECT_EQ(other.FreeTexMem(), after_frame);
    }
    // asking for more video memory than is left fails; without a place it falls back to system memory
    d.Make(4000, 4000, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, nullptr, DDERR_OUTOFVIDEOMEMORY);
    // 2000 * 2000 * 2 is 8000000 bytes. The request names no place, so it may end up in system
    // memory, and the caller learns where only from the caps in the description.
    IDirectDrawSurface* big = d.Make(2000, 2000, DDSCAPS_OFFSCREENPLAIN);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    big->GetSurfaceDesc(&desc);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
    big->Release();
    // a texture copy placed on load lives in video memory or is refused
    DDPIXELFORMAT pf{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, {16}, 0xF800, 0x07E0, 0x001F, 0};
    // 2048 * 2048 * 2 is 8388608 bytes. Unlike the plain surface above, this kind gets no fallback
    // to system memory.
    d.Make(2048, 2048, DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD, &pf, DDERR_OUTOFVIDEOMEMORY);
    const DWORD before_copy = d.FreeTexMem();
    IDirectDrawSurface* copy = d.Make(64, 64, DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD, &pf);
    copy->GetSurfaceDesc(&desc);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
    EXPECT_LT(d.FreeTexMem(), before_copy);
    copy->Release();
    z->Release();
    back->Release();
}

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Makes and shows a plain window that the caller must destroy. The class is registered only once,
// because a class name stays registered for the whole process and a second attempt would fail.
HWND MakeWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "DDrawTest";
        EXPECT_NE(RegisterClassA(&wc), 0);
        registered = true;
    }
    HWND w = CreateWindowExA(0, "DDrawTest", "t", WS_OVERLAPPEDWINDOW, 40, 30, 200, 150, nullptr, nullptr, nullptr,
                             nullptr);
    // Shown at once, since the tests look at what the window presents.
    ShowWindow(w, SW_SHOW);
    return w;
}

TEST(DDrawPrimary, BltLandsInTheClippersWindow) {
    DD d;
    HWND wnd = MakeWindow();
    ASSERT_NE(wnd, nullptr);
    IDirectDrawSurface* primary = MakePrimary(d.dd);
    ASSERT_NE(primary, nullptr);
    IDirectDrawClipper* clip = nullptr;
    ASSERT_EQ(d.dd->CreateClipper(0, &clip, nullptr), DD_OK);
    ASSERT_EQ(clip->SetHWnd(0, wnd), DD_OK);
    // The clipper ties the primary to one window. At the normal level the primary stands for the
    // whole desktop, so this decides which window a blit lands in.
    ASSERT_EQ(primary->SetClipper(clip), DD_OK);
    IDirectDrawSurface* img = d.Make(16, 16, DDSCAPS_OFFSCREENPLAIN);
    Fill(img, nullptr, 0xFC00);
    RECT client{};
    ASSERT_TRUE(sysapi::ClientRectOnScreen(wnd, &client));
    // Blits to the primary take screen coordinates, so the client origin is added. The rectangle
    // is 16 x 16 like the image, so nothing is stretched.
    RECT to{client.left + 4, client.top + 5, client.left + 20, client.top + 21};
    ASSERT_EQ(primary->Blt(&to, img, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::vector<uint16_t> shown;
    int w = 0, h = 0;
    // Starts as the opposite of the expected answer, so the check below fails if the call doesn't
    // write it.
    bool rgb565 = true;
    ASSERT_TRUE(sysapi::ReadPresentedPixels(wnd, &shown, &w, &h, &rgb565));
    EXPECT_EQ(w, client.right - client.left);
    EXPECT_FALSE(rgb565);
    // The pixels are indexed from the client area, row times width plus column. The image starts
    // at column 4, row 5, so row 4 is still empty, and its last pixel is at column 4 + 15 = 19,
    // row 5 + 15 = 20.
    EXPECT_EQ(shown[5 * w + 4], 0xFC00);
    EXPECT_EQ(shown[4 * w + 4], 0);
    EXPECT_EQ(shown[20 * w + 19], 0xFC00);
    // a rectangle outside the window is clipped away, not refused
    RECT far{-100, -100, -84, -84};
    EXPECT_EQ(primary->Blt(&far, img, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    img->Release();
    clip->Release();
    primary->Release();
    DestroyWindow(wnd);
}

TEST(DDrawModes, NormalLevelRestoresTheDesktopAndTextGoesIntoSurfaces) {
    DD d;
    HWND wnd = MakeWindow();
    DDSURFACEDESC desk{};
    desk.dwSize = sizeof desk;
    // Kept from before the mode change, to compare with at the end.
    ASSERT_EQ(d.dd->GetDisplayMode(&desk), DD_OK);
    // Changing the mode is reserved for the exclusive level, so the same call is refused here and
    // accepted further down.
    EXPECT_EQ(d.dd->SetDisplayMode(640, 400, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(d.dd->SetCooperativeLevel(wnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // Only modes the machine lists can be set. A width of 641 is not rounded to the nearest one.
    EXPECT_EQ(d.dd->SetDisplayMode(641, 400, 16, 0, 0), DDERR_INVALIDMODE);
    ASSERT_EQ(d.dd->SetDisplayMode(640, 400, 16, 0, 0), DD_OK);
    DDSURFACEDESC now{};
    now.dwSize = sizeof now;
    d.dd->GetDisplayMode(&now);
    EXPECT_EQ(now.dwWidth, 640u);
    // a flip chain shows its back buffer in the window
    IDirectDrawSurface *front = d.MakeChain(), *back = nullptr;
    ASSERT_NE(front, nullptr);
    DDSCAPS bc{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(front->GetAttachedSurface(&bc, &back), DD_OK);
    // Blue with bit 15 set, so pixels that text drawing touched can be told from those it left
    // alone.
    Fill(back, nullptr, 0x801F);
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    HFONT font = CreateFontA(24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE ext{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "88", 2, &ext));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    // The opaque box is exactly as large as the measured text, so the background is painted up to
    // ext.cx and no further.
    RECT box{0, 0, ext.cx, ext.cy};
    ASSERT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, "88", 2, nullptr));
    // The font is taken out of the context before it is deleted, and the context is given back
    // before Pixel locks the surface.
    SelectObject(dc, old);
    DeleteObject(font);
    ASSERT_EQ(back->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(Pixel(back, 0, 0), 0);          // background black is 0, without bit 15
    // Two equal digits share the width, so a quarter of it is the middle of the first one. White
    // sets bit 15 as well, giving 0xFFFF and not 0x7FFF.
    EXPECT_EQ(Pixel(back, ext.cx / 4, 0), 0xFFFF);  // the top bar of an 8
    EXPECT_EQ(Pixel(back, ext.cx + 1, 0), 0x801F);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    std::vector<uint16_t> shown;
    int w = 0, h = 0;
    bool rgb565 = false;
    ASSERT_TRUE(sysapi::ReadPresentedPixels(wnd, &shown, &w, &h, &rgb565));
    EXPECT_EQ(w, 640);
    // The last pixel of the top row, far to the right of the text, so it holds the fill colour
    // once the back buffer has been flipped to the window.
    EXPECT_EQ(shown[639], 0x801F);
    back->Release();
    front->Release();
    // going back to the normal level restores the desktop mode
    ASSERT_EQ(d.dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    d.dd->GetDisplayMode(&now);
    EXPECT_EQ(now.dwWidth, desk.dwWidth);
    EXPECT_EQ(now.dwHeight, desk.dwHeight);
    DestroyWindow(wnd);
}

TEST(DDrawLost, VideoSurfacesAreLostAndRestored) {
    DD d;
    IDirectDrawSurface* vid = d.Make(8, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
    IDirectDrawSurface* sys = d.Make(8, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    // Stands in for the events that take video memory away from a program. Surfaces in system
    // memory keep their contents.
    sysapi::LoseVideoSurfaces();
    EXPECT_EQ(vid->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(sys->IsLost(), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(vid->Lock(nullptr, &desc, 0, nullptr), DDERR_SURFACELOST);
    // The source is intact, but a lost target is enough to make the blit fail.
    EXPECT_EQ(vid->Blt(nullptr, sys, nullptr, 0, nullptr), DDERR_SURFACELOST);
    // Restore gives the surface its memory back, not its picture, so the caller has to draw it
    // again.
    EXPECT_EQ(vid->Restore(), DD_OK);
    EXPECT_EQ(vid->IsLost(), DD_OK);
    // what was lost comes back as a pattern, not as it was
    ASSERT_EQ(vid->Lock(nullptr, &desc, 0, nullptr), DD_OK);
    // The low byte comes first, so these two bytes make the pixel 0xF81F. A program that forgets
    // to redraw shows a visible pattern instead of a plausible black.
    EXPECT_EQ(static_cast<uint8_t*>(desc.lpSurface)[0], 0x1F);
    EXPECT_EQ(static_cast<uint8_t*>(desc.lpSurface)[1], 0xF8);
    vid->Unlock(desc.lpSurface);
    IDirectDrawSurface2* s2 = nullptr;
    // Page locking is part of the second surface interface only, so that is fetched first and
    // released as a reference of its own.
    ASSERT_EQ(vid->QueryInterface(IID_IDirectDrawSurface2, reinterpret_cast<void**>(&s2)), S_OK);
    EXPECT_EQ(s2->PageUnlock(0), DDERR_NOTPAGELOCKED);
    EXPECT_EQ(s2->PageLock(0), DD_OK);
    EXPECT_EQ(s2->PageUnlock(0), DD_OK);
    s2->Release();
    vid->Release();
    sys->Release();
}

// Feeds the parser a good description, then broken ones, then ones at or past its limits. A mode
// or driver line belongs to the device named before it, and a textures line to the driver before
// it, so the order of lines carries meaning.
TEST(Machine, DescriptionIsParsedStrictly) {
    sysapi::Machine m;
    std::string error;
    const char* good =
        "rgb565 1\n"
        "device card primary 2097152\n"
        "mode 640 480 16\n"
        "driver hw hal 16 16,32 1 1 0  # deep Z\n"
        "device second secondary 0\n";
    ASSERT_TRUE(sysapi::ParseMachine(good, &m, &error)) << error;
    ASSERT_EQ(m.devices.size(), 2u);
    EXPECT_TRUE(m.rgb565);
    EXPECT_EQ(m.devices[0].drivers[0].hal.dwDeviceZBufferBitDepth, DDBD_16 | DDBD_32);
    // The driver has no textures line, so it gets the default set.
    EXPECT_EQ(m.devices[0].drivers[0].texture_formats, sysapi::kDefaultTextureFormats);
    EXPECT_FALSE(m.devices[1].primary);
    // The same Machine is parsed into again, and the checks on its first device show that the new
    // description replaced the old one.
    ASSERT_TRUE(sysapi::ParseMachine("device a primary 1\ndriver d hel 16 16 1 0 0\ntextures p8,p4,4444\n", &m, &error))
        << error;
    EXPECT_EQ(m.devices[0].drivers[0].texture_formats, sysapi::kTexP8 | sysapi::kTexP4 | sysapi::kTex4444);
    const char* bad[] = {
        "mode 640 480 16\n",                                 // before any device
        "device a primary 1\nmode 640 0 16\n",               // zero size
        "device a primary 1\nmode 640 480 15\n",             // unsupported depth
        "device a primary 1\ndriver d hal 16 8 1 1 1\n",     // 8-bit Z
        "device a primary 1\ndriver d hal 16 24 1 1 1\n",    // 24-bit Z
        "device a primary 1\ndriver d hal 16 16 1 1\n",      // missing field
        "device a primary -5\n",                             // negative memory
        "frobnicate 1\n",                                    // unknown statement
        "device a primary 1\ntextures p8\n",                // before any driver
        "device a primary 1\ndriver d hal 16 16 1 1 1\ntextures p3\n",  // no such format
    };
    for (const char* text : bad) EXPECT_FALSE(sysapi::ParseMachine(text, &m, &error)) << text;
    std::string many;
    // Five devices are one description too long even though each line is correct by itself.
    for (int i = 0; i < 5; ++i) many += "device d" + std::to_string(i) + " secondary 0\n";
    EXPECT_FALSE(sysapi::ParseMachine(many, &m, &error));
    std::string drivers = "device a primary 1\n";
    for (int i = 0; i < 16; ++i) drivers += "driver d" + std::to_string(i) + " hel 16 16 1 0 0\n";
    // Sixteen drivers on one device pass and a seventeenth fails, which pins the limit from both
    // sides.
    EXPECT_TRUE(sysapi::ParseMachine(drivers, &m, &error)) << error;
    EXPECT_EQ(m.devices[0].drivers.size(), 16u);
    EXPECT_FALSE(sysapi::ParseMachine(drivers + "driver d16 hel 16 16 1 0 0\n", &m, &error));
    std::string modes = "device a primary 1\n";
    // The widths run from 100 to 228, so all 129 modes differ and it is their number that is
    // refused.
    for (int i = 0; i < 129; ++i) modes += "mode " + std::to_string(100 + i) + " 100 16\n";
    EXPECT_FALSE(sysapi::ParseMachine(modes, &m, &error));
}

TEST(Machine, DefaultEnumeratesTheGoodMachine) {
    int devices = 0;
    ASSERT_EQ(DirectDrawEnumerateA(
                  [](GUID* g, LPSTR, LPSTR, LPVOID ctx) -> BOOL {
                      // A null GUID is how the primary display is reported. The lambda captures
                      // nothing, as a C callback requires, so the counter travels through the
                      // context pointer.
                      EXPECT_EQ(g, nullptr);
                      ++*static_cast<int*>(ctx);
                      return TRUE;
                  },
                  &devices),
              DD_OK);
    EXPECT_EQ(devices, 1);
    DD d;
    DDCAPS drv{}, hel{};
    // The caller has to fill in the size of both structures before the call, as with the other
    // DirectDraw descriptions.
    drv.dwSize = hel.dwSize = sizeof(DDCAPS);
    ASSERT_EQ(d.dd->GetCaps(&drv, &hel), DD_OK);
    EXPECT_TRUE(drv.dwCaps & DDCAPS_3D);
    EXPECT_TRUE(hel.dwSVBCaps & DDCAPS_BLT);
    std::vector<std::pair<DWORD, DWORD>> modes;
    ASSERT_EQ(d.dd->EnumDisplayModes(0, nullptr, &modes,
                                     [](LPDDSURFACEDESC s, LPVOID ctx) -> HRESULT {
                                         EXPECT_EQ(s->ddpfPixelFormat.dwRGBBitCount, 16u);
                                         static_cast<std::vector<std::pair<DWORD, DWORD>>*>(ctx)->push_back(
                                             {s->dwWidth, s->dwHeight});
                                         return DDENUMRET_OK;
                                     }),
              DD_OK);
    // Checks that these five are among the modes. Others may be listed too, and the order doesn't
    // matter.
    for (auto want : {std::pair<DWORD, DWORD>{320, 200}, {512, 384}, {640, 400}, {640, 480}, {800, 600}})
        EXPECT_NE(std::find(modes.begin(), modes.end(), want), modes.end());
}

// What WatchProc shares with the test below. A window procedure is called by the system with no
// room for a context pointer, so the surface and the findings are globals.
IDirectDrawSurface* g_watched = nullptr;
HRESULT g_lost_at_size = DD_OK;
int g_sizes = 0;

// Notes whether the watched surface is already lost at the moment the minimise message arrives.
// Asking after the message loop would not show which of the two came first.
LRESULT CALLBACK WatchProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE && wp == SIZE_MINIMIZED && g_watched) {
        g_lost_at_size = g_watched->IsLost();
        ++g_sizes;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Checks an order of events: a program that reacts to being minimised must already find its video
// surfaces lost.
TEST(DDrawLost, MinimisingAFullScreenProgramLosesItsSurfacesFirst) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WatchProc;
    wc.lpszClassName = "DDrawWatch";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND wnd = CreateWindowExA(0, "DDrawWatch", "t", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(wnd, SW_SHOW);
    DD d;
    ASSERT_EQ(d.dd->SetCooperativeLevel(wnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    IDirectDrawSurface* vid = d.Make(8, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
    // Set only once the surface exists; while it is null the window procedure records nothing.
    g_watched = vid;
    ASSERT_TRUE(sysapi_test::InjectWindowEvent(wnd, sysapi_test::WinEvent::Minimize));
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    // Exactly one message, so the recorded state can't have been overwritten by a later one.
    EXPECT_EQ(g_sizes, 1);
    EXPECT_EQ(g_lost_at_size, DDERR_SURFACELOST);
    // Cleared before the release, because destroying the window still sends messages to WatchProc,
    // which must not reach a freed surface.
    g_watched = nullptr;
    vid->Release();
    d.dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DestroyWindow(wnd);
}

TEST(DDrawModes, EightBitPrimaryShowsThroughItsPalette) {
    sysapi::Machine m;
    std::string error;
    ASSERT_TRUE(sysapi::ParseMachine("device card primary 4194304\nmode 320 200 8\n", &m, &error)) << error;
    // Put in place before DirectDraw is created, so that the object sees the 8-bit mode. The
    // override is given as a pointer to a local, and it is taken back at the end of the test while
    // that local still exists.
    sysapi::SetMachineForTesting(&m);
    HWND wnd = MakeWindow();
    {
        // The inner block makes the DirectDraw object go away before the machine is switched back
        // and the window destroyed.
        DD d;
        ASSERT_EQ(d.dd->SetCooperativeLevel(wnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        ASSERT_EQ(d.dd->SetDisplayMode(320, 200, 8, 0, 0), DD_OK);
        IDirectDrawSurface* primary = MakePrimary(d.dd);
        ASSERT_NE(primary, nullptr);
        DDSURFACEDESC pd{};
        pd.dwSize = sizeof pd;
        ASSERT_EQ(primary->GetSurfaceDesc(&pd), DD_OK);
        EXPECT_TRUE(pd.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8);
        HDC screen = GetDC(nullptr);
        PALETTEENTRY sys[256];
        ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
        EXPECT_EQ(sys[255].peRed, 255);
        ReleaseDC(nullptr, screen);
        // Starts from the system colours and makes entry 7 pure green, so the colour seen later
        // can only come from this palette.
        sys[7] = {0, 255, 0, 0};
        IDirectDrawPalette* pal = nullptr;
        ASSERT_EQ(d.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, sys, &pal, nullptr), DD_OK);
        ASSERT_EQ(primary->SetPalette(pal), DD_OK);
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        // On an 8-bit surface the fill value is a palette index and not a colour.
        fx.dwFillColor = 7;
        ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        std::vector<uint16_t> shown;
        int w = 0, h = 0;
        bool rgb565 = false;
        ASSERT_TRUE(sysapi::ReadPresentedPixels(wnd, &shown, &w, &h, &rgb565));
        EXPECT_EQ(w, 320);
        EXPECT_TRUE(rgb565);
        // What is read back has gone through the palette: full green in 5-6-5 is 63 in bits 5 to
        // 10, which is 0x07E0. The window takes 16-bit pixels although the mode has 8.
        EXPECT_EQ(shown[100], 0x07E0);
        pal->Release();
        primary->Release();
    }
    sysapi::SetMachineForTesting(nullptr);
    DestroyWindow(wnd);
}

TEST(Machine, FileNamedByTheEnvironment) {
    const std::string path = testenv::BinaryDir() + "/ddraw_test_machine.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("device a primary 1048576\nmode 640 400 16\ndriver soft hel 16 16 1 0 0\n"
               "device b secondary 8388608\nmode 640 480 16\ndriver hw hal 16 16,32 1 1 1\n",
               f);
    std::fclose(f);
    setenv("QM_MACHINE_FILE", path.c_str(), 1);
    std::vector<bool> primaries;
    DirectDrawEnumerateA(
        [](GUID* g, LPSTR, LPSTR, LPVOID ctx) -> BOOL {
            // Records in order whether each device is the primary, which is the one reported
            // without a GUID.
            static_cast<std::vector<bool>*>(ctx)->push_back(g == nullptr);
            return TRUE;
        },
        &primaries);
    EXPECT_EQ(primaries, (std::vector<bool>{true, false}));
    EXPECT_EQ(sysapi::CurrentMachine().devices[1].video_memory, 8388608u);
    // a broken file falls back to the default machine
    f = std::fopen(path.c_str(), "w");
    // The memory size is missing, so the parser rejects the line.
    std::fputs("device a primary\n", f);
    std::fclose(f);
    const std::string other = path + ".2";
    std::rename(path.c_str(), other.c_str());
    // The broken text is moved to a second name and the variable changed with it, so the path seen
    // by the next call is a different one.
    setenv("QM_MACHINE_FILE", other.c_str(), 1);
    // One device is the default machine, while the file read before had two. The error text is
    // what tells this fallback apart from simply having no file.
    EXPECT_EQ(sysapi::CurrentMachine().devices.size(), 1u);
    EXPECT_FALSE(sysapi::CurrentMachine().error.empty());
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow. Without it the default machine is used and there is no error.
    unsetenv("QM_MACHINE_FILE");
    EXPECT_TRUE(sysapi::CurrentMachine().error.empty());
}

TEST(DDrawText, FrameRateCounterText) {
    DD d;
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontA(24, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 2, "Arial");
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    SIZE ext{};
    const char* sample = "000.00 fps (0000.00 mspf avg.)";
    // Measured on the screen's context before any surface exists, because the surface is then made
    // exactly as large as the text.
    ASSERT_TRUE(GetTextExtentPoint32A(screen, sample, static_cast<int>(std::strlen(sample)), &ext));
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(ext.cy, 24);
    EXPECT_LT(ext.cx, 640);
    IDirectDrawSurface* s = d.Make(ext.cx, ext.cy, DDSCAPS_OFFSCREENPLAIN);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    HDC again = nullptr;
    // A surface gives out one context at a time; a second request fails until ReleaseDC.
    EXPECT_EQ(s->GetDC(&again), DDERR_DCALREADYCREATED);
    SelectObject(dc, font);
    // A COLORREF holds red in its lowest byte, then green, then blue, so 0xFFFF is yellow.
    SetTextColor(dc, 0xFFFF);
    SetBkColor(dc, 0);
    SetBkMode(dc, OPAQUE);
    const char* text = "123.45 fps (6789.01 mspf avg.)";
    RECT r{0, 0, ext.cx, ext.cy};
    ASSERT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, text, static_cast<UINT>(std::strlen(text)), nullptr));
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    // deleting a font that a context still holds leaves that context usable
    screen = GetDC(nullptr);
    SelectObject(screen, font);
    EXPECT_TRUE(DeleteObject(font));
    // The first call already gave up the handle, so the second one fails even though the context
    // goes on using the font.
    EXPECT_FALSE(DeleteObject(font));
    SIZE after{};
    EXPECT_TRUE(GetTextExtentPoint32A(screen, "0", 1, &after));
    EXPECT_GT(after.cy, 0);
    ReleaseDC(nullptr, screen);
    // the picture, for the eye
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const std::string path = testenv::BinaryDir() + "/ddraw_fps_text.ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Header of a binary PPM picture: width, height and a maximum of 255, followed by three bytes
    // per pixel without padding.
    std::fprintf(f, "P6\n%d %d\n255\n", static_cast<int>(ext.cx), static_cast<int>(ext.cy));
    int yellow = 0;
    for (int y = 0; y < ext.cy; ++y)
        for (int x = 0; x < ext.cx; ++x) {
            uint16_t p;
            std::memcpy(&p, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * 2, 2);
            // Yellow in 5-5-5 with bit 15 set: 0x8000 + 0x7C00 + 0x03E0 = 0xFFE0.
            yellow += p == 0xFFE0;
            // Only background and text colour may occur, so smoothed glyph edges with blended
            // colours would fail here.
            EXPECT_TRUE(p == 0 || p == 0xFFE0) << x << "," << y;
            // Widens 5 bits to 8 by shifting, so a full 31 becomes 248 and yellow is written as
            // 248, 248, 0.
            const unsigned char rgb[3] = {static_cast<unsigned char>(((p >> 10) & 31) << 3),
                                          static_cast<unsigned char>(((p >> 5) & 31) << 3),
                                          static_cast<unsigned char>((p & 31) << 3)};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
    s->Unlock(desc.lpSurface);
    // Guards against a picture that passes the two-colour check only because nothing was drawn.
    EXPECT_GT(yellow, 200);
    s->Release();
}

TEST(DDrawLost, RestoringTheFrontOfAChainRestoresItsBackBuffer) {
    DD d;
    HWND wnd = MakeWindow();
    ASSERT_EQ(d.dd->SetCooperativeLevel(wnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(d.dd->SetDisplayMode(640, 400, 16, 0, 0), DD_OK);
    IDirectDrawSurface* front = d.MakeChain();
    ASSERT_NE(front, nullptr);
    IDirectDrawSurface* back = nullptr;
    DDSCAPS bc{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(front->GetAttachedSurface(&bc, &back), DD_OK);
    sysapi::LoseVideoSurfaces();
    // The wait flag helps against a busy blitter, not against lost memory, so the flip fails at
    // once.
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    // Called on the front only. The back buffer was made along with it and has to come back with
    // it, without a Restore of its own.
    ASSERT_EQ(front->Restore(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    back->Release();
    front->Release();
    d.dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DestroyWindow(wnd);
}

// The full-screen counterpart of the frame memory test: front, back, Z and saved copy take 4 *
// 512000 = 2048000 bytes before padding, and the free amount must still be above the same limit.
TEST(DDrawMemory, FullScreenFrameAndBackSaveLeaveTextureMemory) {
    DD d;
    HWND wnd = MakeWindow();
    ASSERT_EQ(d.dd->SetCooperativeLevel(wnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(d.dd->SetDisplayMode(640, 400, 16, 0, 0), DD_OK);
    IDirectDrawSurface* front = d.MakeChain();
    ASSERT_NE(front, nullptr);
    IDirectDrawSurface* z = d.MakeZ(640, 400, DDSCAPS_VIDEOMEMORY);
    ASSERT_NE(z, nullptr);
    IDirectDrawSurface* save = d.Make(640, 400, DDSCAPS_OFFSCREENPLAIN);
    EXPECT_GT(d.FreeTexMem(), 0x1ec000u);
    save->Release();
    z->Release();
    front->Release();
    d.dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DestroyWindow(wnd);
}

}  // namespace
