// The rendering system as the object interface makes it (the DirectX system
// and its realise, render and free contexts), devices on shown windows, and
// frame helpers, for the tests of the 3D engine.
#pragma once
#include <vector>

#include "engine/render/device.h"
#include "engine/render/traversal.h"

namespace renderenv {

// The process's system made with the tags; it becomes current_system.
// DestroySystem releases it whatever its count.
K3dSystem* CreateSystem(const std::vector<TagWord>& tags = {TAG_END});
void DestroySystem(K3dSystem* system);

// A shown top-level window with the default procedure.
HWND MakeWindow(int width, int height, DWORD style = WS_OVERLAPPEDWINDOW);

// An opened device, closed and freed by Close.
struct Device {
    K3dDevice device{};
    int result = -1;
    Device(K3dSystem* system, const std::vector<TagWord>& tags);
    ~Device();
    DxDeviceContext* ctx() const { return device.context; }
};

// Pumps the window messages that are waiting.
void Pump();

}  // namespace renderenv
