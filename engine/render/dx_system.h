// The DirectX system: the DirectDraw device, its display modes and Direct3D
// drivers, and the set-up steps a device open runs (mode, surfaces, palette,
// Z-buffer, Direct3D device), with surface holders, restore and the colour
// converter used by texture conversion.
#pragma once
#include <cstdint>

#include "engine/platform/eng_types.h"
#include "engine/render/dx_stats.h"
#include "engine/render/registry.h"
#include "engine/render/render_data.h"
#include "sysapi/d3d.h"
#include "sysapi/ddraw.h"
#include "sysapi/win_window.h"

constexpr int DX_MAX_DRAW_DEVICES = 4;
constexpr int DX_MAX_DISPLAY_MODES = 128;
constexpr int DX_MAX_DRIVERS = 16;
constexpr int DX_DRIVER_NAME_SIZE = 64;
constexpr int DX_DRIVER_DESC_SIZE = 128;
constexpr int DX_WALK_STACK_DEPTH = 64;

// CreationFlags: the data of tag 0x1000012 for system and device creation.
constexpr uint32_t CF_FULL_SCREEN = 0x1;
constexpr uint32_t CF_NO_ZBUFFER = 0x2;
constexpr uint32_t CF_RGBA = 0x4;
constexpr uint32_t CF_HARDWARE = 0x8;
constexpr uint32_t CF_PRIMARY = 0x10;
constexpr uint32_t CF_SYSTEM_MEMORY = 0x20;
constexpr uint32_t CF_CHUNKED = 0x40;

// System open tags
constexpr TagWord DXTAG_INSTANCE = 0x1000001;
constexpr TagWord DXTAG_SOFTWARE = 4;
constexpr TagWord DXTAG_PRIMARY = 5;
constexpr TagWord DXTAG_SYSTEM_MEMORY = 6;
constexpr TagWord DXTAG_CHUNKED = 10;
constexpr TagWord DXTAG_CREATION_FLAGS = 0x1000012;

// DxDrawDeviceFlags
constexpr uint32_t DXDD_PRIMARY = 0x1;
constexpr uint32_t DXDD_3D = 0x2;
constexpr uint32_t DXDD_3D_HARDWARE = 0x4;
constexpr uint32_t DXDD_3D_EMULATION = 0x8;

// DxDriverFlags
constexpr uint32_t DXDRV_HARDWARE = 0x1;
constexpr uint32_t DXDRV_PERSPECTIVE = 0x2;
constexpr uint32_t DXDRV_ZBUFFER = 0x4;

struct DxDrawDeviceInfo {
    GUID guid;
    GUID* guid_ptr;  // null for the primary display driver, else &guid
    DDCAPS driver_caps;
    DDCAPS emulation_caps;
    uint32_t flags;
    uint32_t vid_mem_total;
};

struct DxDrawDeviceList {
    uint32_t chosen;
    uint32_t count;
    DxDrawDeviceInfo devices[DX_MAX_DRAW_DEVICES];
};

struct DxDirectDraw {
    IDirectDraw* dd;
    IDirectDraw2* dd2;
    DxDrawDeviceInfo device;
    RegLink surfaces;  // every DxSurfaceHolder made on this object
};

struct DxDisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t bpp;
};

struct DxDisplayModeList {
    uint32_t chosen;
    uint32_t count;
    DxDisplayMode modes[DX_MAX_DISPLAY_MODES];
};

struct DxDriverInfo {
    char name[DX_DRIVER_NAME_SIZE];
    char description[DX_DRIVER_DESC_SIZE];
    D3DDEVICEDESC desc;  // the hardware description when it has a colour model, else the emulation's
    GUID guid;
    uint32_t flags;
};

struct DxDriverList {
    uint32_t chosen;
    uint32_t count;
    DxDriverInfo drivers[DX_MAX_DRIVERS];
};

// The per-device records the set-up steps fill; they live in the device context.
struct DxModeRecord {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t full_screen;
    HWND window;
    uint32_t render_width;
    uint32_t render_height;
};

struct DxSurfaceSet {
    uint32_t front_in_video;
    uint32_t z_in_video;
    DxSurfaceHolder front_holder;
    DxSurfaceHolder back_holder;
    DxSurfaceHolder z_holder;
    DDSURFACEDESC front_desc;
    DDSURFACEDESC back_desc;
    DDSURFACEDESC z_desc;
    IDirectDrawSurface* front;
    IDirectDrawSurface* back;  // holds its own reference
    IDirectDrawSurface* z;
    IDirectDrawClipper* clipper;
    uint32_t palettized;
    IDirectDrawPalette* palette;
    PALETTEENTRY entries[256];
};

struct DxD3DDevice {
    DxDriverInfo driver;
    IDirect3DDevice* device;
};

// One stack of the render walk. A push onto a full stack is dropped, and so is
// the pop that matches it, so pushes and pops stay paired.
template <typename T>
struct DxWalkStack {
    T entries[DX_WALK_STACK_DEPTH];
    uint32_t count;
    uint32_t overflow;  // pushes dropped and not yet matched by a pop

    bool Push(T value) {
        if (count >= DX_WALK_STACK_DEPTH) {
            overflow++;
            return false;
        }
        entries[count++] = value;
        return true;
    }
    // False for the pop of a dropped push (nothing is popped) and on an empty stack.
    bool Pop(T* value) {
        if (overflow) {
            overflow--;
            return false;
        }
        if (!count) return false;
        *value = entries[--count];
        return true;
    }
    T Top() const { return count ? entries[count - 1] : T{}; }
    void Clear() {
        count = 0;
        overflow = 0;
    }
};

struct DxWalkStacks {
    DxWalkStack<uint32_t> mode;
    DxWalkStack<TransformEntry*> transform;
    DxWalkStack<ImageRecord*> image;
    DxWalkStack<PixelFormatRecord*> format;
    DxWalkStack<K3dMaterial*> material;
    DxWalkStack<StateEntry*> colour;
};

struct DxSystem {
    HINSTANCE instance;
    uint32_t software;
    uint32_t system_memory;
    uint32_t primary;
    uint32_t chunk_option;
    DxDrawDeviceList draw_devices;
    DxDirectDraw directdraw;
    DxDisplayModeList modes;
    IDirect3D* d3d;
    DxDriverList drivers;
    uint32_t back_colour;  // PALETTEENTRY layout: red in bits 0-7

    // Render state of the open device, published by the device open.
    const MatrixBlock* view_projection;  // the current view's projection; the views set it
    IDirect3DViewport* viewport;
    DxD3DDevice device;
    TextureState texture_state;
    D3DMATRIXHANDLE projection_matrix;
    D3DMATRIXHANDLE view_matrix;
    D3DMATRIXHANDLE world_matrix;
    TransformEntry* current_transform;
    uint32_t execute_flags;
    Registry* primitive_registry;
    Registry* state_registry;
    Registry* transform_registry;
    RegLink state_buckets;  // the frame's active states (StateEntry::active)

    // The render walk (all zero when the system opens).
    StateKey state_key;
    StateKey colour_key;  // generation and material only
    PrimitiveKey primitive_key;
    StateEntry* current_state;
    DxWalkStacks stacks;

    DxStats stats;
};

// System
int DX_SystemOpen(DxSystem** slot, const TagWord* tags);  // -> 0; the record goes into *slot
int DX_SystemClose(DxSystem** slot);                      // -> 0
void DX_SystemSetBackColour(DxSystem* system, const float rgba[4]);

// Enumeration and choice
void DX_EnumerateDrawDevices(DxDrawDeviceList* list);
BOOL CALLBACK DX_DrawDeviceCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID context);
int DX_AddDrawDevice(DxDrawDeviceList* list, const GUID* guid, IDirectDraw* dd);  // releases dd
uint32_t DX_ChooseDrawDevice(DxDrawDeviceList* list, uint32_t primary);
int DX_DirectDrawOpen(DxDirectDraw* dd, const DxDrawDeviceInfo* device);
void DX_DirectDrawClose(DxDirectDraw* dd);
void DX_ReadDisplayModes(DxDisplayModeList* modes, IDirectDraw2* dd2);
HRESULT CALLBACK DX_DisplayModeCallback(LPDDSURFACEDESC desc, LPVOID context);
int DX_CompareDisplayModes(const DxDisplayMode* a, const DxDisplayMode* b);
int DX_Direct3DOpen(DxSystem* system);
void DX_Direct3DClose(DxSystem* system);
void DX_ReadDrivers(DxDriverList* drivers, IDirect3D* d3d);
HRESULT CALLBACK DX_DriverCallback(GUID* guid, LPSTR description, LPSTR name, LPD3DDEVICEDESC hal,
                                   LPD3DDEVICEDESC hel, LPVOID context);
int DX_DisplayModeAxisBetter(int32_t candidate, int32_t best);
int DX_ChooseDisplayMode(DxDisplayModeList* modes, uint32_t width, uint32_t height, uint32_t depth);
uint32_t DX_DepthToDDBD(uint32_t depth);
uint32_t DX_ChooseDriver(DxDriverList* drivers, uint32_t depth, uint32_t mono, uint32_t software);

// Device steps
int DX_GetDisplayMode(DxModeRecord* mode, DxDirectDraw* dd);
int DX_ModeEnter(DxModeRecord* mode, const DxDisplayModeList* modes, DxDirectDraw* dd, uint32_t full_screen,
                 HWND window, uint32_t width, uint32_t height);
int DX_ModeLeave(DxModeRecord* mode, DxDirectDraw* dd);
int DX_CreateDeviceSurface(DxSurfaceHolder* holder, const DDSURFACEDESC* desc, DxDirectDraw* dd,
                           uint32_t system_memory);
int DX_SurfacesCreate(DxSurfaceSet* set, const DxModeRecord* mode, DxDirectDraw* dd, uint32_t system_memory);
void DX_SurfacesRelease(DxSurfaceSet* set, DxDirectDraw* dd);
int DX_PaletteSetUp(DxSurfaceSet* set, const DxModeRecord* mode, DxDirectDraw* dd);
void DX_PaletteRelease(DxSurfaceSet* set);
int DX_ZBufferCreate(DxSurfaceSet* set, const DxModeRecord* mode, DxDirectDraw* dd, const DxDriverInfo* driver);
void DX_ZBufferRelease(DxSurfaceSet* set, DxDirectDraw* dd);
int DX_D3DDeviceCreate(DxD3DDevice* device, const DxSurfaceSet* set, const DxDriverInfo* driver);
void DX_D3DDeviceRelease(DxD3DDevice* device);

// Memory, restore, surfaces
int DX_DDSystemGetAvailableTexMem(DxDirectDraw* dd, uint32_t* total, uint32_t* free);
int DX_RestoreSurfaces(DxDirectDraw* dd);
int DX_SurfaceHolderCreate(DxSurfaceHolder* holder, const DDSURFACEDESC* desc, DxDirectDraw* dd);
int DX_SurfaceHolderRelease(DxSurfaceHolder* holder, DxDirectDraw* dd);
HRESULT DX_SurfaceGetDesc(DDSURFACEDESC* out, IDirectDrawSurface* surface);

// Colour converter
struct DxColourConverter {
    uint32_t kept[4];       // red, green, blue, alpha
    uint32_t shifts[4][2];  // leading zeros of the source and of the destination mask
};
uint32_t DX_MaskLeadingZeros(uint32_t mask);
int DX_MakeColourConverter(DxColourConverter* conv, const uint32_t source[5], const DDPIXELFORMAT* dest);
uint32_t DX_ConvertColour(const DxColourConverter* conv, uint32_t pixel);
