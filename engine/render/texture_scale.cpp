/*
 * Makes a copy of a DirectDraw surface with both sides divided by a power of two and puts it in
 * the place of a texture's source surface. One TextureScaler carries the job: the shift is chosen,
 * the destination created with the source's palette, the key prepared and both surfaces locked,
 * and geometry and format are filled in before DX_ScalerRun moves the pixels. Both surfaces have
 * the same pixel format, so one set of masks serves both. Paletted pixels move as indices; others
 * are split into 8-bit channels, averaged if asked, and packed again.
 */
#include "engine/render/texture_scale.h"

#include <cstring>
#include <initializer_list>

#include "engine/render/dx_errors.h"
#include "engine/render/render_modes.h"
#include "engine/render/texture.h"

namespace {

// Shifting a 32-bit value by 32 or more is undefined in C++, so the halvings stop at 31.
constexpr uint32_t DX_MAX_SHIFT = 31;

// The mode word holds a pointer to the options; null means no scaling was asked for, and both
// callers test for it.
const TextureScaleOptions* Options() {
    return reinterpret_cast<const TextureScaleOptions*>(IK3d_RenderModeGet(RMODE_WORD_TEXTURE_SCALE));
}

uint32_t BytesPerPixel(uint32_t bits) {
    switch (bits) {
        case 8: return 1;
        case 15:
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

uint32_t AllBits(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

uint32_t Read(const uint8_t* p, uint32_t bytes) {
    switch (bytes) {
        case 1: return p[0];
        case 2: return uint32_t{p[0]} | uint32_t{p[1]} << 8;
        case 3: return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];  // first byte most significant
        default: return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
}

// Mirrors Read byte for byte, so a value read and written at the same depth comes back unchanged.
void Write(uint8_t* p, uint32_t bytes, uint32_t v) {
    if (bytes == 3) {
        p[0] = static_cast<uint8_t>(v >> 16);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v);
        return;
    }
    for (uint32_t i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Index x of a row of paletted pixels; pixels below 8 bits lie first pixel most significant.
uint32_t ReadIndex(const uint8_t* row, uint32_t x, const ScalerSurface& s) {
    if (s.bytes) return Read(row + static_cast<size_t>(x) * s.bytes, s.bytes);
    const uint32_t per = 8 / s.bits;
    // With 4-bit pixels, x = 3 lies in byte 1 with a shift of 8 - 4 * 2 = 0, the low half.
    const uint32_t shift = 8 - s.bits * (x % per + 1);
    return (row[x / per] >> shift) & AllBits(s.bits);
}

void WriteIndex(uint8_t* row, uint32_t x, const ScalerSurface& s, uint32_t v) {
    if (s.bytes) {
        Write(row + static_cast<size_t>(x) * s.bytes, s.bytes, v);
        return;
    }
    const uint32_t per = 8 / s.bits;
    const uint32_t shift = 8 - s.bits * (x % per + 1);
    const uint32_t mask = AllBits(s.bits) << shift;
    // Only this pixel's bits are replaced, since its neighbours in the byte may already have been
    // written.
    row[x / per] = static_cast<uint8_t>((row[x / per] & ~mask) | ((v << shift) & mask));
}

// A channel of a pixel as 8 bits; a channel without a mask reads 0.
uint32_t Decode(uint32_t value, const ScalerChannel& c, bool alpha) {
    if (!c.mask) return 0;
    const uint32_t v = (c.mask & value) >> c.shift;
    // Alpha is scaled so that full stays full: a 4-bit 15 gives 255, where a plain shift would
    // give 240.
    if (alpha) return static_cast<uint32_t>(uint64_t{v} * 255 / AllBits(c.width));
    if (c.width >= 8) return (v >> (c.width - 8)) & 0xFF;
    // Colours are only shifted up: a 5-bit 31 becomes 248, and Encode shifts it down by the same 3
    // bits to 31.
    return ((v & 0xFF) << (8 - c.width)) & 0xFF;
}

uint32_t Encode(const uint32_t channels[4], const ScalerChannel* c) {
    uint32_t v = 0;
    for (int k = 0; k < 4; k++) {
        if (!c[k].mask) continue;
        const uint32_t bits = c[k].width >= 8 ? channels[k] << (c[k].width - 8) : channels[k] >> (8 - c[k].width);
        v |= (bits << c[k].shift) & c[k].mask;
    }
    return v;
}

void SetGeometry(ScalerSurface* s, const DDSURFACEDESC& d) {
    s->width = d.dwWidth;
    s->height = d.dwHeight;
    s->pitch = d.lPitch;
    s->pixels = static_cast<uint8_t*>(d.lpSurface);
}

}  // namespace

int lock_surface(DDSURFACEDESC* out, IDirectDrawSurface* surface) {
    std::memset(out, 0, sizeof *out);
    out->dwSize = sizeof *out;
    // DDLOCK_WAIT retries while the surface is busy instead of failing at once; the null rectangle
    // locks the whole surface.
    if (DX_Failed(surface->Lock(nullptr, out, DDLOCK_WAIT, nullptr))) {
        DX_ReportError("lock_surface failed.");
        return 0;
    }
    return 1;
}

int unlock_surface(const DDSURFACEDESC* desc, IDirectDrawSurface* surface) {
    if (DX_Failed(surface->Unlock(desc->lpSurface))) {
        DX_ReportError("unlock_surface failed.");
        return 0;
    }
    return 1;
}

// Raises the shift until both sides fit the maximum, then lowers it until both reach the minimum,
// so the minimum wins a conflict. For 256 by 64 with maximum 64, minimum 32 and 0 wanted, it
// climbs to 2 (64 by 16) and falls back to 1 (128 by 32). If no shift meets the minimum, the
// result is 0 and the size is kept.
uint32_t DX_ScalerChooseShift(const TextureScaler* scaler, uint32_t width, uint32_t height, uint32_t wanted) {
    const TextureScaleOptions& o = scaler->options;
    uint32_t h = wanted < DX_MAX_SHIFT ? wanted : DX_MAX_SHIFT;
    if (o.max_flag)
        while (h < DX_MAX_SHIFT && ((width >> h) > o.max_side || (height >> h) > o.max_side)) h++;
    // Sides of at least one pixel, whatever the minimum asked.
    const uint32_t min = o.min_side ? o.min_side : 1;
    // The decrement sits in the test, so the unsigned t still reaches 0 and the loop ends there.
    for (uint32_t t = h + 1; t-- > 0;)
        if ((width >> t) >= min && (height >> t) >= min) return t;
    return 0;
}

// Stores the key in the form DX_ScalerRun compares with: an index for paletted surfaces, a raw
// pixel otherwise. An early return sets neither flag, so the scaler must have been zeroed
// beforehand.
void DX_ScalerSetKey(TextureScaler* scaler, const PixelFormatData* format, const DDPIXELFORMAT* surface) {
    if (!format || !format->transparent || !format->colour_key) return;
    if (DX_SurfaceIsPaletted(*surface)) {
        scaler->key_index_flag = 1;
        scaler->key_index = format->key;
        return;
    }
    const uint32_t source[5] = {0, format->masks[0], format->masks[1], format->masks[2], format->masks[3]};
    DxColourConverter conv;
    DX_MakeColourConverter(&conv, source, surface);
    // The key of a direct format is already a colour; otherwise it is an index and goes through
    // the palette first.
    scaler->key_colour = DX_ConvertColour(&conv, format->direct ? format->key : DX_PaletteEntry(format, format->key));
    scaler->key_colour_flag = 1;
}

void DX_ScalerSetUp(TextureScaler* scaler, const DDPIXELFORMAT* format) {
    const uint32_t bits = DX_SurfaceBits(*format);
    scaler->index_mode = DX_SurfaceIsPaletted(*format) ? 1 : 0;
    // The mean of two indices names an unrelated entry: 2 and 10 would give 6, whatever colour
    // that holds. The scaler has its own copy of the options, so the application's setting is not
    // changed.
    if (scaler->index_mode) scaler->options.averaging = 0;
    const uint32_t masks[4] = {format->dwRBitMask, format->dwGBitMask, format->dwBBitMask, format->dwRGBAlphaBitMask};
    for (ScalerSurface* s : {&scaler->source, &scaler->dest}) {
        s->bits = bits;
        s->bytes = BytesPerPixel(bits);
        for (int c = 0; c < 4; c++) {
            const uint32_t m = scaler->index_mode ? 0 : masks[c];
            // __builtin_ctz is undefined for 0, so a missing channel gets shift 0 explicitly.
            s->channels[c] = {m, m ? static_cast<uint32_t>(__builtin_ctz(m)) : 0, DX_MaskWidth(m)};
        }
    }
}

// Needs the halvings, geometry, format and key in place. Sides round down, so leftover source
// pixels are dropped: a width of 5 halved once gives 2 pixels, taken from columns 0 to 3.
void DX_ScalerRun(TextureScaler* sc) {
    const ScalerSurface& src = sc->source;
    const ScalerSurface& dst = sc->dest;
    const uint32_t h = sc->halvings;
    const uint32_t b = 1u << h;
    const uint32_t out_w = src.width >> h, out_h = src.height >> h;
    const bool average = sc->options.averaging && h >= 1;
    const uint32_t full = dst.channels[3].mask ? AllBits(dst.bits) : 0;
    if (!sc->index_mode && !src.bytes) return;
    for (uint32_t oy = 0; oy < out_h && oy < dst.height; oy++) {
        const uint8_t* srow = src.pixels + static_cast<size_t>(oy) * b * src.pitch;
        uint8_t* drow = dst.pixels + static_cast<size_t>(oy) * dst.pitch;
        for (uint32_t ox = 0; ox < out_w && ox < dst.width; ox++) {
            const uint32_t sx = ox * b;
            if (sc->index_mode) {
                const uint32_t index = ReadIndex(srow, sx, src);
                const bool keyed = sc->key_index_flag && (index & 0xFF) == sc->key_index;
                WriteIndex(drow, ox, dst, keyed && sc->options.replace ? sc->key_index : index);
                continue;
            }
            uint32_t ch[4] = {0, 0, 0, 0};
            bool keyed = false;
            // Without averaging only the top left pixel of the block is read, so the key test sees
            // just that one too.
            const uint32_t side = average ? b : 1;
            for (uint32_t y = 0; y < side; y++) {
                const uint8_t* row = srow + static_cast<size_t>(y) * src.pitch;
                for (uint32_t x = 0; x < side; x++) {
                    const uint32_t v = Read(row + static_cast<size_t>(sx + x) * src.bytes, src.bytes);
                    if (sc->key_colour_flag && v == sc->key_colour) keyed = true;
                    for (int c = 0; c < 4; c++) ch[c] += Decode(v, src.channels[c], c == 3);
                }
            }
            // A block holds 4 to the power h pixels, so this shift divides by their number: for h
            // = 1, 10 + 20 + 30 + 40 = 100 becomes 25.
            if (average)
                for (uint32_t& c : ch) c >>= 2 * h;
            uint32_t value = Encode(ch, dst.channels);
            if (keyed && sc->options.replace) value = full ? full : sc->key_colour;
            Write(drow + static_cast<size_t>(ox) * dst.bytes, dst.bytes, value);
        }
    }
}

int DXI_DDSurfaceScaledDownDuplicate(DxSurfaceHolder* dest, const DxSurfaceHolder* source, DxDirectDraw* dd,
                                     const PixelFormatData* format, DWORD caps_clear, DWORD caps_set) {
    TextureScaler sc;
    std::memset(&sc, 0, sizeof sc);
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (!source->surface || DX_Failed(source->surface->GetSurfaceDesc(&desc))) {
        DX_DebugPrintf(
            "DXI_DDSurfaceScaledDownDuplicate could not get the surface description of the source texture.\n");
        return 0;
    }
    // The source's description serves to create the copy, but its pitch and pixel pointer belong
    // to the source's own memory, so those flags are cleared.
    desc.dwFlags = (desc.dwFlags | DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT) &
                   ~(DDSD_PITCH | DDSD_LPSURFACE);
    desc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps & ~caps_clear) | caps_set;
    sc.source.width = desc.dwWidth;
    sc.source.height = desc.dwHeight;
    sc.source.pitch = desc.lPitch;
    if (const TextureScaleOptions* o = Options()) {
        sc.enabled = 1;
        sc.options = *o;
    }
    // With no options the zeroed struct asks for 0 halvings, and the result is a copy of the same
    // size.
    const uint32_t h = DX_ScalerChooseShift(&sc, desc.dwWidth, desc.dwHeight, sc.options.halvings);
    sc.halvings = h;
    desc.dwWidth >>= h;
    desc.dwHeight >>= h;

    // Declared ahead of the first goto, because C++ forbids a jump past initialised variables into
    // their scope.
    IDirectDrawPalette* palette = nullptr;
    DDSURFACEDESC src_lock{}, dst_lock{};
    bool src_locked = false, dst_locked = false;
    HRESULT got;
    if (!DX_SurfaceHolderCreate(dest, &desc, dd)) goto fail;
    got = source->surface->GetPalette(&palette);
    // Having no palette is normal for surfaces that are not paletted, so that result is not a
    // failure.
    if (got != DDERR_NOPALETTEATTACHED && DX_Failed(got)) {
        DX_ReportFormat("DXI_DDSurfaceScaledDownDuplicate Failed to create a palette for the destination texture.\n%s",
                        DX_ErrorText(got));
        goto fail;
    }
    if (palette && DX_Failed(dest->surface->SetPalette(palette))) {
        DX_DebugPrintf("DXI_DDSurfaceScaledDownDuplicate Failed to set the destination texture's palette.\n");
        goto fail;
    }
    if (palette) {
        // GetPalette added a reference, and the destination holds its own since SetPalette.
        // Clearing the pointer keeps the failure path from releasing it twice.
        palette->Release();
        palette = nullptr;
    }
    DX_ScalerSetKey(&sc, format, &desc.ddpfPixelFormat);
    src_locked = lock_surface(&src_lock, source->surface);
    dst_locked = src_locked && lock_surface(&dst_lock, dest->surface);
    if (!dst_locked) goto fail;
    // The pitch has to come from each lock, as rows may be padded and the two surfaces may differ
    // in it.
    SetGeometry(&sc.source, src_lock);
    SetGeometry(&sc.dest, dst_lock);
    DX_ScalerSetUp(&sc, &dst_lock.ddpfPixelFormat);
    DX_ScalerRun(&sc);
    unlock_surface(&src_lock, source->surface);
    unlock_surface(&dst_lock, dest->surface);
    return 1;

fail:
    // No jump comes here once the destination is locked, so only the source may need unlocking.
    if (src_locked) unlock_surface(&src_lock, source->surface);
    if (palette) palette->Release();
    DX_SurfaceHolderRelease(dest, dd);
    return 0;
}

int DX_ScaleTextureSource(const PixelFormatData* format, TextureHolder* holder, DxDirectDraw* dd) {
    if (!Options()) return 1;
    DxSurfaceHolder scaled{};
    if (!DXI_DDSurfaceScaledDownDuplicate(&scaled, &holder->source, dd, format, 0, 0)) {
        DX_SurfaceHolderRelease(&scaled, dd);
        return 0;  // the unscaled source stays in its slot
    }
    DX_SurfaceHolderRelease(&holder->source, dd);
    // The list link is part of the holder, and the local one ends with this function. It must
    // leave the list before the struct is copied, and the link at the lasting address is added
    // afterwards.
    REG_ListRemove(&scaled.link);
    holder->source = scaled;
    REG_ListAppend(&dd->surfaces, &holder->source.link);
    return 1;
}
