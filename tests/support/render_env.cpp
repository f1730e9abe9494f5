#include "tests/support/render_env.h"

#include "engine/render/realise.h"
#include "engine/render/render_walk.h"

namespace renderenv {

K3dSystem* CreateSystem(const std::vector<TagWord>& tags) {
    auto* s = new K3dSystem{};
    DX_SystemOpen(&s->dx, tags.data());
    for (int c = 0; c < K3D_CONTEXTS; c++) {
        s->watched_counts[c] = 4;
        s->watched[c][0] = 4;
        s->watched[c][1] = 8;
        s->watched[c][2] = 9;
        s->watched[c][3] = 7;
    }
    for (int cls : {4, 7, 8, 9}) s->stack_depths[cls] = 20;
    for (int c = 0; c < K3D_CONTEXTS; c++)
        s->contexts[c] = TRV_CreateContext(K3D_CLASS_SLOTS, s->stack_depths, s->watched_counts[c], s->watched[c]);
    DX_RealiseContextSetUp(s->contexts[K3D_REALISE], s->dx);
    TRV_SetCompiledGroups(1, s->contexts[K3D_RENDER]);
    TRV_SetCompiledModels(1, s->contexts[K3D_RENDER]);
    DX_RenderContextSetUp(s->contexts[K3D_RENDER], s->dx);
    DX_FreeContextSetUp(s->contexts[K3D_FREE], s->dx);
    s->refs = 1;
    current_system = s;
    return s;
}

void DestroySystem(K3dSystem* s) {
    if (!s) return;
    if (current_system == s) current_system = nullptr;
    for (int c = K3D_CONTEXTS; c-- > 0;) TRV_DestroyContext(s->contexts[c]);
    DX_SystemClose(&s->dx);
    delete s;
}

HWND MakeWindow(int width, int height, DWORD style) {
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
    if (current_device == &device) current_device = nullptr;
    if (device.context) DX_DeviceClose(&device);
}

void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

}  // namespace renderenv
