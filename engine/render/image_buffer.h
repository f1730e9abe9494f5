// Image buffers: a device's front, back and Z surfaces, and offscreen copies
// of them, with counted locks, page locks and whole-surface copies.
#pragma once
#include <cstdint>

#include "engine/render/device.h"

constexpr uint32_t DX_IMAGE_FRONT = 0;
constexpr uint32_t DX_IMAGE_Z = 1;
constexpr uint32_t DX_IMAGE_BACK = 2;

// Offscreen creation tags.
constexpr TagWord IBTAG_SYSTEM_MEMORY = 6;
constexpr TagWord IBTAG_VIDEO_MEMORY = 7;

struct DxImageBuffer {
    uint32_t device_surface;  // 1: a surface of the device, not owned
    int32_t lock_count;
    K3dDevice* device;
    DxSurfaceHolder holder;  // an offscreen buffer's own surface
    uint32_t kind;           // DX_IMAGE_*; an offscreen buffer takes its template's
    IDirectDrawSurface* surface;  // holds one reference
    DDSURFACEDESC desc;           // while locked, lpSurface and lPitch are the locked memory's
};

// What a lock hands out: the game's shell reads the pixel pointer and pitch.
struct DxImageLock {
    IDirectDrawSurface* surface;
    DDSURFACEDESC desc;
};

int DX_ImageBufferFromDevice(DxImageBuffer** out, K3dDevice* device, uint32_t kind);
int DX_ImageBufferCreateOffscreen(DxImageBuffer** out, const DxImageBuffer* templ, const TagWord* tags);
int DX_ImageBufferDestroy(DxImageBuffer** buffer);
int DX_ImageBufferPageLock(DxImageBuffer* buffer);
int DX_ImageBufferPageUnlock(DxImageBuffer* buffer);
int DX_ImageBufferLock(DxImageBuffer* buffer, DxImageLock* out);
int DX_ImageBufferUnlock(DxImageBuffer* buffer);
int DX_ImageBufferCopy(DxImageBuffer* destination, const DxImageBuffer* source);
