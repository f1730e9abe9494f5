// The records of the object interface that the device and the traversals
// take: the one rendering system of the process and its devices.
#pragma once
#include <cstdint>

struct DxSystem;
struct DxDeviceContext;
struct TraversalContext;

constexpr int K3D_CONTEXTS = 3;  // realise, render, free
constexpr int K3D_REALISE = 0;
constexpr int K3D_RENDER = 1;
constexpr int K3D_FREE = 2;
constexpr int K3D_MAX_WATCHED = 16;
constexpr int K3D_CLASS_SLOTS = 30;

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

extern K3dSystem* current_system;
extern K3dDevice* current_device;
