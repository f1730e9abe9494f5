// A 3D scene set up for benchmarks: memory, the file layer with a scratch
// folder as "PC:", the data loader and object database, and a full-screen
// 640 x 400 x 16 device with a Z-buffer, a whole view and a display list.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/platform/dl.h"
#include "engine/platform/dv.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/display_list.h"
#include "engine/render/view.h"

struct SceneEnvironment {
    std::string root;  // the scratch folder, ending in '/'
    HWND window = nullptr;
    K3dSystem* system = nullptr;
    K3dDevice* device = nullptr;
    K3dView* view = nullptr;
    K3dDisplayList* list = nullptr;
    bool files = false;  // the folder and the object database are ready
    bool ok = false;     // the device too

    SceneEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        const TagWord mem[] = {0x1000301, 64u << 20, TAG_END};
        if (MEM_SetUp(mem) != ENG_OK || TSK_SetUp() != ENG_OK || IO_SetUp(nullptr) != ENG_OK) return;
        char tmpl[] = "/tmp/qmsceneXXXXXX";
        if (!mkdtemp(tmpl)) return;
        root = std::string(tmpl) + "/";
        IoDriverInstance* inst = IO_InstallDriver(AIO_Driver);
        const TagWord mount[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
        if (!inst || IO_CreateDevice("PC:", nullptr) != ENG_OK || IO_Mount("PC:", inst, mount) != ENG_OK ||
            IO_SetPriority("PC:", 2) != ENG_OK || DL_SetUp(nullptr) != ENG_OK || DL_BuildTypeTable() != ENG_OK ||
            KvInitialize() != 1)
            return;
        files = true;
    }

    // The device on a popup window of its size; false when any part fails.
    bool OpenDevice(const char* class_name) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = class_name;
        RegisterClassA(&wc);
        window = CreateWindowExA(0, class_name, class_name, WS_POPUP, 0, 0, 640, 400, nullptr, nullptr, nullptr,
                                 nullptr);
        ShowWindow(window, SW_SHOW);
        const TagWord system_tags[] = {DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END};
        const TagWord device_tags[] = {DXTAG_CREATION_FLAGS, CF_HARDWARE | CF_FULL_SCREEN, DVTAG_WINDOW,
                                       TAG_Ptr(window), DVTAG_SIZE, 640, 400, DVTAG_DEPTH, 16, TAG_END};
        if (IK3d_SystemCreate(&system, system_tags) || IK3d_DeviceCreate(&device, system, 0, device_tags) ||
            IK3d_ViewCreateWhole(&view, device, nullptr) || IK3d_DisplayListCreate(&list, system, nullptr))
            return false;
        ok = device->width == 640 && device->height == 400 && device->context->surfaces.z;
        return ok;
    }

    ~SceneEnvironment() {
        if (list) IK3d_DisplayListDelete(list);
        if (view) IK3d_ViewDelete(view);
        if (device) IK3d_DeviceDelete(device);
        if (system) IK3d_SystemRelease(system);
        if (window) DestroyWindow(window);
        DV_ShutDown();
        DL_ShutDown();
        IO_ShutDown();
        MEM_ShutDown();
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }
};
