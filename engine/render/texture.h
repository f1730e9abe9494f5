// Textures: the device's texture formats and the choice of one for an image,
// the default image and palette, DirectDraw palettes for pixel formats, the
// conversion of images into surfaces, source and drawn textures and colour keys.
#pragma once
#include <cstdint>

#include "engine/render/dx_system.h"

HRESULT DX_EnumTextureFormats(TextureFormatList* list, DxD3DDevice* device);
HRESULT CALLBACK DX_TextureFormatCallback(LPDDSURFACEDESC desc, LPVOID list);
void DX_MarkTextureFormats(TextureFormatList* list, uint32_t rgb_min, uint32_t rgb_max, uint32_t palette_min,
                           uint32_t palette_max);
void DX_TextureStateOpen(TextureState* state, DxDirectDraw* dd, TextureFormatList* list);
void DX_TextureStateClose(TextureState* state);
uint32_t DX_MaskWidth(uint32_t mask);
void DX_BuildDefaultImage(ImageData* image);
void DX_BuildDefaultPalette(PixelFormatData* format);

int DX_CreatePalette(DxDirectDraw* dd, PixelFormatData* format);
int DX_ReleasePalette(PixelFormatData* format);

// Bits per pixel of a surface's format (palette bits for paletted surfaces).
uint32_t DX_SurfaceBits(const DDPIXELFORMAT& format);
bool DX_SurfaceIsPaletted(const DDPIXELFORMAT& format);

int DX_ChooseTextureFormat(const TextureFormat** out, const TextureState* state, const ImageData* image,
                           const PixelFormatData* format);
int DX_ConvertImage(IDirectDrawSurface* surface, const ImageData* image, const PixelFormatData* format);
int DX_CreateSourceTexture(TextureHolder* holder, DxDirectDraw* dd, const TextureState* state,
                           const ImageData* image, const PixelFormatData* format, DWORD caps_clear, DWORD caps_set);
int DXI_DDSurfaceDuplicateNoCopy(DxSurfaceHolder* dest, const DxSurfaceHolder* source, DxDirectDraw* dd,
                                 DWORD caps_clear, DWORD caps_set);
int DX_SetTextureColourKey(uint32_t* flags, IDirectDrawSurface* surface, const PixelFormatData* format);
void DX_GenerateTextureObject(uint32_t* flags, DxDirectDraw* dd, DxD3DDevice* device, TextureHolder* holder,
                              const TextureState* state, const ImageData* image, PixelFormatData* format);
int DX_ReleaseTexture(TextureHolder* holder, DxDirectDraw* dd);
