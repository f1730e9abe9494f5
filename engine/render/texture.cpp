/*
 * Turns images and pixel formats into DirectDraw surfaces and the Direct3D texture handles drawn
 * with. The device's formats are enumerated into a list, marked usable by depth, and only then
 * read by DX_TextureStateOpen, which also builds the default image and palette.
 * DX_GenerateTextureObject does the work per texture: it chooses a format, creates and fills a
 * source surface, makes a second surface for hardware drivers, then fetches the handle and loads.
 * The caller's flags word says which of these steps are pending and takes back the result.
 */
#include "engine/render/texture.h"

#include <cmath>
#include <cstring>

#include "engine/render/dx_errors.h"
#include "engine/render/texture_scale.h"

namespace {

constexpr DWORD DDPF_PALETTE_BITS =
    DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8;
// The description fields that are filled in when a texture surface is requested.
constexpr DWORD DX_TEXTURE_DESC_FLAGS = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;

// The default image and palette, filled each time a device opens.
uint8_t g_default_pixels[16 * 16];
uint8_t g_default_palette[256 * 4];

// Clearing the pointer makes a second release do nothing, so clean-up paths may overlap.
template <typename T>
void ReleaseAndClear(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Builds the value byte by byte, so the address needs no alignment. At most 4 bytes fit the
// result.
uint32_t ReadLE(const uint8_t* p, uint32_t bytes) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; i++) v |= uint32_t{p[i]} << (8 * i);
    return v;
}

void WriteLE(uint8_t* p, uint32_t bytes, uint32_t v) {
    for (uint32_t i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A pixel at a 16.16 fixed-point byte position; 4-bit pixels are nibbles, the
// even pixel (bit 15 of the position clear) in the high nibble.
uint32_t ReadPixel(const uint8_t* row, uint32_t pos, uint32_t bits) {
    const uint32_t at = pos >> 16;
    switch (bits) {
        case 4: return (pos & 0x8000) ? row[at] & 0xF : row[at] >> 4;
        case 8: return row[at];
        // A scaled step can stop in the middle of a pixel, so the byte index is rounded down to
        // the pixel's start. A 16-bit row stretched to twice its width advances 1 byte at a time:
        // bytes 0 and 1 both read pixel 0.
        case 16: return ReadLE(row + (at & ~1u), 2);
        default: return ReadLE(row + (at & ~3u), 4);
    }
}

void WritePixel(uint8_t* row, uint32_t pos, uint32_t bits, uint32_t v) {
    const uint32_t at = pos >> 16;
    switch (bits) {
        case 4:
            // Two pixels share the byte, so the neighbour's nibble is kept.
            row[at] = (pos & 0x8000) ? static_cast<uint8_t>((row[at] & 0xF0) | (v & 0xF))
                                     : static_cast<uint8_t>((row[at] & 0x0F) | (v & 0xF) << 4);
            break;
        case 8: row[at] = static_cast<uint8_t>(v); break;
        case 16: WriteLE(row + (at & ~1u), 2, v); break;
        default: WriteLE(row + (at & ~3u), 4, v); break;
    }
}

// The depths ReadPixel and WritePixel can handle; 24-bit pixels are refused, as they would
// otherwise fall into the 4-byte case.
bool Convertible(uint32_t bits) { return bits == 4 || bits == 8 || bits == 16 || bits == 32; }

void MakeConverter(DxColourConverter* conv, const PixelFormatData* format, const DDPIXELFORMAT* dest) {
    const uint32_t source[5] = {0, format->masks[0], format->masks[1], format->masks[2], format->masks[3]};
    DX_MakeColourConverter(conv, source, dest);
}

const ImageData* Or(const ImageData* image, const TextureState* state) {
    return image ? image : &state->default_image;
}
const PixelFormatData* Or(const PixelFormatData* format, const TextureState* state) {
    return format ? format : &state->default_format;
}

}  // namespace

// Entries are stored low byte first. An index past the palette reads as 0, and of an entry wider
// than 4 bytes only the first 4 count.
uint32_t DX_PaletteEntry(const PixelFormatData* format, uint32_t index) {
    if (!format || !format->entries || !format->entry_size || index >= format->palette_count) return 0;
    const uint32_t bytes = format->entry_size < 4 ? format->entry_size : 4;
    return ReadLE(format->entries + static_cast<size_t>(index) * format->entry_size, bytes);
}

uint32_t DX_MaskWidth(uint32_t mask) {
    if (!mask) return 0;
    // Shifts the lowest set bit down to bit 0 and counts the run of ones from there: 0xF800
    // becomes 0x1F, a width of 5. Zero is answered earlier because counting its trailing zeros is
    // undefined.
    mask >>= __builtin_ctz(mask);
    uint32_t n = 0;
    while (mask & 1) {
        mask >>= 1;
        n++;
    }
    return n;
}

bool DX_SurfaceIsPaletted(const DDPIXELFORMAT& format) { return (format.dwFlags & DDPF_PALETTE_BITS) != 0; }

uint32_t DX_SurfaceBits(const DDPIXELFORMAT& format) {
    if (!DX_SurfaceIsPaletted(format)) return format.dwRGBBitCount;
    // A paletted format gives its depth by flag. If several flags are set the smallest depth wins,
    // since the later tests overwrite the earlier ones.
    uint32_t bits = 0;
    if (format.dwFlags & DDPF_PALETTEINDEXED8) bits = 8;
    if (format.dwFlags & DDPF_PALETTEINDEXED4) bits = 4;
    if (format.dwFlags & DDPF_PALETTEINDEXED2) bits = 2;
    if (format.dwFlags & DDPF_PALETTEINDEXED1) bits = 1;
    return bits;
}

// Texture formats

HRESULT CALLBACK DX_TextureFormatCallback(LPDDSURFACEDESC desc, LPVOID context) {
    auto* list = static_cast<TextureFormatList*>(context);
    if (list->count >= DX_MAX_TEXTURE_FORMATS) return D3DENUMRET_OK;  // further formats are not recorded
    TextureFormat* e = &list->entries[list->count++];
    std::memset(e, 0, sizeof *e);
    e->desc = *desc;
    const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
    if (DX_SurfaceIsPaletted(pf)) {
        e->paletted = 1;
        e->bits = DX_SurfaceBits(pf);
    } else {
        e->bits = pf.dwRGBBitCount;
        // Formats that are neither paletted nor RGB keep colour widths of 0 from the memset, as
        // paletted ones do.
        if (pf.dwFlags & DDPF_RGB) {
            e->widths[0] = DX_MaskWidth(pf.dwRBitMask);
            e->widths[1] = DX_MaskWidth(pf.dwGBitMask);
            e->widths[2] = DX_MaskWidth(pf.dwBBitMask);
        }
        if (pf.dwFlags & DDPF_ALPHAPIXELS) e->widths[3] = DX_MaskWidth(pf.dwRGBAlphaBitMask);
    }
    return D3DENUMRET_OK;
}

HRESULT DX_EnumTextureFormats(TextureFormatList* list, DxD3DDevice* device) {
    // The callback appends, so the count must start at 0. Without a device the list stays empty
    // and the call fails.
    list->count = 0;
    HRESULT r = device->device ? device->device->EnumTextureFormats(DX_TextureFormatCallback, list)
                               : DDERR_INVALIDOBJECT;
    if (DX_Failed(r)) DX_ReportError("Enumeration of texture formats failed.");
    return r;
}

// Both ranges include their ends, and a minimum above its maximum rules out that whole kind.
// Entries start out unusable, so this must run before a format can be chosen.
void DX_MarkTextureFormats(TextureFormatList* list, uint32_t rgb_min, uint32_t rgb_max, uint32_t palette_min,
                           uint32_t palette_max) {
    for (uint32_t i = 0; i < list->count; i++) {
        TextureFormat& e = list->entries[i];
        const uint32_t lo = e.paletted ? palette_min : rgb_min;
        const uint32_t hi = e.paletted ? palette_max : rgb_max;
        e.usable = e.bits >= lo && e.bits <= hi ? 1 : 0;
    }
}

void DX_BuildDefaultImage(ImageData* image) {
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            // The value grows with the distance from pixel (8, 8). The far corner (0, 0) is about
            // 11.31 away and gets 181, so the mask never wraps a value.
            const double d = std::sqrt(double((x - 8) * (x - 8) + (y - 8) * (y - 8)));
            g_default_pixels[y * 16 + x] = static_cast<uint8_t>(static_cast<uint32_t>(16.0 * d) & 0xFF);
        }
    *image = {};
    image->width = 16;
    image->height = 16;
    image->reserved0[0] = 1;
    image->reserved0[1] = 1;
    image->bits = 8;
    image->pitch = 16;
    image->pixels = g_default_pixels;
}

void DX_BuildDefaultPalette(PixelFormatData* format) {
    // A triangle wave over 256 steps: 0 gives 0, 64 gives 127, 128 gives the peak of 255, and the
    // second half falls again. The colour channels run a third of a cycle apart and alpha runs
    // four times as fast, so entry 0 holds 0, 169, 171 and alpha 0.
    auto t = [](uint32_t k) {
        double f = static_cast<double>(k % 256) / 256.0;
        if (f >= 0.5) f = 1.0 - f;
        return static_cast<uint32_t>(510.0 * f) & 0xFF;
    };
    for (uint32_t i = 0; i < 256; i++)
        WriteLE(g_default_palette + 4 * i, 4, t(i) | t(i + 85) << 8 | t(i + 170) << 16 | t(4 * i) << 24);
    // The format is wiped below, so a palette made at an earlier open is carried across; otherwise
    // its reference would be lost. DX_CreatePalette then finds it and keeps it.
    IDirectDrawPalette* palette = format->palette;
    *format = {};
    format->masks[0] = 0xFF;
    format->masks[1] = 0xFF00;
    format->masks[2] = 0xFF0000;
    format->masks[3] = 0xFF000000u;
    format->palette_count = 256;
    format->entry_size = 4;
    format->entries = g_default_palette;
    format->palette = palette;
}

void DX_TextureStateOpen(TextureState* state, DxDirectDraw* dd, TextureFormatList* list) {
    state->formats = list;
    state->paletted_usable = 0;
    // Reads the usable marks, so DX_MarkTextureFormats must have run on this list. The default
    // palette object is created only when a paletted format can be used.
    for (uint32_t i = 0; i < list->count; i++)
        if (list->entries[i].usable && list->entries[i].paletted) state->paletted_usable = 1;
    DX_BuildDefaultImage(&state->default_image);
    DX_BuildDefaultPalette(&state->default_format);
    if (state->paletted_usable) DX_CreatePalette(dd, &state->default_format);
}

void DX_TextureStateClose(TextureState* state) { DX_ReleasePalette(&state->default_format); }

// Palettes

int DX_CreatePalette(DxDirectDraw* dd, PixelFormatData* format) {
    if (format->direct) return 0;
    // An existing palette is kept as it is, so later changes to the entries do not reach it
    // through this call.
    if (format->palette) return 1;
    if (!dd->dd2) return 0;
    PALETTEENTRY entries[256];
    for (uint32_t i = 0; i < 256; i++) {
        // An 8-bit DirectDraw palette is initialised from 256 entries, so a shorter source palette
        // is filled up with black.
        if (i >= format->palette_count) {
            entries[i] = {0, 0, 0, 0x80};
            continue;
        }
        const uint32_t e = DX_PaletteEntry(format, i);
        uint8_t c[3];
        for (int k = 0; k < 3; k++) {
            const uint32_t m = format->masks[k];
            // Moves the channel to the top of the word and takes the top byte. With mask 0xFF00
            // and entry 0x123456, 0x3400 shifts left by 16 and gives 0x34. A narrower channel is
            // not stretched: a full 5-bit one gives 0xF8.
            c[k] = static_cast<uint8_t>(((m & e) << DX_MaskLeadingZeros(m)) >> 24);
        }
        entries[i] = {c[0], c[1], c[2], 0};
    }
    if (DX_Failed(dd->dd2->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE | DDPCAPS_ALLOW256, entries,
                                         &format->palette, nullptr)) ||
        !format->palette) {
        format->palette = nullptr;
        DX_ReportError("");
        return 0;
    }
    return 1;
}

int DX_ReleasePalette(PixelFormatData* format) {
    ReleaseAndClear(format->palette);
    return 1;
}

// Choice and conversion

int DX_ChooseTextureFormat(const TextureFormat** out, const TextureState* state, const ImageData* image,
                           const PixelFormatData* format) {
    uint32_t widths[4];
    for (int c = 0; c < 4; c++) widths[c] = DX_MaskWidth(format->masks[c]);
    const TextureFormat* paletted = nullptr;
    const TextureFormat* direct = nullptr;
    int32_t best_bits = 32;
    uint32_t best_distance = 4096;
    const TextureFormatList* list = state->formats;
    for (uint32_t i = 0; list && i < list->count; i++) {
        const TextureFormat& e = list->entries[i];
        if (!e.usable) continue;
        if (e.paletted && !format->direct) {
            // Wants the smallest depth that still holds the image's indices: for a 4-bit image, a
            // 4-bit format (0) beats an 8-bit one (4). On a tie the earlier entry stays.
            const int32_t d = static_cast<int32_t>(e.bits) - static_cast<int32_t>(image->bits);
            if (d >= 0 && d < best_bits) {
                best_bits = d;
                paletted = &e;
            }
            continue;
        }
        uint32_t distance = 0;
        for (int c = 0; c < 4; c++) {
            const int32_t d = static_cast<int32_t>(e.widths[c]) - static_cast<int32_t>(widths[c]);
            // Sums the squared differences of the channel widths. For an 8-8-8 source without
            // alpha, 5-6-5 scores 9 + 4 + 9 = 22 and 5-5-5 with 1 bit of alpha scores 28, so 5-6-5
            // wins.
            distance += static_cast<uint32_t>(d * d);
        }
        if (distance < best_distance) {
            best_distance = distance;
            direct = &e;
        }
    }
    // A source with an alpha mask goes to the other candidate when there is one, because
    // DX_CreatePalette carries over only the three colour channels. The default palette has an
    // 8-bit alpha mask, so it takes this way.
    if (paletted && (widths[3] == 0 || !direct)) *out = paletted;
    else if (direct) *out = direct;
    else return 0;
    return 1;
}

int DX_ConvertImage(IDirectDrawSurface* surface, const ImageData* image, const PixelFormatData* format) {
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    // The lock also fills in the surface's real pixel format, size and pitch, which decide
    // everything below. The refusals set no early return, so each of them still reaches the
    // Unlock.
    if (DX_Failed(surface->Lock(nullptr, &d, 0, nullptr))) {
        DX_ReportError("");
        return 0;
    }
    const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
    const bool surface_paletted = DX_SurfaceIsPaletted(pf);
    const uint32_t dbits = DX_SurfaceBits(pf);
    const uint32_t sbits = image->bits;
    int ok = 0;
    // Indices are copied unchanged between paletted formats, so they need at least as many bits in
    // the surface.
    if (!format->direct && surface_paletted && dbits < sbits) {
        DX_ReportFormat("Can't convert %d bit paletted to %d bit paletted", static_cast<int>(sbits),
                        static_cast<int>(dbits));
    } else if (format->direct && surface_paletted) {
        DX_ReportFormat("Can't convert RGB to %d bit paletted", static_cast<int>(dbits));
    } else if (!format->direct && !surface_paletted && format->entry_size != 4) {
        DX_ReportFormat("Could not Convert %d byte palette entrys to RGB", static_cast<int>(format->entry_size));
    } else if (!Convertible(sbits) || !Convertible(dbits) || !d.lpSurface || !image->pixels) {
        DX_ReportFormat("Can't convert %d bit pixels to %d bit pixels", static_cast<int>(sbits),
                        static_cast<int>(dbits));
    } else {
        DxColourConverter conv;
        MakeConverter(&conv, format, &pf);
        // Columns are stretched or shrunk to the surface's width, while rows are copied one to one
        // up to the smaller height.
        const uint32_t rows = d.dwHeight < image->height ? d.dwHeight : image->height;
        const uint32_t cols = d.dwWidth;
        // Bytes per surface pixel in 16.16 fixed point: bits / 8 * 65536 is bits * 8192. A
        // 64-pixel 8-bit row on 128 columns steps by 32768, half a byte, so each source pixel is
        // read twice. The product must fit in 32 bits, which keeps width times bits below 524288.
        const uint32_t src_step = cols ? image->width * sbits * 8192u / cols : 0;
        const uint32_t dst_step = dbits * 8192u;
        for (uint32_t y = 0; y < rows; y++) {
            const uint8_t* src = image->pixels + static_cast<size_t>(y) * image->pitch;
            uint8_t* dst = static_cast<uint8_t*>(d.lpSurface) + static_cast<size_t>(y) * d.lPitch;
            uint32_t sp = 0, dp = 0;
            for (uint32_t x = 0; x < cols; x++, sp += src_step, dp += dst_step) {
                uint32_t v = ReadPixel(src, sp, sbits);
                // A paletted surface takes the index itself. Any other gets the colour, looked up
                // in the palette first if the source has one, in the surface's own masks.
                if (!surface_paletted) v = DX_ConvertColour(&conv, format->direct ? v : DX_PaletteEntry(format, v));
                WritePixel(dst, dp, dbits, v);
            }
        }
        ok = 1;
    }
    surface->Unlock(d.lpSurface);
    return ok;
}

// Textures

int DX_CreateSourceTexture(TextureHolder* holder, DxDirectDraw* dd, const TextureState* state,
                           const ImageData* image, const PixelFormatData* format, DWORD caps_clear, DWORD caps_set) {
    image = Or(image, state);
    format = Or(format, state);
    const TextureFormat* entry = nullptr;
    if (!DX_ChooseTextureFormat(&entry, state, image, format)) return 0;
    // Works on a copy, so the list entry stays as enumerated. The caps to clear go before the caps
    // to set, so a bit named in both ends up set.
    DDSURFACEDESC desc = entry->desc;
    desc.dwSize = sizeof desc;
    desc.dwFlags = DX_TEXTURE_DESC_FLAGS;
    desc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps & ~caps_clear) | caps_set;
    desc.dwWidth = image->width;
    desc.dwHeight = image->height;
    if (!DX_SurfaceHolderCreate(&holder->source, &desc, dd)) {
        DX_SurfaceHolderRelease(&holder->source, dd);
        return 0;
    }
    // From here on each failure releases the source surface, so the caller finds the holder's
    // source given back.
    if (!DX_ConvertImage(holder->source.surface, image, format)) {
        DX_DebugPrintf("Could not update the image\n");
        DX_SurfaceHolderRelease(&holder->source, dd);
        return 0;
    }
    if (entry->paletted && format->palette && DX_Failed(holder->source.surface->SetPalette(format->palette))) {
        DX_ReportError("");
        DX_SurfaceHolderRelease(&holder->source, dd);
        return 0;
    }
    return 1;
}

int DXI_DDSurfaceDuplicateNoCopy(DxSurfaceHolder* dest, const DxSurfaceHolder* source, DxDirectDraw* dd,
                                 DWORD caps_clear, DWORD caps_set) {
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (!source->surface || DX_Failed(source->surface->GetSurfaceDesc(&desc))) {
        DX_DebugPrintf("DXI_DDSurfaceDuplicateNoCopy could not get the surface description of the source texture.\n");
        return 0;
    }
    // Pitch and surface pointer describe the memory of the existing surface and must not be part
    // of the request for a new one.
    desc.dwFlags = (desc.dwFlags | DX_TEXTURE_DESC_FLAGS) & ~(DDSD_PITCH | DDSD_LPSURFACE);
    desc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps & ~caps_clear) | caps_set;
    if (!DX_SurfaceHolderCreate(dest, &desc, dd)) {
        DX_SurfaceHolderRelease(dest, dd);
        return 0;
    }
    IDirectDrawPalette* palette = nullptr;
    const HRESULT got = source->surface->GetPalette(&palette);
    // A surface without a palette is a normal case: it answers DDERR_NOPALETTEATTACHED, palette
    // stays null and the copy gets none.
    if (got != DDERR_NOPALETTEATTACHED && DX_Failed(got)) {
        DX_ReportFormat("DXI_DDSurfaceDuplicateNoCopy Failed to create a palette for the destination texture.\n%s",
                        DX_ErrorText(got));
        DX_SurfaceHolderRelease(dest, dd);
        return 0;
    }
    if (palette) {
        const bool set = !DX_Failed(dest->surface->SetPalette(palette));
        // GetPalette added a reference, which is given back whether or not SetPalette worked; the
        // destination surface holds its own.
        palette->Release();
        if (!set) {
            DX_DebugPrintf("DXI_DDSurfaceDuplicateNoCopy Failed to set the destination texture's palette.\n");
            DX_SurfaceHolderRelease(dest, dd);
            return 0;
        }
    }
    return 1;
}

int DX_SetTextureColourKey(uint32_t* flags, IDirectDrawSurface* surface, const PixelFormatData* format) {
    if (!format) return 0;
    // Recomputed here: a format without a key, or without alpha, stops blending.
    *flags &= ~(SF_COLOUR_KEY | SF_ALPHA_TEXTURE);
    if (!format->transparent) return 1;
    DDSURFACEDESC d;
    if (DX_Failed(DX_SurfaceGetDesc(&d, surface))) return 0;
    const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
    if (format->colour_key) {
        DWORD key;
        if (DX_SurfaceIsPaletted(pf)) {
            // Pixels of a paletted surface are indices, so the key is used as an index too.
            // Otherwise it goes through the same conversion as the pixels in DX_ConvertImage, so
            // that it equals the stored value.
            key = format->key;
        } else {
            DxColourConverter conv;
            MakeConverter(&conv, format, &pf);
            key = DX_ConvertColour(&conv, format->direct ? format->key : DX_PaletteEntry(format, format->key));
        }
        // Low and high ends are equal, so the key covers a single value.
        DDCOLORKEY ck{key, key};
        if (DX_Failed(surface->SetColorKey(DDCKEY_SRCBLT, &ck))) {
            DX_ReportError("");
            return 0;
        }
        *flags |= SF_COLOUR_KEY;
    }
    if (pf.dwFlags & DDPF_ALPHAPIXELS) *flags |= SF_ALPHA_TEXTURE;
    return 1;
}

void DX_GenerateTextureObject(uint32_t* flags, DxDirectDraw* dd, DxD3DDevice* device, TextureHolder* holder,
                              const TextureState* state, const ImageData* image, PixelFormatData* format) {
    // Steps add and clear bits in this copy; the caller's word is written once, on success or on
    // failure.
    uint32_t f = *flags;
    if (!(f & SF_TEXTURED) || !(f & (SF_RECREATE | SF_TEXTURE_HANDLE | SF_LOAD | SF_IMAGE_CHANGED | SF_FORMAT_CHANGED)))
        return;
    const PixelFormatData* used_format = format ? format : &state->default_format;
    if (f & (SF_IMAGE_CHANGED | SF_FORMAT_CHANGED)) {
        DX_ReleaseTexture(holder, dd);
        // The source surface is asked for in system memory; for a hardware driver it is the side
        // that the texture is loaded from.
        if (!DX_CreateSourceTexture(holder, dd, state, image, format, DDSCAPS_VIDEOMEMORY, DDSCAPS_SYSTEMMEMORY)) {
            DX_DebugPrintf("DX_GenerateTextureObject couldn't create source texture.\n");
            goto fail;
        }
        // Scaling comes before the texture interface is queried and the surface duplicated, since
        // both start from the holder's source surface as it is after this call.
        DX_ScaleTextureSource(used_format, holder, dd);
        IDirect3DTexture* source = nullptr;
        if (DX_Failed(holder->source.surface->QueryInterface(IID_IDirect3DTexture, reinterpret_cast<void**>(&source))) ||
            !source) {
            DX_ReportError("");
            goto fail;
        }
        IDirectDrawSurface* drawn_surface = holder->source.surface;
        if (!(device->driver.flags & DXDRV_HARDWARE)) {
            // Without a hardware driver the source is drawn directly: there is no copy,
            // source_texture stays null and the load step has nothing to transfer.
            holder->drawn = source;
        } else {
            // Stored in the holder before anything else can fail, so that DX_ReleaseTexture gives
            // it back on the failure path.
            holder->source_texture = source;
            if (!DXI_DDSurfaceDuplicateNoCopy(&holder->copy, &holder->source, dd,
                                              DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY, DDSCAPS_ALLOCONLOAD)) {
                DX_DebugPrintf("DX_GenerateTextureObject couldn't duplicate texture surface.\n");
                goto fail;
            }
            if (DX_Failed(holder->copy.surface->QueryInterface(IID_IDirect3DTexture,
                                                               reinterpret_cast<void**>(&holder->drawn))) ||
                !holder->drawn) {
                holder->drawn = nullptr;
                DX_ReportError("");
                goto fail;
            }
            drawn_surface = holder->copy.surface;
            // DDSCAPS_ALLOCONLOAD leaves the copy without texture memory until it is loaded, so a
            // load must follow.
            f |= SF_LOAD;
        }
        // The key goes on the surface that is drawn, which is the copy for hardware drivers.
        DX_SetTextureColourKey(&f, drawn_surface, used_format);
        f = (f & ~(SF_IMAGE_CHANGED | SF_FORMAT_CHANGED)) | SF_TEXTURE_HANDLE;
    }
    // SF_RECREATE alone fetches a new handle for the existing texture without building its
    // surfaces again. That bit is not cleared here.
    if (f & (SF_TEXTURE_HANDLE | SF_RECREATE)) {
        if (!holder->drawn || DX_Failed(holder->drawn->GetHandle(device->device, &holder->handle))) {
            holder->handle = 0;
            DX_DebugPrintf("DX_GenerateTextureObject Could not create texture handle texture.\n");
            goto fail;
        }
        // States built earlier may hold the old handle, so both the state and its material are
        // flagged to be made again.
        f = (f & ~SF_TEXTURE_HANDLE) | SF_REBUILD | SF_MATERIAL_CHANGED;
    }
    if (f & SF_LOAD) {
        if (holder->source_texture && DX_Failed(holder->drawn->Load(holder->source_texture))) {
            DX_ReportError("");
            goto fail;
        }
        f &= ~SF_LOAD;
    }
    *flags = f;
    return;
fail:
    // The texture ends with handle 0 and no surfaces. Clearing the image and format bits means
    // creation is not tried again until one of them is set anew.
    DX_ReleaseTexture(holder, dd);
    *flags = (f & ~(SF_IMAGE_CHANGED | SF_FORMAT_CHANGED | SF_LOAD | SF_TEXTURE_HANDLE)) | SF_REBUILD | SF_MATERIAL_CHANGED;
}

int DX_ReleaseTexture(TextureHolder* holder, DxDirectDraw* dd) {
    // Each texture interface goes before the surface it was queried from. The holder is left empty
    // and can be filled again; DX_GenerateTextureObject calls this before every new creation.
    ReleaseAndClear(holder->drawn);
    DX_SurfaceHolderRelease(&holder->copy, dd);
    ReleaseAndClear(holder->source_texture);
    DX_SurfaceHolderRelease(&holder->source, dd);
    holder->handle = 0;
    return 0;
}
