// Textures: format choice, conversion, palettes, colour keys, source and drawn
// textures, materials, execute buffers and the scaler, on the stand-in.
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/dx_errors.h"
#include "engine/render/execute_buffer.h"
#include "engine/render/material.h"
#include "engine/render/render_modes.h"
#include "engine/render/texture_scale.h"
#include "sysapi/ddraw_internal.h"
#include "sysapi/machine.h"
#include "tests/support/render_env.h"

namespace {

using sysapi::TextureFormatDesc;

// Texture formats as a driver lists them, all usable.
TextureFormatList Formats(std::initializer_list<uint32_t> formats) {
    // The list starts zeroed because the callback counts up from what it finds. Entries keep the
    // order given, and the tests index them by it.
    TextureFormatList list{};
    for (uint32_t f : formats) {
        DDSURFACEDESC d = TextureFormatDesc(f);
        DX_TextureFormatCallback(&d, &list);
    }
    // The last two numbers bound the paletted depths that stay usable: 1 to 8 admits the formats
    // used here, while CallbackAndMarks passes 8 and 8 and loses its 4-bit entry.
    DX_MarkTextureFormats(&list, 4, 16, 1, 8);
    return list;
}

PixelFormatData Paletted(uint32_t count = 256) {
    // The masks describe 32-bit entries with red in the low byte and no alpha. The entries pointer
    // stays null until a test attaches its own bytes, which a conversion through the palette needs
    // first.
    PixelFormatData f{};
    f.masks[0] = 0xFF;
    f.masks[1] = 0xFF00;
    f.masks[2] = 0xFF0000;
    f.palette_count = count;
    f.entry_size = 4;
    return f;
}

PixelFormatData Direct(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) {
    PixelFormatData f{};
    f.direct = 1;
    f.masks[0] = r;
    f.masks[1] = g;
    f.masks[2] = b;
    f.masks[3] = a;
    return f;
}

ImageData Image(uint32_t w, uint32_t h, uint32_t bits, const std::vector<uint8_t>& pixels, uint32_t pitch = 0) {
    ImageData i{};
    i.width = w;
    i.height = h;
    i.bits = bits;
    // Without a pitch of its own a row takes its bits rounded up to whole bytes: 3 pixels of 4
    // bits are 12 bits, and (12 + 7) / 8 = 2 bytes.
    i.pitch = pitch ? pitch : (w * bits + 7) / 8;
    // The image borrows the vector's storage, so the vector must outlive it and must not be
    // resized meanwhile.
    i.pixels = pixels.data();
    return i;
}

// The kind of format is a preference, not a demand: 5-6-5 data still gets a paletted format when
// the list has nothing else, and in this table just the empty list gives 0. Among paletted formats
// the smallest depth that holds the image wins, so 2-bit data passes over 1 and 8 and takes 4.
TEST(TextureFormats, Choice) {
    const PixelFormatData p8 = Paletted();
    PixelFormatData p_alpha = Paletted();
    p_alpha.masks[3] = 0xFF000000u;  // not realised: the alpha mask is still there
    const PixelFormatData rgb565 = Direct(0xF800, 0x07E0, 0x001F);
    struct Case {
        const char* what;
        TextureFormatList list;
        uint32_t image_bits;
        const PixelFormatData* format;
        int found;
        uint32_t bits, paletted;
    } cases[] = {
        {"8-bit image", Formats({sysapi::kTexP8, sysapi::kTexP4}), 8, &p8, 1, 8, 1},
        {"4-bit image", Formats({sysapi::kTexP8, sysapi::kTexP4}), 4, &p8, 1, 4, 1},
        {"fewest bits not below", Formats({sysapi::kTexP1, sysapi::kTexP8, sysapi::kTexP4}), 2, &p8, 1, 4, 1},
        {"5-6-5 over 1-5-5-5", Formats({sysapi::kTex1555, sysapi::kTex565}), 16, &rgb565, 1, 16, 0},
        {"direct on paletted only", Formats({sysapi::kTexP8}), 16, &rgb565, 1, 8, 1},
        {"paletted on direct only", Formats({sysapi::kTex4444, sysapi::kTex565}), 8, &p8, 1, 16, 0},
        {"alpha in the format prefers direct", Formats({sysapi::kTexP8, sysapi::kTex4444}), 8, &p_alpha, 1, 16, 0},
        {"nothing", TextureFormatList{}, 8, &p8, 0, 0, 0},
    };
    for (Case& c : cases) {
        TextureState state{};
        state.formats = &c.list;
        ImageData image{};
        image.bits = c.image_bits;
        const TextureFormat* chosen = nullptr;
        ASSERT_EQ(DX_ChooseTextureFormat(&chosen, &state, &image, c.format), c.found) << c.what;
        // With nothing found there is no format to look at, and chosen may still be null.
        if (!c.found) continue;
        EXPECT_EQ(chosen->bits, c.bits) << c.what;
        EXPECT_EQ(chosen->paletted, c.paletted) << c.what;
    }
    // 4-4-4-4 is farther from 5-6-5 data than 5-6-5 itself, and unusable entries are passed over.
    TextureFormatList list = Formats({sysapi::kTex565, sysapi::kTex4444});
    // With the 5-6-5 entry switched off 4-4-4-4 is what remains. Its 4 alpha bits identify it
    // below, since 5-6-5 has none.
    list.entries[0].usable = 0;
    TextureState state{};
    state.formats = &list;
    ImageData image{};
    image.bits = 16;
    const TextureFormat* chosen = nullptr;
    ASSERT_EQ(DX_ChooseTextureFormat(&chosen, &state, &image, &rgb565), 1);
    EXPECT_EQ(chosen->widths[3], 4u);
}

TEST(TextureFormats, CallbackAndMarks) {
    TextureFormatList list = Formats({sysapi::kTexP8, sysapi::kTexP4, sysapi::kTex565, sysapi::kTex1555});
    ASSERT_EQ(list.count, 4u);
    EXPECT_EQ(list.entries[1].bits, 4u);
    EXPECT_EQ(list.entries[1].paletted, 1u);
    // Widths are indexed like the masks, red, green, blue, alpha: [1] is the 6 bits of green in
    // 5-6-5, and [3] the single alpha bit of 1-5-5-5.
    EXPECT_EQ(list.entries[2].widths[1], 6u);
    EXPECT_EQ(list.entries[3].widths[3], 1u);
    DX_MarkTextureFormats(&list, 4, 16, 8, 8);
    EXPECT_EQ(list.entries[0].usable, 1u);
    EXPECT_EQ(list.entries[1].usable, 0u);
    // Forty more on top of the first four would make 44, but the count stops at 32: formats
    // offered to a full list are dropped.
    for (int i = 0; i < 40; i++) {
        DDSURFACEDESC d = TextureFormatDesc(sysapi::kTex565);
        DX_TextureFormatCallback(&d, &list);
    }
    EXPECT_EQ(list.count, 32u);
    EXPECT_EQ(DX_MaskWidth(0), 0u);
    EXPECT_EQ(DX_MaskWidth(0x07E0), 6u);
}

TEST(TextureFormats, DefaultImageAndPalette) {
    ImageData image;
    // The image is uninitialised here, so the builder itself must set the fields read below. A
    // pixel holds 16 times its distance from (8, 8): index 8 * 16 + 11 is x 11, y 8, three away,
    // and the corner is sqrt(128) = 11.3 away.
    DX_BuildDefaultImage(&image);
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.pitch, 16u);
    EXPECT_EQ(image.reserved0[0], 1u);
    EXPECT_EQ(image.pixels[8 * 16 + 8], 0);      // the centre
    EXPECT_EQ(image.pixels[8 * 16 + 11], 48);    // 16 x 3
    EXPECT_EQ(image.pixels[0], 181);             // 16 x sqrt(128), kept to 8 bits
    PixelFormatData f{};
    DX_BuildDefaultPalette(&f);
    EXPECT_EQ(f.direct, 0u);
    EXPECT_EQ(f.palette_count, 256u);
    EXPECT_EQ(f.transparent, 0u);
    // entry 0: T(0) = 0, T(85) = 169, T(170) = 171 (1 - f above one half), T(0) = 0
    EXPECT_EQ(DX_PaletteEntry(&f, 0), 169u << 8 | 171u << 16);
    // Red peaks in the middle of the palette: 128 / 256 is one half, and 2 x 0.5 x 255 = 255. The
    // same slope gives 2 x 85 / 256 x 255 = 169.3, kept as the 169 in entry 0.
    EXPECT_EQ(DX_PaletteEntry(&f, 128) & 0xFF, 255u);
    EXPECT_EQ(DX_PaletteEntry(&f, 256), 0u);  // missing entries read 0
}

// ---------------------------------------------------------------------------
// On a device of the stand-in

class TextureTest : public ::testing::Test {
protected:
    // Memory is set up first and shut down last. The device is made from the system and the
    // window, so it comes after both here and is deleted before either in TearDown.
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 16 << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        sys = renderenv::CreateSystem({DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END});
        window = renderenv::MakeWindow(200, 200);
        device = new renderenv::Device(sys, {DVTAG_WINDOW, TAG_Ptr(window), DVTAG_SIZE, 32, 32, TAG_END});
        ASSERT_EQ(device->result, 0);
        dx = sys->dx;
        dd = &dx->directdraw;
    }
    // Render modes are set without naming a system, so they are cleared here and do not carry over
    // into the next test. The texture scale word matters most: ScalerTest stores the address of
    // one of its own members in it, which dies with the fixture.
    void TearDown() override {
        IK3d_RenderModeSetCallback(0, nullptr, nullptr);
        // The loop is an "if" with a variable of its own: w is set to 0 after one pass, and a mode
        // that is already 0 skips the body.
        for (RenderModeWord w = IK3d_RenderModeGet(RMODE_WORD_TEXTURE_SCALE); w; w = 0)
            IK3d_RenderModeClear(RMODE_WORD_TEXTURE_SCALE, w);
        delete device;
        renderenv::DestroySystem(sys);
        DestroyWindow(window);
        MEM_ShutDown();
    }
    IDirectDrawSurface* Surface(uint32_t format, uint32_t w, uint32_t h, DWORD caps = DDSCAPS_SYSTEMMEMORY) {
        DDSURFACEDESC d = TextureFormatDesc(format);
        d.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = w;
        d.dwHeight = h;
        d.ddsCaps.dwCaps |= caps;
        IDirectDrawSurface* s = nullptr;
        // An EXPECT, because an ASSERT cannot return from a function that yields a value. After a
        // failure the caller may get null; otherwise it holds the reference and has to release the
        // surface.
        EXPECT_EQ(dd->dd2->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }
    static std::vector<uint8_t> Bytes(IDirectDrawSurface* s) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        const uint32_t bits = DX_SurfaceBits(d.ddpfPixelFormat);
        // Rows are gathered without the padding that the pitch may add, so results compare
        // directly with the expected bytes. A row of 3 pixels at 4 bits still counts as 2 bytes,
        // its last nibble included.
        const size_t row = (size_t{d.dwWidth} * bits + 7) / 8;
        std::vector<uint8_t> out;
        for (DWORD y = 0; y < d.dwHeight; y++) {
            const auto* p = static_cast<const uint8_t*>(d.lpSurface) + size_t(d.lPitch) * y;
            out.insert(out.end(), p, p + row);
        }
        s->Unlock(d.lpSurface);
        return out;
    }
    static std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
        std::vector<uint8_t> b;
        for (uint16_t w : words) {
            // Low byte first, as 16-bit pixels lie in memory: 0xF800 becomes 0x00, 0xF8.
            b.push_back(static_cast<uint8_t>(w));
            b.push_back(static_cast<uint8_t>(w >> 8));
        }
        return b;
    }

    K3dSystem* sys = nullptr;
    // Both dx and dd are borrowed from sys and are invalid once DestroySystem has run; sys, window
    // and device are what TearDown gives back.
    DxSystem* dx = nullptr;
    DxDirectDraw* dd = nullptr;
    HWND window = nullptr;
    renderenv::Device* device = nullptr;
};

TEST_F(TextureTest, ConversionTable) {
    std::vector<uint8_t> palette(16 * 4, 0);
    // Copying the whole word puts its low byte first, which is where the masks of Paletted look
    // for red.
    auto entry = [&](int i, uint32_t v) { std::memcpy(&palette[i * 4], &v, 4); };
    entry(1, 0x0000FF);  // red
    entry(2, 0x00FF00);  // green
    entry(3, 0xFF0000);  // blue
    // The buffer has room for 16 entries but the format declares 4. Index 9 in the image below is
    // therefore missing by count, and converts to 0 on a direct surface.
    PixelFormatData pal = Paletted(4);
    pal.entries = palette.data();
    const PixelFormatData rgb565 = Direct(0xF800, 0x07E0, 0x001F);
    struct Case {
        const char* what;
        uint32_t surface;
        ImageData image;
        const PixelFormatData* format;
        int ok;
        std::vector<uint8_t> want;
    };
    const std::vector<uint8_t> idx8 = {1, 2, 3, 9, 0, 1};  // 3 x 2; index 9 has no entry
    // The high nibble is the left pixel: 0x12, 0x30 reads 1, 2, 3, and the last nibble of a row is
    // padding. Widened to 8 bits the padding disappears, while the 4 to 4 case keeps it.
    const std::vector<uint8_t> idx4 = {0x12, 0x30, 0x21, 0x00};  // 3 x 2, pitch 2
    // Going to 1-5-5-5 green loses its lowest bit. 0x0841 is red 1, green 2, blue 1; green 2
    // becomes 1, and the result is 0x0421.
    const std::vector<uint8_t> px565 = Words({0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0841, 0x0000});
    Case cases[] = {
        {"8 to 8", sysapi::kTexP8, Image(3, 2, 8, idx8), &pal, 1, idx8},
        {"8 to 5-6-5", sysapi::kTex565, Image(3, 2, 8, idx8), &pal, 1,
         Words({0xF800, 0x07E0, 0x001F, 0x0000, 0x0000, 0xF800})},
        {"5-6-5 to 1-5-5-5", sysapi::kTex1555, Image(3, 2, 16, px565), &rgb565, 1,
         Words({0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0421, 0x0000})},
        {"4 to 4", sysapi::kTexP4, Image(3, 2, 4, idx4, 2), &pal, 1, {0x12, 0x30, 0x21, 0x00}},
        {"4 to 8", sysapi::kTexP8, Image(3, 2, 4, idx4, 2), &pal, 1, {1, 2, 3, 2, 1, 0}},
        {"8 to 4 refused", sysapi::kTexP4, Image(3, 2, 8, idx8), &pal, 0, {}},
        {"RGB to paletted refused", sysapi::kTexP8, Image(3, 2, 16, px565), &rgb565, 0, {}},
    };
    for (const Case& c : cases) {
        IDirectDrawSurface* s = Surface(c.surface, 3, 2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(DX_ConvertImage(s, &c.image, c.format), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(Bytes(s), c.want) << c.what;
        }
        EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED) << c.what;  // unlocked on every path
        s->Release();
    }
    PixelFormatData three = pal;
    // Palette entries of 3 bytes are refused even where the same image converted with 4-byte
    // entries.
    three.entry_size = 3;
    IDirectDrawSurface* s = Surface(sysapi::kTex565, 3, 2);
    ImageData image = Image(3, 2, 8, idx8);
    EXPECT_EQ(DX_ConvertImage(s, &image, &three), 0);
    s->Release();
}

TEST_F(TextureTest, PalettesAndColourKeys) {
    std::vector<uint8_t> entries(8, 0);
    // Read from the low byte up, e0 is red 0x40, green 0x80 and blue 0xC0, and e1 is pure blue.
    const uint32_t e0 = 0x00C08040, e1 = 0x00FF0000;
    std::memcpy(&entries[0], &e0, 4);
    std::memcpy(&entries[4], &e1, 4);
    PixelFormatData pal = Paletted(2);
    pal.entries = entries.data();
    ASSERT_EQ(DX_CreatePalette(dd, &pal), 1);
    ASSERT_NE(pal.palette, nullptr);
    // The palette object has 256 entries although the format declares 2, so the full range can be
    // read back.
    PALETTEENTRY got[256];
    ASSERT_EQ(pal.palette->GetEntries(0, 0, 256, got), DD_OK);
    EXPECT_EQ(got[0].peRed, 0x40);
    EXPECT_EQ(got[0].peGreen, 0x80);
    EXPECT_EQ(got[0].peBlue, 0xC0);
    EXPECT_EQ(got[1].peBlue, 0xFF);
    EXPECT_EQ(got[2].peFlags, 0x80);  // entries past the count are reserved
    EXPECT_EQ(DX_ReleasePalette(&pal), 1);
    EXPECT_EQ(pal.palette, nullptr);
    PixelFormatData direct = Direct(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(DX_CreatePalette(dd, &direct), 0);

    // Keys: an index on a paletted surface, the entry's colour converted on a direct one.
    pal.transparent = pal.colour_key = 1;
    // The key is an index. Entry 1 is pure blue, so a direct surface gets 0x001F in both layouts,
    // while a paletted one keeps the 1. The conversion reads the entries, which are still there
    // although the palette object was released above.
    pal.key = 1;
    struct Case {
        uint32_t surface;
        DWORD key;
        uint32_t flags;
    } cases[] = {{sysapi::kTexP8, 1, SF_COLOUR_KEY},
                 {sysapi::kTex565, 0x001F, SF_COLOUR_KEY},
                 {sysapi::kTex1555, 0x001F, SF_COLOUR_KEY | SF_ALPHA_TEXTURE}};
    for (const Case& c : cases) {
        IDirectDrawSurface* s = Surface(c.surface, 2, 2);
        // Starting from a flag that has nothing to do with keys shows that the call changes the
        // key and alpha flags and leaves the others alone.
        uint32_t flags = SF_TEXTURED;
        ASSERT_EQ(DX_SetTextureColourKey(&flags, s, &pal), 1);
        EXPECT_EQ(flags, SF_TEXTURED | c.flags);
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        s->GetSurfaceDesc(&d);
        ASSERT_TRUE(d.dwFlags & DDSD_CKSRCBLT);
        EXPECT_EQ(d.ddckCKSrcBlt.dwColorSpaceLowValue, c.key);
        // A format without a key stops the keyed and alpha flags.
        PixelFormatData plain = pal;
        // The flags still hold what the keyed call set, so this checks that stale bits are taken
        // away and not merely left unset.
        plain.transparent = 0;
        EXPECT_EQ(DX_SetTextureColourKey(&flags, s, &plain), 1);
        EXPECT_EQ(flags, SF_TEXTURED);
        s->Release();
    }
    uint32_t flags = 0;
    EXPECT_EQ(DX_SetTextureColourKey(&flags, nullptr, nullptr), 0);
}

TEST_F(TextureTest, GeneratedTexturesOnBothDrivers) {
    std::vector<uint8_t> pixels = {1, 0, 0, 1};
    ImageData image = Image(2, 2, 8, pixels);
    std::vector<uint8_t> entries(8, 0);
    const uint32_t white = 0xFFFFFF;
    std::memcpy(&entries[4], &white, 4);
    PixelFormatData format = Paletted(2);
    format.entries = entries.data();
    format.transparent = format.colour_key = 1;
    format.key = 0;
    // One palette object serves both passes of the loop and is released at the end of the test,
    // after the textures that used it.
    DX_CreatePalette(dd, &format);
    for (uint32_t hardware : {1u, 0u}) {
        // The driver description is a copy, so clearing its hardware flag leaves the fixture's
        // device as it was. Both passes still use the same underlying device.
        DxD3DDevice d3d = dx->device;
        if (!hardware) d3d.driver.flags &= ~DXDRV_HARDWARE;
        TextureHolder holder{};
        uint32_t f = SF_TEXTURED | SF_IMAGE_CHANGED;
        DX_GenerateTextureObject(&f, dd, &d3d, &holder, &dx->texture_state, &image, &format);
        // The request flags are used up by the call. SF_REBUILD is raised in their place because
        // an execute buffer has the texture handle written into it and must be made again for the
        // new one.
        EXPECT_EQ(f & (SF_IMAGE_CHANGED | SF_TEXTURE_HANDLE | SF_LOAD), 0u) << hardware;
        EXPECT_TRUE(f & SF_REBUILD);
        EXPECT_TRUE(f & SF_COLOUR_KEY);
        EXPECT_NE(holder.handle, 0u);
        ASSERT_NE(holder.drawn, nullptr);
        if (hardware) {
            // Hardware draws from a copy in video memory, loaded from the source. Without the
            // hardware flag the source itself is drawn, so neither the copy nor its source
            // interface exists.
            ASSERT_NE(holder.copy.surface, nullptr);
            EXPECT_NE(holder.source_texture, nullptr);
            DDSURFACEDESC d{};
            d.dwSize = sizeof d;
            holder.copy.surface->GetSurfaceDesc(&d);
            EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
            // the copy keeps its key through the load
            EXPECT_TRUE(d.dwFlags & DDSD_CKSRCBLT);
            EXPECT_EQ(Bytes(holder.copy.surface), pixels);
        } else {
            EXPECT_EQ(holder.copy.in_use, 0u);
            EXPECT_EQ(holder.source_texture, nullptr);
        }
        // Reloading after the copy was lost puts the pixels back.
        if (hardware) {
            sysapi::LoseVideoSurfaces();
            // Restoring brings the surface's memory back but not its pixels, hence the inequality
            // that follows. SF_LOAD alone, without SF_IMAGE_CHANGED, is enough to fill the copy
            // again from the image.
            EXPECT_EQ(DX_RestoreSurfaces(dd), 1);
            EXPECT_NE(Bytes(holder.copy.surface), pixels);
            f |= SF_LOAD;
            DX_GenerateTextureObject(&f, dd, &d3d, &holder, &dx->texture_state, &image, &format);
            EXPECT_EQ(Bytes(holder.copy.surface), pixels);
        }
        DX_ReleaseTexture(&holder, dd);
        EXPECT_EQ(holder.drawn, nullptr);
        EXPECT_EQ(holder.source.in_use, 0u);
    }
    // An image that cannot be converted leaves the state untextured.
    const PixelFormatData rgb = Direct(0xF800, 0x07E0, 0x001F);
    TextureFormatList only8 = Formats({sysapi::kTexP8});
    // A copy of the texture state whose list has just an 8-bit paletted format. The choice falls
    // back to it for the 5-6-5 image, and the conversion then refuses RGB to paletted, so the
    // failure comes after a format was found.
    TextureState state = dx->texture_state;
    state.formats = &only8;
    std::vector<uint8_t> px = Words({1, 2, 3, 4});
    ImageData rgb_image = Image(2, 2, 16, px);
    TextureHolder holder{};
    uint32_t f = SF_TEXTURED | SF_IMAGE_CHANGED | SF_LOAD;
    DX_GenerateTextureObject(&f, dd, &dx->device, &holder, &state, &rgb_image, const_cast<PixelFormatData*>(&rgb));
    // The requests are cleared on failure too, so the same image is not tried again at the next
    // call. Rebuild and material are raised because both have to follow the loss of the texture.
    EXPECT_EQ(f & (SF_IMAGE_CHANGED | SF_LOAD | SF_TEXTURE_HANDLE), 0u);
    EXPECT_EQ(f & (SF_REBUILD | SF_MATERIAL_CHANGED), SF_REBUILD | SF_MATERIAL_CHANGED);
    EXPECT_EQ(holder.handle, 0u);
    EXPECT_EQ(holder.source.in_use, 0u);
    DX_ReleasePalette(&format);
}

TEST_F(TextureTest, MaterialsAndTranslucency) {
    MaterialHolder holder{};
    TextureHolder texture{};
    texture.handle = 77;
    D3DMATERIAL m{};
    m.dwSize = sizeof m;
    m.diffuse = {1, 0, 0, 0.5f};
    uint32_t f = SF_MATERIAL_CHANGED | SF_TEXTURED;
    DX_GenerateMaterialObject(&f, dx->d3d, &dx->device, &holder, &m, &texture);
    ASSERT_NE(holder.material, nullptr);
    EXPECT_NE(holder.handle, 0u);
    // The whole word is compared: the request is gone, the texture flag is kept, and the diffuse
    // alpha of 0.5 has turned blending on.
    EXPECT_EQ(f, SF_TEXTURED | SF_TRANSLUCENT | SF_REBUILD);
    // Back at alpha 1.0 the state stops blending.
    m.diffuse.a = 1.0f;
    f |= SF_MATERIAL_CHANGED;
    DX_GenerateMaterialObject(&f, dx->d3d, &dx->device, &holder, &m, &texture);
    EXPECT_EQ(f & SF_TRANSLUCENT, 0u);
    const D3DMATERIALHANDLE h = holder.handle;
    // Recreating needs no new description: with null for the material and the texture the holder
    // keeps its material, and here its handle as well.
    f = SF_RECREATE;
    DX_GenerateMaterialObject(&f, dx->d3d, &dx->device, &holder, nullptr, nullptr);
    EXPECT_EQ(holder.handle, h);
    f = 0;
    DX_GenerateMaterialObject(&f, dx->d3d, &dx->device, &holder, nullptr, nullptr);
    EXPECT_EQ(f, 0u);  // nothing asked
    DX_ReleaseMaterial(&holder);
    EXPECT_EQ(holder.material, nullptr);
}

// Expected execute-buffer bytes, written the way the layout reads.
struct Expect {
    std::vector<uint8_t> b;
    template <typename T>
    void Put(const T& v) {
        // Values are appended as they lie in memory, without alignment between them, so the
        // vector's size is also the current offset in the buffer.
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + sizeof v);
    }
    void Op(BYTE op, BYTE size, WORD count) { Put(D3DINSTRUCTION{op, size, count}); }
    // A block takes 68 bytes: three 4-byte instruction headers with operands of 24, 16 and 16.
    // Start is both the source and the destination index, so transformed vertices keep their
    // numbers and the triangles can use the original ones.
    void Block(DWORD flags, WORD start, DWORD count) {
        Op(14, 24, 1);
        Put(D3DSTATUS{3, 0x1FFF000, {2048, 2048, 0, 0}});
        Op(9, 16, 1);
        Put(D3DPROCESSVERTICES{flags, start, start, count, 0});
        Op(12, 16, 1);
        Put(D3DBRANCH{0xFFF000, 0, 1, 0});
    }
};

std::vector<uint8_t> BufferBytes(IDirect3DExecuteBuffer* eb, D3DEXECUTEDATA* data) {
    D3DEXECUTEBUFFERDESC d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(eb->Lock(&d), D3D_OK);
    // The whole buffer is copied, vertices and instructions together, so a stray byte at the end
    // would fail the comparison as well. The data description is asked for after the unlock.
    std::vector<uint8_t> out(static_cast<uint8_t*>(d.lpData), static_cast<uint8_t*>(d.lpData) + d.dwBufferSize);
    eb->Unlock();
    eb->GetExecuteData(data);
    return out;
}

TEST_F(TextureTest, GeometryBufferBytes) {
    D3DVERTEX verts[3] = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
    D3DVERTEX cull[8];
    // The three low bits of i are x, y and z of a unit cube's corner: i = 5 gives (1, 0, 1).
    for (int i = 0; i < 8; i++) cull[i] = {float(i & 1), float(i >> 1 & 1), float(i >> 2 & 1), 0, 0, 1, 0, 0};
    D3DTRIANGLE tris[3] = {{0, 1, 2, 0x700}, {2, 1, 0, 0x300}, {0, 2, 1, 0x600}};
    PrimitiveParts p{reinterpret_cast<uint8_t*>(cull), 8, reinterpret_cast<uint8_t*>(verts), 3,
                     reinterpret_cast<uint8_t*>(tris), 3};
    ExecuteBufferHolder holder{};
    uint32_t f = SF_REBUILD | SF_TEXTURED;
    DX_BuildExecuteBuffer(&f, &dx->device, &holder, nullptr, nullptr, &p);
    EXPECT_EQ(f, SF_TEXTURED);
    ASSERT_NE(holder.buffer, nullptr);
    // A vertex is 32 bytes and a triangle 8. The sum is the closing instruction, the cull block
    // with 8 vertices, the geometry block with 3, and two triangle headers with 3 triangles.
    EXPECT_EQ(holder.size, 524u);  // 4 + (68 + 256) + (68 + 96) + (8 + 24)

    Expect e;
    // The geometry's vertices come first so that the triangle indices count from 0; the cull
    // corners follow at index 3. Their instructions run the other way round, with the cull block
    // first.
    for (const D3DVERTEX& v : verts) e.Put(v);
    for (const D3DVERTEX& v : cull) e.Put(v);
    e.Block(0x11, 3, 8);  // the cull volume: transform only, after the geometry
    e.Block(0, 0, 3);
    ASSERT_EQ(e.b.size() % 8, 0u);  // so the triangles are aligned by an empty triangle instruction
    // The vertices take 352 bytes and the two blocks 136, which makes 488. A single 4-byte header
    // would put the triangles at 492, not a multiple of 8; the empty one moves them to 496.
    e.Op(3, 8, 0);
    e.Op(3, 8, 3);
    for (const D3DTRIANGLE& t : tris) e.Put(t);
    e.Op(11, 0, 0);
    D3DEXECUTEDATA data{};
    EXPECT_EQ(BufferBytes(holder.buffer, &data), e.b);
    EXPECT_EQ(data.dwVertexCount, 11u);
    EXPECT_EQ(data.dwInstructionOffset, 352u);
    EXPECT_EQ(data.dwInstructionLength, 172u);

    // A buffer large enough is reused; one too small is made anew at the new size.
    IDirect3DExecuteBuffer* first = holder.buffer;
    // Without the cull volume 524 - 324 = 200 bytes are needed, which fits the present buffer. The
    // size stays 524 because it is the buffer's capacity and not the part in use.
    p.cull_count = 0;
    f = SF_REBUILD;
    DX_BuildExecuteBuffer(&f, &dx->device, &holder, nullptr, nullptr, &p);
    EXPECT_EQ(holder.buffer, first);
    EXPECT_EQ(holder.size, 524u);
    D3DVERTEX many[20] = {};
    // The pointer moves along with the count, as the first array has just 3 vertices. The cull
    // volume is still left out, and 20 vertices of 32 bytes make the 640 in the size below.
    p.vertices = reinterpret_cast<uint8_t*>(many);
    p.vertex_count = 20;
    f = SF_REBUILD;
    DX_BuildExecuteBuffer(&f, &dx->device, &holder, nullptr, nullptr, &p);
    EXPECT_EQ(holder.size, 4u + 68 + 640 + 32);
    DX_ReleaseObject(&holder);
    EXPECT_EQ(holder.buffer, nullptr);
}

TEST_F(TextureTest, StateBufferBytes) {
    // Handles are made-up numbers and the material pointer is null, since a state buffer holds
    // nothing but the handles as values.
    MaterialHolder material{nullptr, 5};
    TextureHolder texture{};
    texture.handle = 9;
    const PrimitiveParts none{};
    // Blending is on for a colour key, a translucent material or an alpha texture, but depth
    // writing stops for the last two alone: a keyed texture still writes depth. Where SF_TEXTURED
    // is missing the handle is 0, although the texture holder has 9.
    struct Case {
        uint32_t flags;
        DWORD texture, blend, zwrite;
    } cases[] = {
        {SF_REBUILD | SF_TEXTURED, 9, 0, 1},
        {SF_REBUILD, 0, 0, 1},
        {SF_REBUILD | SF_TEXTURED | SF_COLOUR_KEY, 9, 1, 1},
        {SF_REBUILD | SF_TRANSLUCENT, 0, 1, 0},
        {SF_REBUILD | SF_TEXTURED | SF_ALPHA_TEXTURE, 9, 1, 0},
    };
    for (const Case& c : cases) {
        ExecuteBufferHolder holder{};
        uint32_t f = c.flags;
        DX_BuildExecuteBuffer(&f, &dx->device, &holder, &material, &texture, &none);
        ASSERT_NE(holder.buffer, nullptr);
        Expect e;
        e.Op(7, 8, 1);
        e.Put(D3DSTATE{D3DLIGHTSTATE_MATERIAL, {{5}}});
        // The three render states are written even at 0 or at their usual value, so a buffer does
        // not inherit the texture or blending of the one executed before it.
        e.Op(8, 8, 3);
        e.Put(D3DSTATE{D3DRENDERSTATE_TEXTUREHANDLE, {{c.texture}}});
        e.Put(D3DSTATE{D3DRENDERSTATE_BLENDENABLE, {{c.blend}}});
        e.Put(D3DSTATE{D3DRENDERSTATE_ZWRITEENABLE, {{c.zwrite}}});
        e.Op(11, 0, 0);
        D3DEXECUTEDATA data{};
        EXPECT_EQ(BufferBytes(holder.buffer, &data), e.b) << c.flags;
        EXPECT_EQ(data.dwVertexCount, 0u);
        DX_ReleaseObject(&holder);
    }
}

// ---------------------------------------------------------------------------
// The scaler

class ScalerTest : public TextureTest {
protected:
    void Scale(const TextureScaleOptions& o) {
        // The render mode word holds an address, so the options are copied into a member that
        // lives as long as the test; the argument is often a temporary. Changing the member later
        // would change the active options too.
        options = o;
        IK3d_RenderModeSet(RMODE_WORD_TEXTURE_SCALE, reinterpret_cast<RenderModeWord>(&options));
    }
    static void Fill(IDirectDrawSurface* s, const std::function<uint32_t(uint32_t, uint32_t)>& value) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        const uint32_t bits = DX_SurfaceBits(d.ddpfPixelFormat);
        for (DWORD y = 0; y < d.dwHeight; y++)
            for (DWORD x = 0; x < d.dwWidth; x++) {
                // Pixels must be whole bytes: at 4 bits, bits / 8 is 0 and nothing would be
                // written. WriteRows serves those formats with bytes that are already packed.
                auto* p = static_cast<uint8_t*>(d.lpSurface) + size_t(d.lPitch) * y + x * bits / 8;
                const uint32_t v = value(x, y);
                std::memcpy(p, &v, bits / 8);
            }
        s->Unlock(d.lpSurface);
    }
    // Holders are linked into the surface list where they lie: made in place.
    void Holder(DxSurfaceHolder* holder, uint32_t format, uint32_t w, uint32_t h) {
        DDSURFACEDESC d = TextureFormatDesc(format);
        d.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = w;
        d.dwHeight = h;
        d.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
        *holder = {};
        // Creation links the holder into the list of surfaces, so it has to be released through
        // DX_SurfaceHolderRelease before its storage goes away.
        EXPECT_EQ(DX_SurfaceHolderCreate(holder, &d, dd), 1);
    }
    static void WriteRows(IDirectDrawSurface* s, const std::vector<std::vector<uint8_t>>& rows) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        for (size_t y = 0; y < rows.size(); y++)
            std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch, rows[y].data(), rows[y].size());
        s->Unlock(d.lpSurface);
    }
    static DDSURFACEDESC Desc(IDirectDrawSurface* s) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        s->GetSurfaceDesc(&d);
        return d;
    }
    TextureScaleOptions options{};
};

TEST_F(ScalerTest, SizesChosenByTheOptions) {
    // The first number is the halvings wanted, the fourth the smallest size and the last the
    // largest. 256 x 128 under a maximum of 64 is halved twice though none was asked for. 64 with
    // a minimum of 16 stops after two, as a third would give 8. 8 x 4 stops at 2 x 1, where the
    // height can shrink no more.
    struct Case {
        TextureScaleOptions o;
        uint32_t w, h, want_w, want_h;
    } cases[] = {
        {{1, 1, 0, 0, 0, 0}, 64, 32, 32, 16},
        {{0, 0, 0, 0, 1, 64}, 256, 128, 64, 32},  // two halvings forced by the maximum
        {{3, 0, 0, 16, 0, 0}, 64, 64, 16, 16},    // three wanted, two left by the minimum
        {{40, 0, 0, 0, 0, 0}, 8, 4, 2, 1},        // never below one pixel
    };
    for (const Case& c : cases) {
        Scale(c.o);
        DxSurfaceHolder src;
        Holder(&src, sysapi::kTex565, c.w, c.h);
        DxSurfaceHolder dst{};
        ASSERT_EQ(DXI_DDSurfaceScaledDownDuplicate(&dst, &src, dd, nullptr, 0, 0), 1);
        const DDSURFACEDESC d = Desc(dst.surface);
        EXPECT_EQ(d.dwWidth, c.want_w) << c.w;
        EXPECT_EQ(d.dwHeight, c.want_h) << c.w;
        DX_SurfaceHolderRelease(&dst, dd);
        DX_SurfaceHolderRelease(&src, dd);
    }
}

TEST_F(ScalerTest, AveragesFirstPixelsIndicesAndKeys) {
    // 2 x 2 averages of a 5-6-5 texture.
    Scale({1, 1, 0, 0, 0, 0});
    DxSurfaceHolder src;
    Holder(&src, sysapi::kTex565, 4, 2);
    // A checkerboard puts two red and two black pixels in each 2 x 2 block, so the two resulting
    // pixels are the same.
    Fill(src.surface, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 0xF800u : 0x0000u; });
    DxSurfaceHolder dst{};
    ASSERT_EQ(DXI_DDSurfaceScaledDownDuplicate(&dst, &src, dd, nullptr, 0, 0), 1);
    // red 0xF8 and 0: the average 0x7C gives 5-bit red 15
    EXPECT_EQ(Bytes(dst.surface), Words({15 << 11, 15 << 11}));
    DX_SurfaceHolderRelease(&dst, dd);
    DX_SurfaceHolderRelease(&src, dd);

    // Paletted textures never average: the first index of each block.
    DxSurfaceHolder pal;
    Holder(&pal, sysapi::kTexP8, 4, 4);
    // Values equal their position, so the result tells which pixel was taken: the blocks begin at
    // (0, 0), (2, 0), (0, 2) and (2, 2), which hold 0, 2, 8 and 10. Averaging is still asked for
    // in the options, but a mean of indices would name an unrelated colour.
    Fill(pal.surface, [](uint32_t x, uint32_t y) { return x + 4 * y; });
    ASSERT_EQ(DXI_DDSurfaceScaledDownDuplicate(&dst, &pal, dd, nullptr, 0, 0), 1);
    EXPECT_EQ(Bytes(dst.surface), (std::vector<uint8_t>{0, 2, 8, 10}));
    DX_SurfaceHolderRelease(&dst, dd);
    DX_SurfaceHolderRelease(&pal, dd);

    // A keyed block with the replace flag on a 4-4-4-4 texture is written with every bit set.
    Scale({1, 1, 1, 0, 0, 0});
    DxSurfaceHolder alpha;
    Holder(&alpha, sysapi::kTex4444, 4, 2);
    // The key colour fills column 1, so the left block has keyed pixels and becomes 0xFFFF. The
    // right block has none, and averaging four equal pixels gives back 0xF00F.
    Fill(alpha.surface, [](uint32_t x, uint32_t) { return x == 1 ? 0x0F00u : 0xF00Fu; });
    PixelFormatData key = Direct(0x0F00, 0x00F0, 0x000F, 0xF000);
    key.transparent = key.colour_key = 1;
    key.key = 0x0F00;
    ASSERT_EQ(DXI_DDSurfaceScaledDownDuplicate(&dst, &alpha, dd, &key, 0, 0), 1);
    EXPECT_EQ(Bytes(dst.surface), Words({0xFFFF, 0xF00F}));
    DX_SurfaceHolderRelease(&dst, dd);
    DX_SurfaceHolderRelease(&alpha, dd);

    // 4-bit indices: the first of each block, high nibble first.
    Scale({1, 0, 0, 0, 0, 0});
    DxSurfaceHolder p4;
    Holder(&p4, sysapi::kTexP4, 4, 2);
    // The blocks cover indices 2 1 and 4 3. Their first ones, 2 and 4, are packed into the single
    // byte 0x24.
    WriteRows(p4.surface, {{0x21, 0x43}, {0x00, 0x00}});  // indices 2 1 4 3
    ASSERT_EQ(DXI_DDSurfaceScaledDownDuplicate(&dst, &p4, dd, nullptr, 0, 0), 1);
    EXPECT_EQ(Bytes(dst.surface), (std::vector<uint8_t>{0x24}));
    DX_SurfaceHolderRelease(&dst, dd);
    DX_SurfaceHolderRelease(&p4, dd);
}

TEST_F(ScalerTest, SourcesAreReplacedOrKept) {
    // Word 4 at 0: nothing is touched.
    TextureHolder holder{};
    Holder(&holder.source, sysapi::kTex565, 8, 8);
    // A plain pointer kept for comparison; it holds no reference of its own.
    IDirectDrawSurface* original = holder.source.surface;
    EXPECT_EQ(DX_ScaleTextureSource(nullptr, &holder, dd), 1);
    EXPECT_EQ(holder.source.surface, original);

    Scale({1, 0, 0, 0, 0, 0});
    EXPECT_EQ(DX_ScaleTextureSource(nullptr, &holder, dd), 1);
    ASSERT_NE(holder.source.surface, original);
    EXPECT_EQ(Desc(holder.source.surface).dwWidth, 4u);
    // the scaled copy is in the restore list in the slot's place
    size_t listed = 0;
    // The comparison is by the address of the link inside the slot. A scaled copy moved in without
    // being linked anew would leave the list without this address, and later restores would miss
    // the surface.
    for (RegLink* l = dd->surfaces.next; l != &dd->surfaces; l = l->next) listed += l == &holder.source.link;
    EXPECT_EQ(listed, 1u);
    DX_SurfaceHolderRelease(&holder.source, dd);

    // A scale that fails leaves the unscaled source in its slot, and it still makes a texture.
    DDSURFACEDESC d = TextureFormatDesc(sysapi::kTex565);
    d.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = d.dwHeight = 8;
    // Video memory this time, because those are the surfaces that LoseVideoSurfaces takes away.
    // The scale option set above is still active, so the call does try to scale and fails on the
    // lost surface.
    d.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
    ASSERT_EQ(DX_SurfaceHolderCreate(&holder.source, &d, dd), 1);
    original = holder.source.surface;
    sysapi::LoseVideoSurfaces();
    EXPECT_EQ(DX_ScaleTextureSource(nullptr, &holder, dd), 0);
    EXPECT_EQ(holder.source.surface, original);
    EXPECT_EQ(holder.source.in_use, 1u);
    // The surface has to be restored before it can serve as a texture again; obtaining a handle
    // then shows that the failed scale left it usable.
    original->Restore();
    IDirect3DTexture* t = nullptr;
    ASSERT_EQ(original->QueryInterface(IID_IDirect3DTexture, reinterpret_cast<void**>(&t)), S_OK);
    D3DTEXTUREHANDLE h = 0;
    EXPECT_EQ(t->GetHandle(dx->device.device, &h), D3D_OK);
    t->Release();
    DX_SurfaceHolderRelease(&holder.source, dd);
}

}  // namespace
