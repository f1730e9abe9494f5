// The device driver: the Direct3D device on the display window with its
// matrices, registries and texture formats, the window subclass that notices
// minimising and activation, the device frame and the full-screen present.
#pragma once
#include <cstdint>

#include "engine/render/dx_system.h"
#include "engine/render/object.h"
#include "engine/render/render_modes.h"

// Device open tags
constexpr TagWord DVTAG_WINDOW = 0x1000002;
constexpr TagWord DVTAG_FULL_SCREEN = 3;
constexpr TagWord DVTAG_DEPTH = 0x1000009;
constexpr TagWord DVTAG_SIZE = 0x2000008;
// DXTAG_CREATION_FLAGS (0x1000012) too: CF_FULL_SCREEN, CF_NO_ZBUFFER, CF_RGBA.

// K3dDeviceInfo flags, in the order of ModeFlags bits 0-5 and 9-15.
constexpr uint32_t K3DI_Z_BUFFER = 1u << 0;
constexpr uint32_t K3DI_SYSTEM_MEMORY = 1u << 1;
constexpr uint32_t K3DI_RGBA_SHADING = 1u << 2;
constexpr uint32_t K3DI_PRIMARY = 1u << 3;
constexpr uint32_t K3DI_HW_SW = 1u << 4;
constexpr uint32_t K3DI_FULL_SCREEN = 1u << 5;
constexpr uint32_t K3DI_DOUBLE_BUFFER = 1u << 6;
constexpr uint32_t K3DI_VV = 1u << 7;
constexpr uint32_t K3DI_SV = 1u << 8;
constexpr uint32_t K3DI_VS = 1u << 9;
constexpr uint32_t K3DI_SS = 1u << 10;
constexpr uint32_t K3DI_BILINEAR_FILTER = 1u << 11;
constexpr uint32_t K3DI_DITHER = 1u << 12;

struct K3dDeviceInfo {
    uint32_t flags;
    uint32_t width;
    uint32_t height;
    uint32_t depth;    // bits per pixel
    uint32_t z_depth;  // bits
    uint32_t texture_total;
    uint32_t texture_free;
};

// One per process: only one device window is subclassed at a time.
struct WindowSubclass {
    WNDPROC previous;
    uint32_t minimized;
    uint32_t active;
    DxDeviceContext* holder;  // the open device that holds it
};

struct DxDeviceContext {
    HWND window;
    LONG_PTR saved_style;  // full screen only
    LONG_PTR saved_ex_style;
    WindowSubclass* subclass;
    D3DMATRIXHANDLE projection;
    D3DMATRIXHANDLE view;
    D3DMATRIXHANDLE world;
    Registry* primitive_registry;
    Registry* state_registry;
    Registry* transform_registry;
    DxModeRecord mode;
    DxSurfaceSet surfaces;
    DxD3DDevice d3d;
    TextureFormatList formats;
    TextureState texture_state;
    uint32_t rgba;
    K3dDeviceInfo info;
};

extern WindowSubclass window_subclass;
extern uint32_t transform_stamp;
extern uint32_t render_state_dirty;

int DX_DeviceOpen(K3dDevice* device, const TagWord* tags);  // 0 or -1
int DX_DeviceClose(K3dDevice* device);                      // 0
int DX_DevicePresentFlip(K3dDevice* device);                // 0 or -1
int IK3d_DeviceGetInfo(K3dDevice* device, K3dDeviceInfo* out);
int IK3d_DeviceCheckActive(K3dDevice* device);   // 0 while rendering may go on
int IK3d_DeviceFlushCaches(K3dDevice* device);   // 0 when all three registries were emptied
void DX_DeviceFrameBegin();
void DX_DeviceFrameEnd();
LRESULT CALLBACK DX_DeviceWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
int DX_DeviceFillInfo(DxDeviceContext* context, const DxSystem* system);  // 0, or -1 when the memory query fails
int DX_ResizeWindowClient(HWND window, int x, int y, int width, int height, UINT flags);
void DX_DeviceMarkStateDirty(RenderModeWord word, void* context);

// Registry callbacks, each with the DxSystem as its context.
int DX_PrimitiveEntryInit(RegistryEntry* entry, const void* key, void* context);
uint32_t DX_StateEntryHash(const void* key, uint32_t bucket_count, void* context);
int DX_StateEntryInit(RegistryEntry* entry, const void* key, void* context);
int DX_StateEntryRelease(RegistryEntry* entry, void* context);
int DX_StateEntryUpdate(RegistryEntry* entry, const void* key, void* context);
int DX_TransformEntryInit(RegistryEntry* entry, const void* key, void* context);
void DX_TransformEntryInverse(TransformEntry* entry);
