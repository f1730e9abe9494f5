/*
 * Tests the DirectX setup from choosing a device to releasing what was made. The choosers,
 * enumeration callbacks and colour functions run on plain data. The creation steps then run on
 * fake DirectDraw objects that count their references and can be told to fail, which shows leaks
 * on the error paths. The last groups open a DxSystem on simulated machines and take the steps in
 * their working order: choose a mode and driver, enter the mode, create the surfaces, the Z buffer
 * and the device, then release the device, release the surfaces and leave the mode. The fakes
 * share the globals faults and live_objects.
 */
#include "engine/render/dx_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/dx_errors.h"
#include "engine/render/render_modes.h"
#include "sysapi/machine.h"

namespace {

// ---------------------------------------------------------------------------
// Choice of device, display mode and driver

DxDrawDeviceInfo Device(uint32_t flags) {
    DxDrawDeviceInfo d{};
    d.flags = flags;
    return d;
}

// With primary set, the entry marked primary is taken; otherwise the list is searched from entry
// 0. In {hardware, emulation, hardware} the emulated entry does not displace the first, but the
// later hardware entry does, giving 2. An empty list also gives 0, so a caller has to check the
// count before using the entry.
TEST(DxChoose, DrawDevice) {
    struct Case {
        std::vector<uint32_t> flags;
        uint32_t primary;
        uint32_t expected;
    } cases[] = {
        // A primary card without 3D and a 3D-only card.
        {{DXDD_PRIMARY | DXDD_3D | DXDD_3D_EMULATION, DXDD_3D | DXDD_3D_HARDWARE}, 0, 1},
        {{DXDD_PRIMARY | DXDD_3D | DXDD_3D_EMULATION, DXDD_3D | DXDD_3D_HARDWARE}, 1, 0},
        // The last hardware entry wins; emulation only beats an entry without hardware.
        {{DXDD_3D_HARDWARE, DXDD_3D_EMULATION, DXDD_3D_HARDWARE}, 0, 2},
        {{0, DXDD_3D_EMULATION, 0}, 0, 1},
        {{DXDD_3D_HARDWARE, DXDD_3D_EMULATION}, 0, 0},
        // Asking for the primary when none is marked falls back to the search.
        {{DXDD_3D_EMULATION, DXDD_3D_HARDWARE}, 1, 1},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        DxDrawDeviceList list{};
        for (uint32_t f : c.flags) list.devices[list.count++] = Device(f);
        // The index is both returned and stored in list.chosen, and the two must agree.
        EXPECT_EQ(DX_ChooseDrawDevice(&list, c.primary), c.expected);
        EXPECT_EQ(list.chosen, c.expected);
    }
}

// The result is 1 for an exact match and 0 for a fallback, with the index left in list.chosen.
// Size weighs more than depth: for 640x480x16 the mode 640x480x8 is preferred to 640x400x16.
// Larger modes are passed over, so 512x384 wins over 800x600.
TEST(DxChoose, DisplayMode) {
    struct Case {
        std::vector<DxDisplayMode> modes;  // sorted as the list keeps them
        DxDisplayMode want;
        DxDisplayMode got;
        int exact;
    } cases[] = {
        {{{640, 480, 15}, {640, 480, 16}}, {640, 480, 16}, {640, 480, 16}, 1},
        {{{512, 384, 16}, {800, 600, 16}}, {640, 480, 16}, {512, 384, 16}, 0},
        {{{640, 480, 8}, {640, 400, 16}}, {640, 480, 16}, {640, 480, 8}, 0},
        {{{320, 200, 16}, {640, 400, 16}, {640, 480, 16}, {800, 600, 16}}, {640, 400, 16}, {640, 400, 16}, 1},
        // Everything above the wanted size: only the first mode can be the answer.
        {{{800, 600, 16}, {1024, 768, 16}}, {640, 480, 16}, {800, 600, 16}, 0},
        {{{320, 200, 16}, {320, 240, 16}}, {320, 240, 16}, {320, 240, 16}, 1},
    };
    for (const Case& c : cases) {
        DxDisplayModeList list{};
        for (const DxDisplayMode& m : c.modes) list.modes[list.count++] = m;
        EXPECT_EQ(DX_ChooseDisplayMode(&list, c.want.width, c.want.height, c.want.bpp), c.exact);
        const DxDisplayMode& m = list.modes[list.chosen];
        EXPECT_EQ(m.width, c.got.width);
        EXPECT_EQ(m.height, c.got.height);
        EXPECT_EQ(m.bpp, c.got.bpp);
    }
    DxDisplayModeList empty{};
    // An empty list leaves index 0 as well, which names no valid mode.
    EXPECT_EQ(DX_ChooseDisplayMode(&empty, 640, 480, 16), 0);
    EXPECT_EQ(empty.chosen, 0u);
}

DxDriverInfo Driver(uint32_t flags, uint32_t render_depths, uint32_t colour_model) {
    DxDriverInfo d{};
    d.flags = flags;
    d.desc.dwDeviceRenderBitDepth = render_depths;
    d.desc.dcmColorModel = colour_model;
    return d;
}

// A driver is fit when it renders at the wanted depth and has perspective texturing. Fitness comes
// first, then the hardware or software wish, then the colour model. In the case with an 8-bit
// hardware driver and a 16-bit mono software driver, the second wins although both its kind and
// its colour model are unwanted. If none is fit, entry 0 stays chosen.
TEST(DxChoose, Driver) {
    const uint32_t P = DXDRV_PERSPECTIVE, H = DXDRV_HARDWARE;
    struct Case {
        std::vector<DxDriverInfo> drivers;
        uint32_t depth, mono, software, expected;
    } cases[] = {
        // Hardware preferred unless software is asked for.
        {{Driver(P, DDBD_16, D3DCOLOR_RGB), Driver(P | H, DDBD_16, D3DCOLOR_RGB)}, 16, 0, 0, 1},
        {{Driver(P, DDBD_16, D3DCOLOR_RGB), Driver(P | H, DDBD_16, D3DCOLOR_RGB)}, 16, 0, 1, 0},
        {{Driver(P | H, DDBD_16, D3DCOLOR_RGB), Driver(P, DDBD_16, D3DCOLOR_RGB)}, 16, 0, 1, 1},
        // A driver without the depth or without perspective texturing is passed over.
        {{Driver(P, DDBD_16, D3DCOLOR_RGB), Driver(H, DDBD_16, D3DCOLOR_RGB)}, 16, 0, 0, 0},
        {{Driver(P, DDBD_16, D3DCOLOR_RGB), Driver(P | H, DDBD_8, D3DCOLOR_RGB)}, 16, 0, 0, 0},
        // ... unless nothing qualifies, and a qualifying one replaces an unfit first entry.
        {{Driver(0, DDBD_8, D3DCOLOR_RGB), Driver(H, DDBD_8, D3DCOLOR_RGB)}, 16, 0, 0, 0},
        {{Driver(P | H, DDBD_8, D3DCOLOR_RGB), Driver(P, DDBD_16, D3DCOLOR_MONO)}, 16, 0, 0, 1},
        // Same hardware kind: the wanted colour model decides.
        {{Driver(P, DDBD_16, D3DCOLOR_RGB), Driver(P, DDBD_16, D3DCOLOR_MONO)}, 16, 1, 1, 1},
        {{Driver(P, DDBD_16, D3DCOLOR_MONO), Driver(P, DDBD_16, D3DCOLOR_RGB)}, 16, 0, 1, 1},
        {{Driver(P, DDBD_16, D3DCOLOR_MONO), Driver(P, DDBD_16, D3DCOLOR_RGB)}, 16, 1, 1, 0},
    };
    for (const Case& c : cases) {
        DxDriverList list{};
        for (const DxDriverInfo& d : c.drivers) list.drivers[list.count++] = d;
        EXPECT_EQ(DX_ChooseDriver(&list, c.depth, c.mono, c.software), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Callbacks, packing and the colour converter

TEST(DxCallbacks, DriverNamesAreCutAndTerminated) {
    // The HAL description has colour model 0 here, so the callback falls back to the emulation
    // description and sets no hardware bit. Names are cut to 63 characters and descriptions to
    // 127, leaving room for the terminator in 64 and 128 bytes.
    DxDriverList list{};
    D3DDEVICEDESC hal{}, hel{};
    hel.dcmColorModel = D3DCOLOR_RGB;
    hel.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE;
    std::string longName(200, 'n'), longDesc(300, 'd');
    GUID g{1, 2, 3, {4}};
    EXPECT_EQ(DX_DriverCallback(&g, longDesc.data(), longName.data(), &hal, &hel, &list), D3DENUMRET_OK);
    const DxDriverInfo& d = list.drivers[0];
    EXPECT_EQ(std::string(d.name), std::string(63, 'n'));
    EXPECT_EQ(std::string(d.description), std::string(127, 'd'));
    EXPECT_EQ(d.flags, DXDRV_PERSPECTIVE);  // emulation description: no hardware bit
    EXPECT_EQ(d.desc.dcmColorModel, static_cast<D3DCOLORMODEL>(D3DCOLOR_RGB));
    EXPECT_TRUE(d.guid == g);

    // A colour model in the HAL description makes the callback use that one. The Z-buffer bit
    // comes from its depth mask, and the perspective capability of the emulation description is
    // not mixed in.
    hal.dcmColorModel = D3DCOLOR_RGB;
    hal.dwDeviceZBufferBitDepth = DDBD_16;
    char name[] = "HAL", desc[] = "hardware";
    DX_DriverCallback(&g, desc, name, &hal, &hel, &list);
    EXPECT_EQ(list.drivers[1].flags, DXDRV_HARDWARE | DXDRV_ZBUFFER);  // the HAL lacks perspective here
    EXPECT_STREQ(list.drivers[1].name, "HAL");

    // These 13 calls bring the list to 15 entries. The next one fills the sixteenth and already
    // asks the enumeration to stop; a further call must not write past the array.
    for (int i = 2; i < 15; i++) EXPECT_EQ(DX_DriverCallback(&g, desc, name, &hal, &hel, &list), D3DENUMRET_OK);
    EXPECT_EQ(DX_DriverCallback(&g, desc, name, &hal, &hel, &list), D3DENUMRET_CANCEL);
    EXPECT_EQ(list.count, 16u);
    EXPECT_EQ(DX_DriverCallback(&g, desc, name, &hal, &hel, &list), D3DENUMRET_CANCEL);
    EXPECT_EQ(list.count, 16u);
}

TEST(DxCallbacks, DisplayModesStopAt128) {
    DxDisplayModeList list{};
    DDSURFACEDESC desc{};
    desc.dwWidth = 640;
    desc.dwHeight = 480;
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    // The 128th mode is stored and stops the enumeration in the same call. The extra call
    // afterwards must leave the count alone.
    for (int i = 0; i < 127; i++) ASSERT_EQ(DX_DisplayModeCallback(&desc, &list), DDENUMRET_OK);
    EXPECT_EQ(DX_DisplayModeCallback(&desc, &list), DDENUMRET_CANCEL);
    EXPECT_EQ(DX_DisplayModeCallback(&desc, &list), DDENUMRET_CANCEL);
    EXPECT_EQ(list.count, 128u);
    EXPECT_EQ(list.modes[127].bpp, 16u);

    DxDisplayMode a{800, 600, 8}, b{320, 200, 16}, c{640, 400, 16}, d{640, 480, 16};
    EXPECT_LT(DX_CompareDisplayModes(&a, &b), 0);  // depth first
    EXPECT_LT(DX_CompareDisplayModes(&b, &c), 0);
    EXPECT_LT(DX_CompareDisplayModes(&c, &d), 0);
    EXPECT_EQ(DX_CompareDisplayModes(&d, &d), 0);
}

// The first component goes into the lowest byte and the fourth into the highest. 0.5 * 255 is
// 127.5 and is cut to 0x7F, so {1, 0.5, 0, 0.5} becomes 7F 00 7F FF from high to low.
TEST(DxColour, BackColourPacking) {
    DxSystem sys{};
    const float c1[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    DX_SystemSetBackColour(&sys, c1);
    EXPECT_EQ(sys.back_colour, 0x7F007FFFu);
    const float c2[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    DX_SystemSetBackColour(&sys, c2);
    EXPECT_EQ(sys.back_colour, 0x7F7F7F7Fu);
}

TEST(DxColour, Converter) {
    // An empty mask gives 0, the same as a mask whose top bit is set, so the result alone cannot
    // tell a missing channel from one at the top. For 0xF800 the highest bit is 15, which leaves
    // 16 zeros above it.
    EXPECT_EQ(DX_MaskLeadingZeros(0), 0u);
    EXPECT_EQ(DX_MaskLeadingZeros(0xF800), 16u);
    EXPECT_EQ(DX_MaskLeadingZeros(0x80000000u), 0u);
    EXPECT_EQ(DX_MaskLeadingZeros(1), 31u);

    // The source format is the bit count followed by the red, green, blue and alpha masks.
    const uint32_t src565[5] = {16, 0xF800, 0x07E0, 0x001F, 0};
    DDPIXELFORMAT rgb888{};
    rgb888.dwRBitMask = 0xFF0000;
    rgb888.dwGBitMask = 0x00FF00;
    rgb888.dwBBitMask = 0x0000FF;
    DxColourConverter conv;
    EXPECT_EQ(DX_MakeColourConverter(&conv, src565, &rgb888), 1);
    // A narrow channel is aligned to the top of the wider one and the low bits stay 0: five bits
    // of red become 0xF8, not 0xFF. White therefore converts to 0xF8FCF8.
    EXPECT_EQ(DX_ConvertColour(&conv, 0xF800), 0xF80000u);
    EXPECT_EQ(DX_ConvertColour(&conv, 0x07E0), 0x00FC00u);
    EXPECT_EQ(DX_ConvertColour(&conv, 0xFFFF), 0xF8FCF8u);

    // 8-8-8-8 into 1-5-5-5: only the top bits survive.
    const uint32_t src8888[5] = {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    DDPIXELFORMAT argb1555{};
    argb1555.dwRBitMask = 0x7C00;
    argb1555.dwGBitMask = 0x03E0;
    argb1555.dwBBitMask = 0x001F;
    argb1555.dwRGBAlphaBitMask = 0x8000;
    DX_MakeColourConverter(&conv, src8888, &argb1555);
    EXPECT_EQ(DX_ConvertColour(&conv, 0xFFFFFFFF), 0xFFFFu);
    EXPECT_EQ(DX_ConvertColour(&conv, 0x80FF0000), 0xFC00u);
    // Alpha 0x7F lacks its top bit and gives 0, and red 0x07 is lost when cut to five bits. Green
    // 0xFF becomes 0x03E0 and blue 0x08 becomes 1, which adds up to 0x03E1.
    EXPECT_EQ(DX_ConvertColour(&conv, 0x7F07FF08), 0x03E1u);

    // A channel the destination lacks is dropped.
    DDPIXELFORMAT noAlpha = argb1555;
    noAlpha.dwRGBAlphaBitMask = 0;
    DX_MakeColourConverter(&conv, src8888, &noAlpha);
    EXPECT_EQ(DX_ConvertColour(&conv, 0xFF000000), 0u);
}

// ---------------------------------------------------------------------------
// Fakes: counted objects whose calls can be made to fail

struct Faults {
    // The switches below are read at the moment of the call, so a test can change them between two
    // steps.
    bool get_caps = false;
    bool create_surface = false;
    bool surface2 = false;
    bool set_display_mode = false;
    bool add_attached = false;
    bool restore = false;
    bool set_palette_front = false;
    bool create_clipper = false;
    bool exclusive = false;
    int create_surface_ok = 1 << 30;  // successful CreateSurface calls before they fail
    // Copied into the pixel format of the surfaces the fake creates; adding the 8-bit palette flag
    // makes the back buffer count as palettized.
    DWORD back_pixel_flags = DDPF_RGB;
    DWORD desktop_width = 1024, desktop_height = 768, desktop_depth = 16;
};
Faults faults;
// Goes up in the constructor and down in the destructor of Counted, so a leaked reference shows as
// a number that stays too high.
int live_objects = 0;

template <typename Base>
struct Counted : Base {
    // The creator holds the first reference, as with real COM objects.
    ULONG refs = 1;
    Counted() { live_objects++; }
    // Release deletes through this base, so the destructor must be virtual; otherwise a
    // FakeSurface would not give back the objects it holds.
    virtual ~Counted() { live_objects--; }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        // The count is copied first because refs is gone once the object has deleted itself.
        ULONG n = --refs;
        if (n == 0) delete this;
        return n;
    }
};

struct FakeClipper : Counted<IDirectDrawClipper> {
    HRESULT SetHWnd(DWORD, HWND) override { return DD_OK; }
};

// GetEntries succeeds without filling the caller's array, so the tests look at the entries kept in
// the surface set instead.
struct FakePalette : Counted<IDirectDrawPalette> {
    PALETTEENTRY entries[256];
    HRESULT GetEntries(DWORD, DWORD, DWORD, LPPALETTEENTRY) override { return DD_OK; }
    HRESULT SetEntries(DWORD, DWORD, DWORD, LPPALETTEENTRY) override { return DD_OK; }
};

// Holds one reference each on its back buffer, its attached surface and its palette, and drops
// them in the destructor. Releasing the front surface of a flip chain can thus free the back
// buffer with it.
struct FakeSurface : Counted<IDirectDrawSurface2> {
    DDSURFACEDESC desc{};
    bool lost = false;
    int restores = 0;
    FakeSurface* back = nullptr;
    FakeSurface* attached = nullptr;
    IDirectDrawPalette* palette = nullptr;
    explicit FakeSurface(const DDSURFACEDESC& d) : desc(d) {}
    ~FakeSurface() override {
        if (back) back->Release();
        if (attached) attached->Release();
        if (palette) palette->Release();
    }
    // Answers just the Surface2 interface, with a new reference to the same object. Other requests
    // are refused, which is why creating a Direct3D device on these fakes fails.
    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IDirectDrawSurface2 && !faults.surface2) {
            AddRef();
            *out = static_cast<IDirectDrawSurface2*>(this);
            return DD_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE s) override {
        if (faults.add_attached) return DDERR_CANNOTATTACHSURFACE;
        // The attachment keeps its own reference, so the Z buffer stays alive even if the holder
        // lets go first.
        s->AddRef();
        attached = static_cast<FakeSurface*>(s);
        return DD_OK;
    }
    HRESULT Blt(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDBLTFX) override { return DD_OK; }
    HRESULT BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE, LPRECT, DWORD) override { return DD_OK; }
    HRESULT Flip(LPDIRECTDRAWSURFACE, DWORD) override { return DD_OK; }
    // Hands out a new reference that the caller has to release. A surface made without
    // DDSCAPS_FLIP has no back buffer and reports not found.
    HRESULT GetAttachedSurface(LPDDSCAPS, LPDIRECTDRAWSURFACE* out) override {
        if (!back) return DDERR_NOTFOUND;
        back->AddRef();
        *out = back;
        return DD_OK;
    }
    HRESULT GetDC(HDC*) override { return DDERR_UNSUPPORTED; }
    HRESULT GetPalette(LPDIRECTDRAWPALETTE*) override { return DDERR_NOPALETTEATTACHED; }
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC out) override {
        *out = desc;
        return DD_OK;
    }
    HRESULT IsLost() override { return lost ? DDERR_SURFACELOST : DD_OK; }
    HRESULT Lock(LPRECT, LPDDSURFACEDESC, DWORD, HANDLE) override { return DDERR_UNSUPPORTED; }
    HRESULT ReleaseDC(HDC) override { return DD_OK; }
    HRESULT Restore() override {
        // Counted before the fault is looked at, so restores is the number of attempts and not of
        // successes.
        restores++;
        if (faults.restore) return DDERR_WRONGMODE;
        lost = false;
        return DD_OK;
    }
    HRESULT SetClipper(LPDIRECTDRAWCLIPPER) override { return DD_OK; }
    HRESULT SetColorKey(DWORD, LPDDCOLORKEY) override { return DD_OK; }
    HRESULT SetPalette(LPDIRECTDRAWPALETTE p) override {
        // Fails for the front surface alone, so a palette can already be attached to the back
        // buffer when the error occurs.
        if (faults.set_palette_front && (desc.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE)) return DDERR_GENERIC;
        // The new reference is taken before the old palette is released, so setting the same
        // palette twice cannot free it in between.
        p->AddRef();
        if (palette) palette->Release();
        palette = p;
        return DD_OK;
    }
    HRESULT Unlock(LPVOID) override { return DD_OK; }
    HRESULT PageLock(DWORD) override { return DD_OK; }
    HRESULT PageUnlock(DWORD) override { return DD_OK; }
};

struct FakeDD : Counted<IDirectDraw2> {
    DWORD width = 0, height = 0, depth = 0;  // the mode in force; 0: the desktop
    std::vector<FakeSurface*> made;  // may dangle once released
    DDSURFACEDESC last_desc{};
    HRESULT CreateClipper(DWORD, LPDIRECTDRAWCLIPPER* out, IUnknown*) override {
        if (faults.create_clipper) return DDERR_OUTOFMEMORY;
        *out = new FakeClipper;
        return DD_OK;
    }
    HRESULT CreatePalette(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE* out, IUnknown*) override {
        *out = new FakePalette;
        return DD_OK;
    }
    HRESULT CreateSurface(LPDDSURFACEDESC d, LPDIRECTDRAWSURFACE* out, IUnknown*) override {
        // create_surface_ok counts the calls that still succeed: with 1 the first call passes and
        // the second fails. When create_surface is set, the count is not touched.
        if (faults.create_surface || faults.create_surface_ok-- <= 0) return DDERR_OUTOFVIDEOMEMORY;
        DDSURFACEDESC full = *d;
        full.ddpfPixelFormat.dwFlags = faults.back_pixel_flags;
        last_desc = full;
        auto* s = new FakeSurface(full);
        // A flip request makes the back buffer in the same call. It gets its own capabilities and
        // is reached through the front surface, so made lists the front alone.
        if (d->ddsCaps.dwCaps & DDSCAPS_FLIP) {
            DDSURFACEDESC bd = full;
            bd.ddsCaps.dwCaps = DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE | DDSCAPS_FLIP;
            s->back = new FakeSurface(bd);
        }
        made.push_back(s);
        *out = s;
        return DD_OK;
    }
    HRESULT EnumDisplayModes(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMMODESCALLBACK) override { return DD_OK; }
    // Reports 3D in the driver and none in the emulation. The driver's video memory is 0, so a
    // total of 1234 can have come from the emulation caps alone.
    HRESULT GetCaps(LPDDCAPS driver, LPDDCAPS emulation) override {
        if (faults.get_caps) return DDERR_INVALIDPARAMS;
        driver->dwCaps = DDCAPS_3D;
        emulation->dwCaps = 0;
        driver->dwVidMemTotal = 0;
        emulation->dwVidMemTotal = 1234;
        return DD_OK;
    }
    HRESULT GetDisplayMode(LPDDSURFACEDESC d) override {
        d->dwWidth = width ? width : faults.desktop_width;
        d->dwHeight = height ? height : faults.desktop_height;
        d->ddpfPixelFormat.dwRGBBitCount = depth ? depth : faults.desktop_depth;
        return DD_OK;
    }
    HRESULT RestoreDisplayMode() override { return DD_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD flags) override {
        // Refuses the exclusive level and nothing else, so windowed use still works with this
        // fault on.
        return faults.exclusive && (flags & DDSCL_EXCLUSIVE) ? DDERR_EXCLUSIVEMODEALREADYSET : DD_OK;
    }
    // Forwards to the long form, so the fault and the recorded mode work whichever overload the
    // engine calls.
    HRESULT SetDisplayMode(DWORD w, DWORD h, DWORD bpp) override { return SetDisplayMode(w, h, bpp, 0, 0); }
    HRESULT SetDisplayMode(DWORD w, DWORD h, DWORD bpp, DWORD, DWORD) override {
        if (faults.set_display_mode) return DDERR_INVALIDMODE;
        width = w;
        height = h;
        depth = bpp;
        return DD_OK;
    }
    HRESULT GetAvailableVidMem(LPDDSCAPS, LPDWORD total, LPDWORD free) override {
        *total = 4000000;
        *free = 3000000;
        return DD_OK;
    }
};

// Gives each test a DxDirectDraw around a fresh fake. TearDown closes it and expects no live
// object, so each test also checks for leaks and has to release its own surfaces first.
class DxFakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        faults = Faults{};
        live_objects = 0;
        // dd and dd2 are two interfaces with a reference each. The object is born with one, and
        // the AddRef below supplies the other.
        dd.dd2 = fake = new FakeDD;
        dd.dd = fake;
        fake->AddRef();
        // The list is a ring with dd.surfaces as its head. It has to be initialised before a
        // holder is linked in, and ListLength stops when it comes back to the head.
        REG_ListInit(&dd.surfaces);
        testing::internal::CaptureStderr();
    }
    void TearDown() override {
        // Ends the capture begun in SetUp; gtest allows one stderr capture at a time, so leaving
        // it open would break the next test.
        log = testing::internal::GetCapturedStderr();
        DX_DirectDrawClose(&dd);
        EXPECT_EQ(live_objects, 0) << "objects left alive";
    }
    size_t ListLength() {
        size_t n = 0;
        for (RegLink* l = dd.surfaces.next; l != &dd.surfaces; l = l->next) n++;
        return n;
    }
    DDSURFACEDESC Plain() {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = 8;
        d.dwHeight = 8;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        return d;
    }
    // full_screen stays 0 from the zero fill. The mode is 1024x768x16 while the render size is the
    // one asked for, so a test can see which of the two a surface was made from.
    DxModeRecord Windowed(uint32_t w, uint32_t h) {
        DxModeRecord m{};
        m.width = 1024;
        m.height = 768;
        m.depth = 16;
        m.render_width = w;
        m.render_height = h;
        return m;
    }
    DxDirectDraw dd{};
    FakeDD* fake = nullptr;
    std::string log;
};

// DX_AddDrawDevice takes over the reference passed in, whether it returns 1 or 0, so the test
// releases none of them. A null GUID marks the primary device, and on failure the list stays as it
// was.
TEST_F(DxFakeTest, DrawDeviceIsReleasedWhetherOrNotItsCapsAnswer) {
    DxDrawDeviceList list{};
    auto* a = new FakeDD;
    EXPECT_EQ(DX_AddDrawDevice(&list, nullptr, a), 1);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.devices[0].flags, DXDD_PRIMARY | DXDD_3D | DXDD_3D_HARDWARE);
    EXPECT_EQ(list.devices[0].guid_ptr, nullptr);
    EXPECT_EQ(list.devices[0].vid_mem_total, 1234u);  // the driver said 0

    GUID g{9, 9, 9, {9}};
    faults.get_caps = true;
    auto* b = new FakeDD;
    EXPECT_EQ(DX_AddDrawDevice(&list, &g, b), 0);
    EXPECT_EQ(list.count, 1u);
    faults.get_caps = false;
    EXPECT_EQ(DX_AddDrawDevice(&list, &g, new FakeDD), 1);
    // guid_ptr must point at the copy inside the entry, not at the caller's g, which may be gone
    // by the time the device is opened.
    EXPECT_EQ(list.devices[1].guid_ptr, &list.devices[1].guid);
    EXPECT_EQ(list.devices[1].flags & DXDD_PRIMARY, 0u);
    // a, b and the third were all released (checked in TearDown).
}

TEST_F(DxFakeTest, HolderCreateAndReleaseCountEveryReference) {
    DxSurfaceHolder h{};
    DDSURFACEDESC d = Plain();
    ASSERT_EQ(DX_SurfaceHolderCreate(&h, &d, &dd), 1);
    EXPECT_EQ(h.in_use, 1u);
    EXPECT_EQ(ListLength(), 1u);
    // Both pointers lead to one object but count as separate references, so the release has to
    // give back two.
    EXPECT_EQ(static_cast<void*>(h.surface), static_cast<void*>(h.surface2));
    EXPECT_EQ(DX_SurfaceHolderRelease(&h, &dd), 1);
    EXPECT_EQ(h.in_use, 0u);
    EXPECT_EQ(h.surface, nullptr);
    EXPECT_EQ(ListLength(), 0u);
    EXPECT_EQ(live_objects, 1);  // only the DirectDraw object
    EXPECT_EQ(DX_SurfaceHolderRelease(&h, &dd), 1);  // not in use: left alone
}

// In the first case nothing is created. In the second the surface exists but its Surface2 query
// fails, and the create step has to release it again itself.
TEST_F(DxFakeTest, FailedHolderKeepsNullInterfacesAndReleasesSafely) {
    struct Case {
        bool create_fails, surface2_fails;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        faults.create_surface = c.create_fails;
        faults.surface2 = c.surface2_fails;
        DxSurfaceHolder h{};
        DDSURFACEDESC d = Plain();
        EXPECT_EQ(DX_SurfaceHolderCreate(&h, &d, &dd), 0);
        EXPECT_EQ(h.in_use, 1u);  // stays listed until released
        EXPECT_EQ(ListLength(), 1u);
        EXPECT_EQ(h.surface, nullptr);
        EXPECT_EQ(h.surface2, nullptr);
        EXPECT_EQ(live_objects, 1);  // a surface made before the failed query is gone
        // Unlinks the failed holder. Without this the list would keep a link into h after the loop
        // body has ended.
        EXPECT_EQ(DX_SurfaceHolderRelease(&h, &dd), 1);
        EXPECT_EQ(ListLength(), 0u);
    }
}

TEST_F(DxFakeTest, ReusedHolderGivesBackItsSurface) {
    DxSurfaceHolder h{};
    DDSURFACEDESC d = Plain();
    ASSERT_EQ(DX_SurfaceHolderCreate(&h, &d, &dd), 1);
    // Creating into a holder already in use fails, and the old surface is released as well. The
    // holder stays linked until the release below.
    EXPECT_EQ(DX_SurfaceHolderCreate(&h, &d, &dd), 0);
    EXPECT_EQ(h.surface, nullptr);
    EXPECT_EQ(live_objects, 1);
    EXPECT_EQ(DX_SurfaceHolderRelease(&h, &dd), 1);  // null interfaces are skipped
    EXPECT_EQ(ListLength(), 0u);
}

// Restore is called on lost surfaces alone, so h[1] stays at 0. The walk has to follow the order
// of creation: when h[0] cannot be restored, s2 is not reached and its count stays at 1.
TEST_F(DxFakeTest, RestoreWalksTheListAndStopsAtAFailure) {
    DxSurfaceHolder h[3] = {};
    DDSURFACEDESC d = Plain();
    for (auto& x : h) ASSERT_EQ(DX_SurfaceHolderCreate(&x, &d, &dd), 1);
    auto* s0 = static_cast<FakeSurface*>(h[0].surface);
    auto* s2 = static_cast<FakeSurface*>(h[2].surface);
    s0->lost = s2->lost = true;
    EXPECT_EQ(DX_RestoreSurfaces(&dd), 1);
    EXPECT_EQ(s0->restores, 1);
    EXPECT_EQ(static_cast<FakeSurface*>(h[1].surface)->restores, 0);
    EXPECT_EQ(s2->restores, 1);

    s0->lost = s2->lost = true;
    faults.restore = true;
    EXPECT_EQ(DX_RestoreSurfaces(&dd), 0);
    EXPECT_EQ(s2->restores, 1);  // stopped at the first
    // The holders are local, so they must leave the list before the test returns.
    for (auto& x : h) DX_SurfaceHolderRelease(&x, &dd);
}

// modes.chosen is 0 from the zero fill, which selects the single entry. After a refusal the record
// holds the mode still in force, here the 1024x768x16 desktop, so that later steps do not build
// surfaces for a size that was not set. full_screen nevertheless stays 1.
TEST_F(DxFakeTest, RefusedDisplayModeLeavesTheModeInForce) {
    DxDisplayModeList modes{};
    modes.modes[modes.count++] = {640, 480, 16};
    DxModeRecord m{};
    faults.set_display_mode = true;
    EXPECT_EQ(DX_ModeEnter(&m, &modes, &dd, 1, nullptr, 640, 480), 0);
    EXPECT_EQ(m.width, 1024u);
    EXPECT_EQ(m.height, 768u);
    EXPECT_EQ(m.depth, 16u);
    EXPECT_EQ(m.render_width, 1024u);
    EXPECT_EQ(m.full_screen, 1u);

    faults.set_display_mode = false;
    // The same promise when the exclusive level is refused instead of the mode.
    faults.exclusive = true;
    EXPECT_EQ(DX_ModeEnter(&m, &modes, &dd, 1, nullptr, 640, 480), 0);
    EXPECT_EQ(m.width, 1024u);
    EXPECT_EQ(m.render_height, 768u);

    faults.exclusive = false;
    EXPECT_EQ(DX_ModeEnter(&m, &modes, &dd, 1, nullptr, 640, 480), 1);
    EXPECT_EQ(m.width, 640u);
    EXPECT_EQ(m.render_height, 480u);
    EXPECT_EQ(fake->width, 640u);

    // Windowed: the desktop mode, and the asked size without a window.
    EXPECT_EQ(DX_ModeEnter(&m, &modes, &dd, 0, nullptr, 320, 200), 1);
    EXPECT_EQ(m.full_screen, 0u);
    EXPECT_EQ(m.width, 640u);  // what the fake now reports as in force
    EXPECT_EQ(m.render_width, 320u);
    EXPECT_EQ(m.render_height, 200u);
}

// A windowed set takes two CreateSurface calls, the primary and then an off-screen back buffer of
// the render size. The last argument asks for system memory, which affects the back buffer and not
// the primary.
TEST_F(DxFakeTest, WindowedSurfacesAndTheirRelease) {
    DxSurfaceSet set{};
    DxModeRecord m = Windowed(320, 200);
    ASSERT_EQ(DX_SurfacesCreate(&set, &m, &dd, 1), 1);
    ASSERT_EQ(fake->made.size(), 2u);
    EXPECT_EQ(fake->made[0]->desc.ddsCaps.dwCaps, DDSCAPS_PRIMARYSURFACE);  // a simple primary stays put
    EXPECT_EQ(fake->made[1]->desc.ddsCaps.dwCaps, DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(fake->made[1]->desc.dwWidth, 320u);
    EXPECT_EQ(fake->made[1]->refs, 3u);  // holder, its Surface2, the set's own reference
    EXPECT_NE(set.clipper, nullptr);
    EXPECT_EQ(set.palettized, 0u);
    EXPECT_EQ(ListLength(), 2u);
    DX_SurfacesRelease(&set, &dd);
    EXPECT_EQ(live_objects, 1);
    EXPECT_EQ(ListLength(), 0u);
}

// The cases fail in turn at the primary, at the windowed back buffer, at the clipper once both
// surfaces exist, and at the full-screen chain. Whatever was made before has to be gone
// afterwards, leaving just the DirectDraw object.
TEST_F(DxFakeTest, FailedSurfaceStepsReleaseWhatWasMade) {
    struct Case {
        int creates_ok;
        bool clipper_fails;
        uint32_t full_screen;
    } cases[] = {{0, false, 0}, {1, false, 0}, {2, true, 0}, {0, false, 1}};
    for (const Case& c : cases) {
        faults.create_surface_ok = c.creates_ok;
        faults.create_clipper = c.clipper_fails;
        DxSurfaceSet set{};
        DxModeRecord m = Windowed(320, 200);
        m.full_screen = c.full_screen;
        EXPECT_EQ(DX_SurfacesCreate(&set, &m, &dd, 0), 0);
        EXPECT_EQ(live_objects, 1) << c.creates_ok;
        EXPECT_EQ(ListLength(), 0u);
        EXPECT_EQ(set.back, nullptr);
        EXPECT_EQ(set.clipper, nullptr);

        // The later steps run on and must not touch the missing surfaces.
        DxDriverInfo drv{};
        drv.flags = DXDRV_ZBUFFER;
        drv.desc.dwDeviceZBufferBitDepth = DDBD_16;
        // Surface creation works again from here, so the Z buffer step has to fail because the
        // back buffer is missing and not because of the injected fault.
        faults.create_surface_ok = 1 << 30;
        EXPECT_EQ(DX_ZBufferCreate(&set, &m, &dd, &drv), 0);
        DxD3DDevice dev{};
        EXPECT_EQ(DX_D3DDeviceCreate(&dev, &set, &drv), 0);
        EXPECT_EQ(live_objects, 1);
    }
}

// One CreateSurface call yields the whole flip chain, and no clipper is needed. From the depths 16
// and 32 the Z buffer takes the larger, and the hardware driver puts it in video memory. It is
// attached to the back buffer, where the rendering takes place.
TEST_F(DxFakeTest, FullScreenChainZBufferAndDevice) {
    DxSurfaceSet set{};
    DxModeRecord m = Windowed(640, 480);
    m.full_screen = 1;
    ASSERT_EQ(DX_SurfacesCreate(&set, &m, &dd, 0), 1);
    ASSERT_EQ(fake->made.size(), 1u);
    EXPECT_EQ(set.back, fake->made[0]->back);
    EXPECT_EQ(set.clipper, nullptr);

    DxDriverInfo drv{};
    drv.flags = DXDRV_ZBUFFER | DXDRV_HARDWARE;
    drv.desc.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_32;
    ASSERT_EQ(DX_ZBufferCreate(&set, &m, &dd, &drv), 1);
    FakeSurface* z = fake->made.back();
    EXPECT_EQ(z->desc.dwZBufferBitDepth, 32u);
    EXPECT_EQ(z->desc.ddsCaps.dwCaps, DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(z->desc.dwWidth, 640u);
    EXPECT_EQ(fake->made[0]->back->attached, z);

    DxD3DDevice dev{};
    EXPECT_EQ(DX_D3DDeviceCreate(&dev, &set, &drv), 0);  // the fake offers no device interface
    EXPECT_EQ(dev.device, nullptr);
    // Releasing a device that could not be created has to be harmless.
    DX_D3DDeviceRelease(&dev);
    DX_SurfacesRelease(&set, &dd);
    EXPECT_EQ(live_objects, 1);
}

TEST_F(DxFakeTest, ZBufferChoicesAndFailures) {
    DxSurfaceSet set{};
    DxModeRecord m = Windowed(64, 32);
    ASSERT_EQ(DX_SurfacesCreate(&set, &m, &dd, 0), 1);
    DxDriverInfo drv{};
    // A driver without a Z buffer counts as success with set.z left null, so callers must test the
    // pointer and not just the result.
    EXPECT_EQ(DX_ZBufferCreate(&set, &m, &dd, &drv), 1);  // no Z support: nothing to make
    EXPECT_EQ(set.z, nullptr);

    drv.flags = DXDRV_ZBUFFER;
    // The driver claims a Z buffer but offers no depth the step accepts, which is a failure.
    drv.desc.dwDeviceZBufferBitDepth = DDBD_2;
    EXPECT_EQ(DX_ZBufferCreate(&set, &m, &dd, &drv), 0);

    drv.desc.dwDeviceZBufferBitDepth = DDBD_8 | DDBD_24;
    faults.add_attached = true;
    EXPECT_EQ(DX_ZBufferCreate(&set, &m, &dd, &drv), 0);
    EXPECT_EQ(set.z, nullptr);
    EXPECT_EQ(set.z_holder.in_use, 0u);
    // The refused Z buffer is already released, so its pointer in made must not be followed;
    // last_desc still holds what was asked for. 24 is the deeper of 8 and 24, and without the
    // hardware flag system memory is used.
    EXPECT_EQ(fake->last_desc.dwZBufferBitDepth, 24u);
    EXPECT_EQ(fake->last_desc.ddsCaps.dwCaps, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY);
    DX_SurfacesRelease(&set, &dd);
    EXPECT_EQ(live_objects, 1);
}

// In a window the first and last 10 entries are read-only, matching the 20 static colours Windows
// keeps, so 10 to 245 are free. In full screen that holds for 0 and 255 alone.
TEST_F(DxFakeTest, PaletteOfAnEightBitBackBuffer) {
    faults.back_pixel_flags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    for (uint32_t full : {0u, 1u}) {
        DxSurfaceSet set{};
        DxModeRecord m = Windowed(64, 32);
        m.full_screen = full;
        ASSERT_EQ(DX_SurfacesCreate(&set, &m, &dd, 0), 1);
        EXPECT_EQ(set.palettized, 1u);
        ASSERT_NE(set.palette, nullptr);
        const int fixed = full ? 1 : 10;
        for (int i = 0; i < 256; i++) {
            const BYTE want = (i < fixed || i >= 256 - fixed) ? D3DPAL_READONLY : PC_RESERVED;
            EXPECT_EQ(set.entries[i].peFlags, want) << "entry " << i;
        }
        DX_SurfacesRelease(&set, &dd);
        EXPECT_EQ(live_objects, 1);
    }

    // A failed palette step releases the palette only.
    faults.set_palette_front = true;
    DxSurfaceSet set{};
    DxModeRecord m = Windowed(64, 32);
    ASSERT_EQ(DX_SurfacesCreate(&set, &m, &dd, 0), 1);
    EXPECT_EQ(set.palette, nullptr);
    EXPECT_NE(set.back, nullptr);
    DX_SurfacesRelease(&set, &dd);
}

TEST_F(DxFakeTest, TextureMemoryOnlyForHardware3D) {
    // The start value of 1 shows that both outputs are written. Without a hardware 3D device the
    // call still succeeds, but it reports 0 for both.
    uint32_t total = 1, free = 1;
    EXPECT_EQ(DX_DDSystemGetAvailableTexMem(&dd, &total, &free), 1);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(free, 0u);
    dd.device.flags = DXDD_3D_HARDWARE;
    EXPECT_EQ(DX_DDSystemGetAvailableTexMem(&dd, &total, &free), 1);
    EXPECT_EQ(total, 4000000u);
    EXPECT_EQ(free, 3000000u);
}

}  // namespace

// ---------------------------------------------------------------------------
// Against the stand-in's default machine

namespace {

// Opens a real DxSystem on the simulated machine. TearDown closes it if a test has not, then
// destroys the window, and shuts memory down last.
class DxStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 4 << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    }
    void TearDown() override {
        if (sys) DX_SystemClose(&sys);
        if (window) DestroyWindow(window);
        MEM_ShutDown();
    }
    // May be used again in one test after DX_SystemClose, which sets sys back to null.
    void Open(uint32_t creation_flags) {
        const TagWord tags[] = {DXTAG_CREATION_FLAGS, creation_flags, TAG_END};
        ASSERT_EQ(DX_SystemOpen(&sys, tags), 0);
        ASSERT_NE(sys, nullptr);
    }
    HWND MakeWindow(int w, int h) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "DxSetupTest";
        // From the second test on the class already exists and this call fails. The result is not
        // looked at because the first registration still serves.
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "DxSetupTest", "dx", WS_OVERLAPPEDWINDOW, 0, 0, w, h, nullptr, nullptr, nullptr,
                                 nullptr);
        return window;
    }
    DxSystem* sys = nullptr;
    HWND window = nullptr;
};

TEST_F(DxStandInTest, OpenListsDevicesModesAndDrivers) {
    // Set to a non-zero value first, so that reading 0 after the open proves the reset.
    IK3d_RenderModeSet(0, 0xE000);
    Open(CF_HARDWARE);
    EXPECT_EQ(sys->software, 0u);
    EXPECT_EQ(sys->primary, 0u);
    EXPECT_EQ(IK3d_RenderModeGet(0), 0u);  // render modes were reset
    EXPECT_EQ(sys->back_colour, 0x7F7F7F7Fu);
    ASSERT_GE(sys->draw_devices.count, 1u);
    EXPECT_NE(sys->directdraw.dd2, nullptr);
    EXPECT_NE(sys->d3d, nullptr);

    ASSERT_GT(sys->modes.count, 1u);
    // Strictly less means that the list is sorted and holds no mode twice.
    for (uint32_t i = 1; i < sys->modes.count; i++)
        EXPECT_LT(DX_CompareDisplayModes(&sys->modes.modes[i - 1], &sys->modes.modes[i]), 0);
    EXPECT_EQ(DX_ChooseDisplayMode(&sys->modes, 640, 400, 16), 1);

    ASSERT_GE(sys->drivers.count, 2u);
    const uint32_t d = DX_ChooseDriver(&sys->drivers, 16, 0, sys->software);
    EXPECT_TRUE(sys->drivers.drivers[d].flags & DXDRV_HARDWARE);
    EXPECT_TRUE(sys->drivers.drivers[d].flags & DXDRV_PERSPECTIVE);
    const uint32_t sw = DX_ChooseDriver(&sys->drivers, 16, 0, 1);
    EXPECT_FALSE(sys->drivers.drivers[sw].flags & DXDRV_HARDWARE);
    for (uint32_t i = 0; i < sys->drivers.count; i++) EXPECT_LT(strlen(sys->drivers.drivers[i].name), 64u);
}

// DXTAG_CREATION_FLAGS takes a value, while the other tags stand alone. They are applied from left
// to right, so in the last case the second flags word, 0, wipes out hardware and chunked. With no
// tags at all the system opens for software on the primary driver.
TEST_F(DxStandInTest, CreationFlagsAndTags) {
    struct Case {
        std::vector<TagWord> tags;
        uint32_t software, primary, system_memory, chunk;
    } cases[] = {
        {{TAG_END}, 1, 1, 0, 0},
        {{DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END}, 0, 0, 0, 0},
        {{DXTAG_CREATION_FLAGS, CF_HARDWARE | CF_PRIMARY | CF_CHUNKED, TAG_END}, 0, 1, 0, 1},
        // System memory forces software, and software the primary driver.
        {{DXTAG_CREATION_FLAGS, CF_HARDWARE | CF_SYSTEM_MEMORY, TAG_END}, 1, 1, 1, 0},
        {{DXTAG_CREATION_FLAGS, CF_HARDWARE, DXTAG_SOFTWARE, TAG_END}, 1, 1, 0, 0},
        {{DXTAG_CREATION_FLAGS, CF_HARDWARE, DXTAG_PRIMARY, DXTAG_CHUNKED, TAG_END}, 0, 1, 0, 1},
        {{DXTAG_CREATION_FLAGS, CF_HARDWARE, DXTAG_SYSTEM_MEMORY, TAG_END}, 1, 1, 1, 0},
        // A flags word replaces what the tags before it asked.
        {{DXTAG_PRIMARY, DXTAG_CHUNKED, DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END}, 0, 0, 0, 0},
        {{DXTAG_CREATION_FLAGS, CF_HARDWARE | CF_CHUNKED, DXTAG_CREATION_FLAGS, 0, TAG_END}, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(DX_SystemOpen(&sys, c.tags.data()), 0);
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->software, c.software);
        EXPECT_EQ(sys->primary, c.primary);
        EXPECT_EQ(sys->system_memory, c.system_memory);
        EXPECT_EQ(sys->chunk_option, c.chunk);
        // Closing sets the pointer to null, which lets the next case open a new system into it.
        EXPECT_EQ(DX_SystemClose(&sys), 0);
        EXPECT_EQ(sys, nullptr);
    }
}

// With a window given, the render size is its client area, not the 640x400 asked for and not the
// outer 400x300.
TEST_F(DxStandInTest, WindowedDeviceSteps) {
    Open(CF_HARDWARE);
    HWND w = MakeWindow(400, 300);
    ASSERT_NE(w, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));

    DX_ChooseDisplayMode(&sys->modes, 640, 400, 16);
    const uint32_t drv = DX_ChooseDriver(&sys->drivers, 16, 0, sys->software);
    DxModeRecord mode{};
    ASSERT_EQ(DX_ModeEnter(&mode, &sys->modes, &sys->directdraw, 0, w, 640, 400), 1);
    EXPECT_EQ(mode.full_screen, 0u);
    EXPECT_EQ(mode.depth, 16u);
    EXPECT_EQ(mode.render_width, static_cast<uint32_t>(client.right - client.left));
    EXPECT_EQ(mode.render_height, static_cast<uint32_t>(client.bottom - client.top));

    // Read before the surfaces exist, as the mark that free memory must not exceed once they have
    // been made.
    uint32_t total0 = 0, free0 = 0;
    ASSERT_EQ(DX_DDSystemGetAvailableTexMem(&sys->directdraw, &total0, &free0), 1);

    DxSurfaceSet set{};
    ASSERT_EQ(DX_SurfacesCreate(&set, &mode, &sys->directdraw, sys->system_memory), 1);
    EXPECT_NE(set.front, nullptr);
    EXPECT_NE(set.clipper, nullptr);
    EXPECT_EQ(set.back_desc.dwWidth, mode.render_width);
    EXPECT_EQ(set.back_desc.dwHeight, mode.render_height);
    EXPECT_EQ(set.palettized, 0u);
    ASSERT_EQ(DX_ZBufferCreate(&set, &mode, &sys->directdraw, &sys->drivers.drivers[drv]), 1);
    EXPECT_NE(set.z, nullptr);
    EXPECT_EQ(set.z_desc.dwWidth, mode.render_width);

    DxD3DDevice dev{};
    ASSERT_EQ(DX_D3DDeviceCreate(&dev, &set, &sys->drivers.drivers[drv]), 1);
    EXPECT_NE(dev.device, nullptr);

    uint32_t total = 0, free = 0;
    ASSERT_EQ(DX_DDSystemGetAvailableTexMem(&sys->directdraw, &total, &free), 1);
    // Without hardware 3D both numbers are 0, so the comparison would say nothing.
    if (sys->directdraw.device.flags & DXDD_3D_HARDWARE) {
        EXPECT_GT(total, 0u);
        EXPECT_LE(free, free0);
    }
    EXPECT_EQ(DX_RestoreSurfaces(&sys->directdraw), 1);

    // The device goes before the surfaces it renders to. The empty list afterwards proves that the
    // three holders were unlinked.
    DX_D3DDeviceRelease(&dev);
    DX_SurfacesRelease(&set, &sys->directdraw);
    EXPECT_EQ(REG_ListNotEmpty(&sys->directdraw.surfaces), 0);
    EXPECT_EQ(DX_ModeLeave(&mode, &sys->directdraw), 1);
}

// In full screen the render size is that of the mode, not of the 200x100 window.
TEST_F(DxStandInTest, FullScreenFlipChain) {
    Open(CF_HARDWARE);
    HWND w = MakeWindow(200, 100);
    ASSERT_NE(w, nullptr);
    DX_ChooseDisplayMode(&sys->modes, 640, 480, 16);
    DxModeRecord mode{};
    ASSERT_EQ(DX_ModeEnter(&mode, &sys->modes, &sys->directdraw, 1, w, 640, 480), 1);
    EXPECT_EQ(mode.width, 640u);
    EXPECT_EQ(mode.render_height, 480u);

    DxSurfaceSet set{};
    ASSERT_EQ(DX_SurfacesCreate(&set, &mode, &sys->directdraw, 0), 1);
    ASSERT_NE(set.back, nullptr);
    EXPECT_NE(set.back, set.front);
    EXPECT_EQ(set.back_desc.dwWidth, 640u);
    EXPECT_EQ(set.clipper, nullptr);
    DX_SurfacesRelease(&set, &sys->directdraw);
    EXPECT_EQ(DX_ModeLeave(&mode, &sys->directdraw), 1);

    // A mode the machine does not have is refused and the record keeps the mode in force.
    DxDisplayModeList odd{};
    // Built by hand so that the mode does not have to come from the enumeration. Its chosen index
    // is 0, the one entry.
    odd.modes[odd.count++] = {333, 222, 16};
    EXPECT_EQ(DX_ModeEnter(&mode, &odd, &sys->directdraw, 1, w, 333, 222), 0);
    EXPECT_NE(mode.width, 333u);
    // Leaving is allowed after a refused enter as well.
    EXPECT_EQ(DX_ModeLeave(&mode, &sys->directdraw), 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Against described machines

namespace {

// A primary card without 3D and a 3D-only card; the primary also has an 8-bit mode.
const char kTwoCards[] =
    "device display primary 2097152\n"
    "caps 40 0 0 0\n"
    "helcaps 40 40 40 40\n"
    "mode 640 480 8\n"
    "mode 640 480 16\n"
    "driver RGB hel 8,16 16 1 0 1\n"
    "device accel secondary 4194304\n"
    "caps 41 0 0 0\n"
    "helcaps 40 0 0 0\n"
    "mode 640 480 16\n"
    "driver HAL hal 16 16,32 1 1 1\n";

// Runs the same steps on the two cards described above. The machine has to be in place before
// Open, which does the enumeration.
class DxMachineTest : public DxStandInTest {
protected:
    void SetUp() override {
        DxStandInTest::SetUp();
        std::string error;
        ASSERT_TRUE(sysapi::ParseMachine(kTwoCards, &machine, &error)) << error;
        sysapi::SetMachineForTesting(&machine);
    }
    void TearDown() override {
        // The base closes the system while the described machine is still set. The pointer is
        // cleared afterwards because machine dies with the fixture.
        DxStandInTest::TearDown();
        sysapi::SetMachineForTesting(nullptr);
    }
    sysapi::Machine machine;
};

// The primary card has no 3D caps, so a hardware request goes to entry 1, and the driver list
// holds the HAL driver of that card alone. With CF_PRIMARY or in software the choice is entry 0.
TEST_F(DxMachineTest, HardwareRequestChoosesTheThreeDCard) {
    Open(CF_HARDWARE);
    ASSERT_EQ(sys->draw_devices.count, 2u);
    EXPECT_EQ(sys->draw_devices.devices[0].flags, DXDD_PRIMARY);
    EXPECT_EQ(sys->draw_devices.devices[1].flags, DXDD_3D | DXDD_3D_HARDWARE);
    EXPECT_EQ(sys->draw_devices.chosen, 1u);
    // The chosen entry is copied out of the list, so its pointer has to be moved to the GUID
    // inside the copy. The primary device keeps a null pointer instead.
    EXPECT_EQ(sys->directdraw.device.guid_ptr, &sys->directdraw.device.guid);
    ASSERT_NE(sys->directdraw.dd2, nullptr);
    ASSERT_EQ(sys->drivers.count, 1u);
    EXPECT_STREQ(sys->drivers.drivers[0].name, "HAL");
    EXPECT_EQ(sys->drivers.drivers[0].flags, DXDRV_HARDWARE | DXDRV_PERSPECTIVE | DXDRV_ZBUFFER);
    DX_SystemClose(&sys);

    Open(CF_HARDWARE | CF_PRIMARY);
    EXPECT_EQ(sys->draw_devices.chosen, 0u);
    EXPECT_EQ(sys->directdraw.device.guid_ptr, nullptr);
    DX_SystemClose(&sys);

    Open(0);  // software: the primary driver
    EXPECT_EQ(sys->draw_devices.chosen, 0u);
}

// Opening without flags selects the primary card, the one with an 8-bit mode. In full screen just
// the first and last palette entries are read-only.
TEST_F(DxMachineTest, EightBitFullScreenGetsAPalette) {
    Open(0);
    HWND w = MakeWindow(200, 100);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(DX_ChooseDisplayMode(&sys->modes, 640, 480, 8), 1);
    DxModeRecord mode{};
    ASSERT_EQ(DX_ModeEnter(&mode, &sys->modes, &sys->directdraw, 1, w, 640, 480), 1);
    EXPECT_EQ(mode.depth, 8u);
    DxSurfaceSet set{};
    ASSERT_EQ(DX_SurfacesCreate(&set, &mode, &sys->directdraw, 0), 1);
    EXPECT_EQ(set.palettized, 1u);
    ASSERT_NE(set.palette, nullptr);
    EXPECT_EQ(set.entries[0].peFlags, D3DPAL_READONLY);
    EXPECT_EQ(set.entries[1].peFlags, PC_RESERVED);
    EXPECT_EQ(set.entries[254].peFlags, PC_RESERVED);
    EXPECT_EQ(set.entries[255].peFlags, D3DPAL_READONLY);
    IDirectDrawPalette* attached = nullptr;
    ASSERT_EQ(set.back->GetPalette(&attached), DD_OK);
    EXPECT_EQ(attached, set.palette);
    // GetPalette added a reference, which has to be returned before the set is released.
    attached->Release();
    DX_SurfacesRelease(&set, &sys->directdraw);
    EXPECT_EQ(DX_ModeLeave(&mode, &sys->directdraw), 1);
}

}  // namespace

namespace {

// With no device the interfaces stay null. The steps that create something return 0, while
// restoring, releasing and leaving still succeed because there is nothing to undo.
TEST_F(DxStandInTest, NoDisplayDeviceLeavesEveryStepHarmless) {
    sysapi::Machine none;  // no devices at all
    sysapi::SetMachineForTesting(&none);
    Open(CF_HARDWARE);
    EXPECT_EQ(sys->draw_devices.count, 0u);
    EXPECT_EQ(sys->directdraw.dd2, nullptr);
    EXPECT_EQ(sys->d3d, nullptr);
    EXPECT_EQ(sys->modes.count, 0u);
    EXPECT_EQ(sys->drivers.count, 0u);

    DxModeRecord mode{};
    EXPECT_EQ(DX_ModeEnter(&mode, &sys->modes, &sys->directdraw, 0, nullptr, 64, 32), 0);
    DxSurfaceSet set{};
    EXPECT_EQ(DX_SurfacesCreate(&set, &mode, &sys->directdraw, 0), 0);
    DxDriverInfo drv{};
    drv.flags = DXDRV_ZBUFFER;
    drv.desc.dwDeviceZBufferBitDepth = DDBD_16;
    EXPECT_EQ(DX_ZBufferCreate(&set, &mode, &sys->directdraw, &drv), 0);
    DxD3DDevice dev{};
    EXPECT_EQ(DX_D3DDeviceCreate(&dev, &set, &drv), 0);
    EXPECT_EQ(DX_RestoreSurfaces(&sys->directdraw), 1);
    EXPECT_EQ(REG_ListNotEmpty(&sys->directdraw.surfaces), 0);
    DX_SurfacesRelease(&set, &sys->directdraw);
    EXPECT_EQ(DX_ModeLeave(&mode, &sys->directdraw), 1);
    // Closed here and not in TearDown, because none is a local object and must no longer be the
    // current machine when the test returns.
    EXPECT_EQ(DX_SystemClose(&sys), 0);
    sysapi::SetMachineForTesting(nullptr);
}

}  // namespace
