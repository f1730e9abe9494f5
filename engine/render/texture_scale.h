// Texture image conversion: an optional halving of new texture sources by
// powers of two (block averages or one pixel a block) with the colour key
// carried over, and the surface lock helpers it uses.
#pragma once
#include <cstdint>

#include "engine/render/dx_system.h"

// Put in render-mode word 4 by the application.
struct TextureScaleOptions {
    uint32_t halvings;
    uint32_t averaging;  // non-zero averages each block; 0 takes its first pixel
    uint32_t replace;    // non-zero writes the key into blocks that held a keyed pixel
    uint32_t min_side;
    uint32_t max_flag;   // non-zero enforces max_side
    uint32_t max_side;
};

struct ScalerChannel {
    uint32_t mask;
    uint32_t shift;  // trailing zero bits
    uint32_t width;  // set bits
};

struct ScalerSurface {
    uint32_t bits;
    uint32_t bytes;  // per pixel: 1, 2, 3 or 4, 0 for shallower pixels
    uint32_t width;
    uint32_t height;
    int32_t pitch;
    uint8_t* pixels;
    ScalerChannel channels[4];  // red, green, blue, alpha
};

struct TextureScaler {
    uint32_t enabled;
    uint32_t halvings;
    TextureScaleOptions options;
    uint32_t index_mode;  // the surface is paletted
    uint32_t key_index_flag;
    uint32_t key_index;
    uint32_t key_colour_flag;
    uint32_t key_colour;  // a raw pixel in the surface's format
    ScalerSurface source;
    ScalerSurface dest;
};

int DX_ScaleTextureSource(const PixelFormatData* format, TextureHolder* holder, DxDirectDraw* dd);
int DXI_DDSurfaceScaledDownDuplicate(DxSurfaceHolder* dest, const DxSurfaceHolder* source, DxDirectDraw* dd,
                                     const PixelFormatData* format, DWORD caps_clear, DWORD caps_set);
uint32_t DX_ScalerChooseShift(const TextureScaler* scaler, uint32_t width, uint32_t height, uint32_t wanted);
void DX_ScalerSetKey(TextureScaler* scaler, const PixelFormatData* format, const DDPIXELFORMAT* surface);
void DX_ScalerSetUp(TextureScaler* scaler, const DDPIXELFORMAT* format);
void DX_ScalerRun(TextureScaler* scaler);
int lock_surface(DDSURFACEDESC* out, IDirectDrawSurface* surface);
int unlock_surface(const DDSURFACEDESC* desc, IDirectDrawSurface* surface);
