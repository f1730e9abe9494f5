// The object interface: one rendering system per process, devices on it,
// views on a device and display lists, made current by nested begin/end
// pairs; scene nodes edited, sprites built, and trees added to the scene.
#pragma once
#include <cstdint>

#include "engine/platform/dv.h"
#include "engine/platform/eng_types.h"
#include "engine/render/render_data.h"

struct DxSystem;
struct DxDeviceContext;
struct DxView;
struct DriverDisplayList;
struct TraversalContext;

constexpr int K3D_CONTEXTS = 3;  // realise, render, free
constexpr int K3D_REALISE = 0;
constexpr int K3D_RENDER = 1;
constexpr int K3D_FREE = 2;
constexpr int K3D_MAX_WATCHED = 16;
constexpr int K3D_CLASS_SLOTS = 30;
constexpr uint8_t K3D_ATTRIBUTE_DEPTH = 20;  // stack depth of classes 4, 7, 8 and 9

// Node classes the interface edits.
constexpr uint32_t K3D_CLASS_STATE = 3;
constexpr uint32_t K3D_CLASS_FORMAT = 8;
constexpr uint32_t K3D_CLASS_IMAGE = 9;
constexpr uint32_t K3D_CLASS_QUAD = 14;

// Tags of the node-data calls.
constexpr TagWord K3DTAG_DROP_CACHED = 1;  // drop the cached texture source / palette first

struct K3dSystem {
    uint32_t refs;
    TraversalContext* contexts[K3D_CONTEXTS];
    uint32_t watched_counts[K3D_CONTEXTS];
    uint32_t watched[K3D_CONTEXTS][K3D_MAX_WATCHED];
    DxSystem* dx;
    uint8_t stack_depths[K3D_CLASS_SLOTS];  // by object class: its attribute stack's depth
};

struct K3dDevice;
using K3dPresentFn = int (*)(K3dDevice* device);

struct K3dDevice {
    K3dSystem* system;
    uint32_t width;  // the render size
    uint32_t height;
    DxDeviceContext* context;
    K3dPresentFn present;
};

struct K3dView;
using K3dViewPresentFn = int (*)(K3dView* view);

struct K3dView {
    K3dDevice* device;
    int32_t x, y, width, height;  // in the device's back buffer
    uint32_t square;
    int32_t half_width, half_height;  // the view's screen scale
    DxView* dx;
    K3dViewPresentFn present;
};

struct K3dDisplayList {
    K3dSystem* owner;
    DriverDisplayList* driver;
};

struct K3dSprite {
    DvObject* parent;
    DvObject* state;
    DvObject* image;   // class 9, or null
    DvObject* format;  // class 8, or null
    DvObject* quad;    // class 14, or null
    // The data of the four nodes.
    StateNodeRecord state_record;
    ImageRecord image_record;
    PixelFormatRecord format_record;
    QuadRecord quad_record;
};

extern K3dSystem* current_system;
extern K3dDevice* current_device;
extern K3dView* current_view;
extern K3dDisplayList* current_display_list;

// System
int IK3d_SystemCreate(K3dSystem** out, const TagWord* tags);
int IK3d_SystemRelease(K3dSystem* system);  // 0
int IK3d_SystemSetBackColour(K3dSystem* system, const float rgba[4]);
void DX_SystemSetDefaults(K3dSystem* system);

// Device
int IK3d_DeviceCreate(K3dDevice** out, K3dSystem* system, uint32_t reserved, const TagWord* tags);
int IK3d_DeviceDelete(K3dDevice* device);
int IK3d_DeviceGetSize(K3dDevice* device, int32_t* width, int32_t* height);
int IK3d_DeviceBegin(K3dDevice* device);
int IK3d_DeviceEnd();
int IK3d_DevicePresent(K3dDevice* device);
int IK3d_DeviceReportStats(K3dDevice* device);  // 0

// View
int IK3d_ViewCreate(K3dView** out, K3dDevice* device, int32_t x, int32_t y, int32_t width, int32_t height,
                    const TagWord* tags);
int IK3d_ViewCreateWhole(K3dView** out, K3dDevice* device, const TagWord* tags);
int IK3d_ViewDelete(K3dView* view);
int IK3d_ViewSetRect(K3dView* view, int32_t x, int32_t y, int32_t width, int32_t height);
int IK3d_ViewGetRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height, K3dView* view);
int IK3d_ViewGetHalfSize(K3dView* view, int32_t* half_width, int32_t* half_height);
void IK3d_ViewComputeHalfSizes(K3dView* view);
int IK3d_ViewBegin(K3dView* view);
int IK3d_ViewEnd();
int IK3d_ViewClear();
int IK3d_ViewPresent(K3dView* view);

// Display list
int IK3d_DisplayListCreate(K3dDisplayList** out, K3dSystem* system, const TagWord* tags);
int IK3d_DisplayListDelete(K3dDisplayList* list);
int IK3d_DisplayListBegin(K3dDisplayList* list);
int IK3d_DisplayListEnd();
int IK3d_DisplayListClear();
int IK3d_DisplayListAddNode(DvObject* node);
int IK3d_ViewDrawDisplayList(K3dDisplayList* list);

// Scene nodes: image and pixel-format data as native records; the flag calls
// act on the flags word of state nodes (word 1) and quads (quad flags), -1 for
// other records.
int IK3d_NodeSetType9Data(DvObject* node, const ImageData* data, const TagWord* tags);
int IK3d_NodeSetType8Data(DvObject* node, const PixelFormatData* data, const TagWord* tags);
int IK3d_NodeGetType8Data(DvObject* node, PixelFormatData* out);
int IK3d_NodeSetColour(DvObject* node, const float rgba[4], uint32_t enable);
int IK3d_NodeSetFlags(DvObject* node, uint32_t bits);
int IK3d_NodeToggleFlags(DvObject* node, uint32_t bits);

// Sprites: a state node with an image, a pixel format and a camera-facing quad.
int IK3d_SpriteCreate(K3dSprite** out, DvObject* parent);
int IK3d_SpriteSetType9Data(K3dSprite* sprite, const ImageData* data, const TagWord* tags);
int IK3d_SpriteSetType8Data(K3dSprite* sprite, const PixelFormatData* data, const TagWord* tags);
int IK3d_SpriteSetQuad(K3dSprite* sprite, const QuadData* data);
int IK3d_SpriteDelete(K3dSprite* sprite);

// Scene
int IK3d_SceneAdd(K3dSystem* system, DvObject* node);
int IK3d_SceneRemove(K3dSystem* system, DvObject* node);
int IK3d_SceneLink(K3dSystem* system, DvObject* node);
int IK3d_SceneUnlink(K3dSystem* system, DvObject* node);
