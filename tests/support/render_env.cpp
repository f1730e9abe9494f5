/*
 * Makes and takes down the system, windows and devices that rendering tests draw with.
 */
#include "tests/support/render_env.h"


namespace renderenv {

K3dSystem* CreateSystem(const std::vector<TagWord>& tags) {
    K3dSystem* s = nullptr;
    IK3d_SystemCreate(&s, tags.data());
    return s;
}

void DestroySystem(K3dSystem* s) {
    while (s && current_system == s) IK3d_SystemRelease(s);
}

HWND MakeWindow(int width, int height, DWORD style) {
    // A window class name is registered once in a process, so later windows reuse it.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "RenderEnvWindow";
        RegisterClassA(&wc);
        registered = true;
    }
    HWND w = CreateWindowExA(0, "RenderEnvWindow", "render", style, 0, 0, width, height, nullptr, nullptr, nullptr,
                             nullptr);
    if (w) ShowWindow(w, SW_SHOW);
    return w;
}

Device::Device(K3dSystem* system, const std::vector<TagWord>& tags) {
    device.system = system;
    result = DX_DeviceOpen(&device, tags.data());
}

Device::~Device() {
    // current_device must not go on pointing at this member once it is gone. A device whose
    // opening left no context has nothing to close.
    if (current_device == &device) current_device = nullptr;
    if (device.context) DX_DeviceClose(&device);
}

void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

}  // namespace renderenv
