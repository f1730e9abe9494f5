// Scenes written with the .dv writer drawn through the object interface: a
// system, a windowed device, a whole view and a display list; frames of
// nodes added to the scene, and the back buffer read back and saved.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/display_list.h"
#include "engine/render/dx_errors.h"
#include "engine/render/object.h"
#include "engine/render/view.h"
#include "tests/support/picture.h"
#include "tests/support/render_env.h"
#include "tests/support/scene_tree.h"
#include "tests/support/test_env.h"

// Gives a derived test a ready drawing chain: SetUp makes the system, a window, a device of kWidth
// by kHeight, a view and a display list, and TearDown takes them down again before the node
// database closes. A test opens its node tree, puts nodes in the scene with AddToScene, draws with
// Frame, then reads the back buffer with Pixels or At, or writes it out with Save. The added nodes
// are remembered so that TearDown can remove them. The size has to be settled before SetUp runs.
class RenderFrameTest : public SceneTreeTest {
protected:
    // The device's size; a test's constructor may change it.
    int kWidth = 64;
    int kHeight = 64;

    void SetUp() override {
        SceneTreeTest::SetUp();
        render_suspend_count = 0;
        ASSERT_EQ(IK3d_SystemCreate(&sys, SystemTags().data()), 0);
        dx = sys->dx;
        // The window is larger than the device to leave room for its frame and title: 64 by 64
        // gives 104 by 124 outside.
        window = renderenv::MakeWindow(kWidth + 40, kHeight + 60);
        const TagWord tags[] = {DVTAG_WINDOW, TAG_Ptr(window), DVTAG_SIZE, static_cast<TagWord>(kWidth),
                                static_cast<TagWord>(kHeight), TAG_END};
        ASSERT_EQ(IK3d_DeviceCreate(&device, sys, 0, tags), 0);
        ASSERT_EQ(IK3d_ViewCreateWhole(&view, device, nullptr), 0);
        ASSERT_EQ(IK3d_DisplayListCreate(&list, sys, nullptr), 0);
    }
    // An ASSERT that fails in Frame returns before the End calls, so whatever is still current is
    // ended here first: list, then view, then device.
    void TearDown() override {
        while (current_display_list) IK3d_DisplayListEnd();
        while (current_view) IK3d_ViewEnd();
        while (current_device) IK3d_DeviceEnd();
        // Has to come before the base TearDown, which closes the database these nodes live in.
        for (DvObject* n : scene_) IK3d_SceneRemove(sys, n);
        IK3d_DisplayListDelete(list);
        IK3d_ViewDelete(view);
        IK3d_DeviceDelete(device);
        renderenv::DestroySystem(sys);
        if (window) DestroyWindow(window);
        render_suspend_count = 0;
        SceneTreeTest::TearDown();
    }
    virtual std::vector<TagWord> SystemTags() { return {DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END}; }

    void AddToScene(const char* node) {
        ASSERT_EQ(IK3d_SceneAdd(sys, N(node)), 0);
        scene_.push_back(N(node));
    }
    // One frame: clear, the nodes added to the list, the list drawn.
    void Frame(const std::vector<const char*>& nodes) {
        ASSERT_EQ(IK3d_DeviceBegin(device), 0);
        ASSERT_EQ(IK3d_ViewBegin(view), 0);
        ASSERT_EQ(IK3d_ViewClear(), 0);
        ASSERT_EQ(IK3d_DisplayListBegin(list), 0);
        for (const char* n : nodes) ASSERT_EQ(IK3d_DisplayListAddNode(N(n)), 0);
        ASSERT_EQ(IK3d_DisplayListEnd(), 0);
        ASSERT_EQ(IK3d_ViewDrawDisplayList(list), 0);
        ASSERT_EQ(IK3d_ViewEnd(), 0);
        ASSERT_EQ(IK3d_DeviceEnd(), 0);
    }
    // Back-buffer pixels, 15 bits of colour.
    std::vector<uint16_t> Pixels() {
        std::vector<uint16_t> out(static_cast<size_t>(kWidth) * kHeight);
        IDirectDrawSurface* back = device->context->surfaces.back;
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                uint16_t p;
                // lPitch counts bytes and may be more than 2 * kWidth, so rows are found by it.
                std::memcpy(&p, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + 2 * x, 2);
                // The top bit carries no colour; clearing it lets pixels be compared whatever it
                // holds.
                out[static_cast<size_t>(y) * kWidth + x] = p & 0x7FFF;
            }
        back->Unlock(d.lpSurface);
        return out;
    }
    // Each call locks and copies the whole buffer. With kWidth 64, At(3, 2) reads index 131.
    uint16_t At(int x, int y) { return Pixels()[static_cast<size_t>(y) * kWidth + x]; }
    void Save(const std::string& name) {
        IDirectDrawSurface* back = device->context->surfaces.back;
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        ASSERT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        picture::SavePpm(testenv::BinaryDir() + "/" + name, static_cast<uint8_t*>(d.lpSurface), kWidth, kHeight,
                         d.lPitch, false);
        back->Unlock(d.lpSurface);
    }
    // 5-bit channels of a pixel.
    static int Red(uint16_t p) { return (p >> 10) & 31; }
    static int Green(uint16_t p) { return (p >> 5) & 31; }
    static int Blue(uint16_t p) { return p & 31; }

    K3dSystem* sys = nullptr;
    DxSystem* dx = nullptr;
    HWND window = nullptr;
    K3dDevice* device = nullptr;
    K3dView* view = nullptr;
    K3dDisplayList* list = nullptr;

private:
    std::vector<DvObject*> scene_;
};
