// The device driver: open and close on the stand-in's machines, the window
// subclass and suspension, the frame, the present, the caches and the
// registry callbacks.
#include "engine/render/device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/platform/memory.h"
#include "engine/render/dx_errors.h"
#include "engine/render/render_modes.h"
#include "engine/render/render_walk.h"
#include "sysapi/machine.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/render_env.h"

using renderenv::Device;

namespace {

// Opens device contexts on the sysapi layer and checks them through the device calls, the DxSystem
// behind them and the window. A test that wants its own machine sets it before Open, since the
// system picks its card when it is made; a window and a Device follow, and the Device closes
// itself at the end of its scope. Devices live in the test body or an inner block, so they are
// gone before TearDown destroys the system, the window and the memory, in that order. The last two
// tests call the registry callbacks without a device.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 16 << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        // The count is global, so a test that ended while suspended would otherwise keep the next
        // one from rendering.
        render_suspend_count = 0;
    }
    void TearDown() override {
        renderenv::DestroySystem(sys);
        if (window) DestroyWindow(window);
        sysapi::SetMachineForTesting(nullptr);
        render_suspend_count = 0;
        MEM_ShutDown();
    }
    void Open(uint32_t creation_flags = CF_HARDWARE) {
        sys = renderenv::CreateSystem({DXTAG_CREATION_FLAGS, creation_flags, TAG_END});
        ASSERT_NE(sys->dx, nullptr);
    }
    void UseMachine(const char* text) {
        std::string error;
        ASSERT_TRUE(sysapi::ParseMachine(text, &machine, &error)) << error;
        // The layer gets the address of a member, so TearDown resets it before the fixture dies.
        sysapi::SetMachineForTesting(&machine);
    }
    // One handle is kept, so TearDown destroys the last window made: a test should make no more
    // than one.
    HWND Window(int w = 400, int h = 300) { return window = renderenv::MakeWindow(w, h); }

    K3dSystem* sys = nullptr;
    HWND window = nullptr;
    sysapi::Machine machine;
};

WNDPROC ProcOf(HWND w) { return reinterpret_cast<WNDPROC>(GetWindowLongA(w, GWL_WNDPROC)); }

TEST_F(DeviceTest, WindowedOpenAndClose) {
    Open();
    HWND w = Window();
    // Noted before the open, to show after the block that closing gave the window its own
    // procedure back.
    const WNDPROC before = ProcOf(w);
    {
        Device d(sys, {DVTAG_WINDOW, TAG_Ptr(w), DVTAG_SIZE, 320, 200, TAG_END});
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.device.width, 320u);
        EXPECT_EQ(d.device.height, 200u);
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, 320);
        EXPECT_EQ(client.bottom, 200);
        EXPECT_EQ(ProcOf(w), DX_DeviceWindowProc);
        EXPECT_EQ(d.device.present, DX_DevicePresentFlip);

        K3dDeviceInfo info{};
        ASSERT_EQ(IK3d_DeviceGetInfo(&d.device, &info), 0);
        const uint32_t want = K3DI_Z_BUFFER | K3DI_RGBA_SHADING | K3DI_PRIMARY | K3DI_HW_SW | K3DI_VV | K3DI_SV |
                              K3DI_VS | K3DI_SS | K3DI_BILINEAR_FILTER | K3DI_DITHER;
        EXPECT_EQ(info.flags, want);
        EXPECT_EQ(info.width, 320u);
        EXPECT_EQ(info.depth, 16u);
        EXPECT_EQ(info.z_depth, 16u);
        EXPECT_GT(info.texture_total, 0u);
        EXPECT_LE(info.texture_free, info.texture_total);

        DxSystem* dx = sys->dx;
        EXPECT_EQ(IK3d_RenderModeGet(0), 0xE000u);
        EXPECT_NE(dx->state_registry, nullptr);
        EXPECT_NE(dx->transform_registry, nullptr);
        EXPECT_NE(dx->primitive_registry, nullptr);
        EXPECT_NE(dx->world_matrix, 0u);
        EXPECT_NE(dx->device.device, nullptr);
        EXPECT_EQ(dx->texture_state.formats, &d.ctx()->formats);
        EXPECT_EQ(d.ctx()->formats.count, 5u);
        EXPECT_EQ(IK3d_DeviceFlushCaches(&d.device), 0);
        EXPECT_EQ(DX_DevicePresentFlip(&d.device), 0);  // windowed: the views copy
    }
    // The device is closed here, so what the open created in the system must be gone too: the
    // registries, the world matrix and the surfaces.
    EXPECT_EQ(ProcOf(w), before);
    EXPECT_EQ(sys->dx->state_registry, nullptr);
    EXPECT_EQ(sys->dx->world_matrix, 0u);
    EXPECT_EQ(REG_ListNotEmpty(&sys->dx->directdraw.surfaces), 0);
    EXPECT_EQ(window_subclass.holder, nullptr);
}

TEST_F(DeviceTest, FullScreenOpenTakesTheModeAndGivesItBack) {
    Open();
    HWND w = Window();
    const LONG_PTR style = GetWindowLongA(w, GWL_STYLE);
    // GetDisplayMode needs dwSize set first. The desktop's mode is kept for comparison with the
    // one in force after the close.
    DDSURFACEDESC desk{};
    desk.dwSize = sizeof desk;
    sys->dx->directdraw.dd2->GetDisplayMode(&desk);
    {
        Device d(sys, {DVTAG_WINDOW, TAG_Ptr(w), DXTAG_CREATION_FLAGS, CF_FULL_SCREEN | CF_NO_ZBUFFER, TAG_END});
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.device.width, 640u);  // no size: 640 x 480
        EXPECT_EQ(d.device.height, 480u);
        // The mask clears the bits 0x00CF0000 of the style and keeps the others; after the block
        // the whole style must be back.
        EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), style & 0xFF30FFFF);
        // The windowed test, which has a Z buffer, reads 0xE000 here.
        EXPECT_EQ(IK3d_RenderModeGet(0), 0xA000u);
        EXPECT_EQ(d.ctx()->surfaces.z, nullptr);
        const uint32_t f = d.ctx()->info.flags;
        EXPECT_TRUE(f & K3DI_FULL_SCREEN);
        EXPECT_TRUE(f & K3DI_DOUBLE_BUFFER);
        EXPECT_FALSE(f & K3DI_Z_BUFFER);
        EXPECT_EQ(DX_DevicePresentFlip(&d.device), 0);
        DX_RenderingSuspend();
        EXPECT_EQ(DX_DevicePresentFlip(&d.device), 0);  // nothing while suspended
        DX_RenderingResume();
    }
    EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), style);
    DDSURFACEDESC now{};
    now.dwSize = sizeof now;
    sys->dx->directdraw.dd2->GetDisplayMode(&now);
    EXPECT_EQ(now.dwWidth, desk.dwWidth);
    EXPECT_EQ(now.dwHeight, desk.dwHeight);
}

TEST_F(DeviceTest, RefusedOpensLeaveTheWindowAsItWas) {
    Open();
    HWND w = Window();
    const WNDPROC proc = ProcOf(w);
    const LONG_PTR style = GetWindowLongA(w, GWL_STYLE);
    {
        Device d(sys, {DVTAG_FULL_SCREEN, TAG_END});  // full screen needs a window
        EXPECT_EQ(d.result, -1);
        EXPECT_EQ(d.device.context, nullptr);
    }
    {
        Device first(sys, {DVTAG_WINDOW, TAG_Ptr(w), TAG_END});
        ASSERT_EQ(first.result, 0);
        // This open fails on the window that first already holds, and the failure must not undo
        // first's procedure. The two are destroyed in reverse order, so the window's own procedure
        // returns when first goes.
        Device second(sys, {DVTAG_WINDOW, TAG_Ptr(w), TAG_END});  // the one subclass is taken
        EXPECT_EQ(second.result, -1);
        EXPECT_EQ(ProcOf(w), DX_DeviceWindowProc);
    }
    EXPECT_EQ(ProcOf(w), proc);
    EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), style);
}

// A primary card without 3D and with an 8-bit mode, and a 3D-only second card.
const char kTwoCards[] =
    "device display primary 2097152\n"
    "caps 40 0 0 0\n"
    "helcaps 40 40 40 40\n"
    "mode 640 480 8\n"
    "mode 640 480 16\n"
    "driver RGB hel 8,16 16 1 0 1\n"
    "device accel secondary 4194304\n"
    "caps 41 0 0 0\n"
    "helcaps 40 0 0 0\n"
    "mode 640 480 16\n"
    "driver HAL hal 16 16,32 1 1 1\n";

TEST_F(DeviceTest, ASecondCardOpensFullScreen) {
    UseMachine(kTwoCards);
    Open(CF_HARDWARE);
    // Index 1 is the accel card, chosen for the hardware flag; with flags of 0 the next test gets
    // the primary card.
    ASSERT_EQ(sys->dx->draw_devices.chosen, 1u);
    {
        Device d(sys, {DVTAG_SIZE, 640, 480, TAG_END});
        EXPECT_EQ(d.result, -1);  // full screen is forced, and needs a window
    }
    HWND w = Window();
    // No tag asks for full screen here, yet the flags below show it was taken. K3DI_PRIMARY is not
    // among them, as this card is the secondary one.
    Device d(sys, {DVTAG_WINDOW, TAG_Ptr(w), TAG_END});
    ASSERT_EQ(d.result, 0);
    const K3dDeviceInfo& info = d.ctx()->info;
    EXPECT_EQ(info.flags, K3DI_Z_BUFFER | K3DI_RGBA_SHADING | K3DI_HW_SW | K3DI_FULL_SCREEN | K3DI_DOUBLE_BUFFER |
                              K3DI_BILINEAR_FILTER | K3DI_DITHER);
    EXPECT_EQ(info.z_depth, 32u);  // the deepest the driver offers
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.texture_total, 4194304u);
}

TEST_F(DeviceTest, EightBitModeMakesNoDeviceAndUnwinds) {
    UseMachine(kTwoCards);
    Open(0);  // software: the primary card
    HWND w = Window();
    const WNDPROC proc = ProcOf(w);
    const LONG_PTR style = GetWindowLongA(w, GWL_STYLE);
    const size_t live = REG_ListNotEmpty(&sys->dx->directdraw.surfaces);
    {
        Device d(sys, {DVTAG_WINDOW, TAG_Ptr(w), DVTAG_FULL_SCREEN, DVTAG_DEPTH, 8, DVTAG_SIZE, 640, 480, TAG_END});
        EXPECT_EQ(d.result, -1);
        EXPECT_EQ(d.device.context, nullptr);
    }
    EXPECT_EQ(ProcOf(w), proc);
    EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), style);
    EXPECT_EQ(static_cast<size_t>(REG_ListNotEmpty(&sys->dx->directdraw.surfaces)), live);
    EXPECT_EQ(window_subclass.holder, nullptr);
    // the next open does not find its own procedure installed, and works
    Device again(sys, {DVTAG_WINDOW, TAG_Ptr(w), TAG_END});
    ASSERT_EQ(again.result, 0);
    // The saved procedure must be the window's own. If it were DX_DeviceWindowProc, closing would
    // put that one back and the window would never get its own again.
    EXPECT_EQ(window_subclass.previous, proc);
}

TEST_F(DeviceTest, NoZCapableDriver) {
    UseMachine(
        "device display primary 2097152\n"
        "mode 640 480 16\n"
        "driver soft hel 16 0 1 0 0\n");
    Open(0);
    HWND w = Window();
    Device d(sys, {DVTAG_WINDOW, TAG_Ptr(w), TAG_END});
    // A driver without Z depths does not refuse the open: the device comes up with a null z
    // surface and a depth of 0.
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.ctx()->surfaces.z, nullptr);
    EXPECT_EQ(d.ctx()->info.z_depth, 0u);
    EXPECT_EQ(d.ctx()->info.flags & (K3DI_Z_BUFFER | K3DI_HW_SW | K3DI_BILINEAR_FILTER | K3DI_DITHER), 0u);
    EXPECT_EQ(IK3d_RenderModeGet(0) & RMODE_ZBUFFER, RMODE_ZBUFFER);  // asked for, though none could be made
}

TEST_F(DeviceTest, MinimiseAndDeactivationSuspendUntilBack) {
    Open();
    HWND w = Window();
    Device d(sys, {DVTAG_WINDOW, TAG_Ptr(w), TAG_END});
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(IK3d_DeviceCheckActive(&d.device), 0);

    SendMessageA(w, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(window_subclass.minimized, 1u);
    EXPECT_EQ(render_suspend_count, 0);  // the procedure only records
    // The first check suspends rendering; the second finds it suspended already and must not count
    // again, or a single resume would not bring the count back to 0.
    EXPECT_EQ(IK3d_DeviceCheckActive(&d.device), -1);
    EXPECT_EQ(IK3d_DeviceCheckActive(&d.device), -1);
    EXPECT_EQ(render_suspend_count, 1);
    // Being minimised and being inactive are separate reasons to stay suspended: the window is
    // restored here, but the program is not active yet, so the check still fails.
    SendMessageA(w, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageA(w, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(IK3d_DeviceCheckActive(&d.device), -1);  // still inactive
    const uint32_t generation = sys->dx->state_key.generation;
    SendMessageA(w, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(IK3d_DeviceCheckActive(&d.device), 0);
    EXPECT_EQ(render_suspend_count, 0);
    EXPECT_NE(sys->dx->state_key.generation, generation);  // states look their textures up again
}

// The stand-in's full-screen chain lost by a minimise comes back whole.
TEST_F(DeviceTest, FullScreenChainComesBackAfterAMinimise) {
    Open();
    HWND w = Window(640, 480);
    Device d(sys, {DVTAG_WINDOW, TAG_Ptr(w), DVTAG_FULL_SCREEN, DVTAG_SIZE, 640, 480, TAG_END});
    ASSERT_EQ(d.result, 0);
    // A reference, so the checks after the restore see whatever surfaces the set holds then.
    DxSurfaceSet& s = d.ctx()->surfaces;
    ASSERT_NE(s.z, nullptr);
    ASSERT_TRUE(sysapi_test::InjectWindowEvent(w, sysapi_test::WinEvent::Minimize));
    renderenv::Pump();
    EXPECT_EQ(s.back->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(s.z->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(IK3d_DeviceCheckActive(&d.device), -1);
    ASSERT_TRUE(sysapi_test::InjectWindowEvent(w, sysapi_test::WinEvent::Restore));
    renderenv::Pump();
    // This check finds the window back and lifts the suspension; the three surfaces are expected
    // whole only after it.
    EXPECT_EQ(IK3d_DeviceCheckActive(&d.device), 0);
    EXPECT_EQ(s.front->IsLost(), DD_OK);
    EXPECT_EQ(s.back->IsLost(), DD_OK);
    EXPECT_EQ(s.z->IsLost(), DD_OK);
    EXPECT_EQ(DX_DevicePresentFlip(&d.device), 0);

    // What came back is undefined until drawn again: the stand-in shows a pattern.
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(s.back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const auto* px = static_cast<const uint8_t*>(desc.lpSurface);
    EXPECT_EQ(px[0], 0x1F);
    EXPECT_EQ(px[1], 0xF8);
    // The lock must be let go before Direct3D can render to the surface.
    s.back->Unlock(desc.lpSurface);

    // The Direct3D device draws into the restored back buffer.
    IDirect3D* d3d = sys->dx->d3d;
    IDirect3DViewport* vp = nullptr;
    ASSERT_EQ(d3d->CreateViewport(&vp, nullptr), D3D_OK);
    IDirect3DDevice* dev = d.ctx()->d3d.device;
    ASSERT_EQ(dev->AddViewport(vp), D3D_OK);
    // A scale of 320 spreads x from -1 to 1 over 640 pixels and y from -0.75 to 0.75 over 480,
    // since 320 x 0.75 is 240, half the height.
    D3DVIEWPORT v{sizeof(D3DVIEWPORT), 0, 0, 640, 480, 320, 320, 1, 0.75f, 0, 0};
    ASSERT_EQ(vp->SetViewport(&v), D3D_OK);
    D3DEXECUTEBUFFERDESC ed{sizeof ed, D3DDEB_BUFSIZE, 0, 16, nullptr};
    IDirect3DExecuteBuffer* eb = nullptr;
    ASSERT_EQ(dev->CreateExecuteBuffer(&ed, &eb, nullptr), D3D_OK);
    ASSERT_EQ(eb->Lock(&ed), D3D_OK);
    // A lone exit instruction draws no shape, so the result of Execute alone shows that the device
    // accepts its restored target.
    const D3DINSTRUCTION exit{D3DOP_EXIT, 0, 0};
    std::memcpy(ed.lpData, &exit, sizeof exit);
    eb->Unlock();
    D3DEXECUTEDATA data{};
    data.dwSize = sizeof data;
    data.dwInstructionLength = sizeof exit;
    ASSERT_EQ(eb->SetExecuteData(&data), D3D_OK);
    EXPECT_EQ(dev->Execute(eb, vp, D3DEXECUTE_CLIPPED), D3D_OK);
    eb->Release();
    vp->Release();
}

TEST_F(DeviceTest, FramesTimeThemselvesAndPurgeTransforms) {
    Open();
    HWND w = Window();
    Device d(sys, {DVTAG_WINDOW, TAG_Ptr(w), TAG_END});
    ASSERT_EQ(d.result, 0);
    // The frame functions take no device and work on this global. It is cleared at the end, before
    // d goes out of scope.
    current_device = &d.device;
    DxSystem* dx = sys->dx;
    dx_polygon_count = 7;
    DX_DeviceFrameBegin();
    EXPECT_EQ(dx_polygon_count, 0u);
    MatrixBlock local{};
    for (int i = 0; i < 4; i++) local.m[i][i] = 1;
    const TransformKey key{nullptr, &local};
    RegistryEntry* e = nullptr;
    ASSERT_EQ(REG_Insert(&e, nullptr, dx->transform_registry, &key), 1);
    EXPECT_EQ(dx->transform_registry->in_use, 1u);
    // Entries last for one frame: its end empties the registry. Keys hold the addresses of
    // matrices, such as this local one, so an entry kept longer could outlive what its key points
    // to.
    DX_DeviceFrameEnd();
    EXPECT_EQ(dx->transform_registry->in_use, 0u);
    EXPECT_EQ(CLK_GetCount(&dx->stats.watches[DXSTAT_TRANSFORM_PURGE]), 1);

    // A minimised window suspends at the frame's start.
    SendMessageA(w, WM_SIZE, SIZE_MINIMIZED, 0);
    // The frame's start does the activity check itself, so the test need not call
    // IK3d_DeviceCheckActive. The end is called for a suspended frame as well.
    DX_DeviceFrameBegin();
    EXPECT_EQ(DX_RenderingAllowed(), 0);
    DX_DeviceFrameEnd();
    SendMessageA(w, WM_SIZE, SIZE_RESTORED, 0);
    DX_DeviceFrameBegin();
    EXPECT_EQ(DX_RenderingAllowed(), 1);
    DX_DeviceFrameEnd();
    current_device = nullptr;
}

// ---------------------------------------------------------------------------
// Registry callbacks

TEST(DeviceTransforms, ComposeLocalTimesParentAndInvert) {
    MatrixBlock parent{}, local{};
    for (int i = 0; i < 4; i++) parent.m[i][i] = local.m[i][i] = 1;
    parent.m[3][0] = 10;   // translate x by 10
    local.m[0][0] = 2;     // scale x by 2
    local.m[1][2] = 1;     // y feeds z
    // An entry is a header followed by its payload; raw storage for both lets the callback run
    // without a registry.
    alignas(8) unsigned char storage[sizeof(RegistryEntry) + sizeof(TransformEntry)] = {};
    auto* entry = reinterpret_cast<RegistryEntry*>(storage);
    auto* e = REG_PayloadAs<TransformEntry>(entry);
    // The last stamp before the wrap: one more gives 0, so the callback must go on to 1.
    transform_stamp = 0xFFFFFFFFu;
    const TransformKey key{&parent, &local};
    ASSERT_EQ(DX_TransformEntryInit(entry, &key, nullptr), 1);
    EXPECT_EQ(e->stamp, 1u);  // 0 is skipped
    EXPECT_EQ(e->inverse_pending, 1u);
    // A point (1, 1, 0) of the node: scaled, y into z, then the parent's translation.
    const float p[4] = {1, 1, 0, 1};
    float out[4] = {};
    // Points are rows multiplied from the left, so the local matrix acts first: x is 1 x 2 + 10 =
    // 12. The other order would give (1 + 10) x 2 = 22.
    for (int j = 0; j < 4; j++)
        for (int k = 0; k < 4; k++) out[j] += p[k] * e->matrix.m[k][j];
    EXPECT_FLOAT_EQ(out[0], 12);
    EXPECT_FLOAT_EQ(out[1], 1);
    EXPECT_FLOAT_EQ(out[2], 1);
    // The inverse is made on demand: the init leaves it pending, and this call computes it and
    // clears the mark.
    DX_TransformEntryInverse(e);
    EXPECT_EQ(e->inverse_pending, 0u);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float s = 0;
            for (int k = 0; k < 4; k++) s += e->matrix.m[i][k] * e->inverse.m[k][j];
            EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-6f) << i << "," << j;
        }
    const TransformKey alone{nullptr, &local};
    // With no parent the matrix is the local one, bit for bit. The used entry is initialised again
    // and takes the next stamp.
    DX_TransformEntryInit(entry, &alone, nullptr);
    EXPECT_EQ(e->stamp, 2u);
    EXPECT_EQ(std::memcmp(e->matrix.m, local.m, sizeof local.m), 0);
}

TEST(DeviceStates, HashAndIdentity) {
    ImageRecord image{};
    image.header.id = 200;
    PixelFormatRecord format{};
    format.header.id = 100;
    StateKey key{0, 0, &image, &format, nullptr};
    // The sum of 300 goes past the table's 256 places and comes round to 300 - 256 = 44.
    EXPECT_EQ(DX_StateEntryHash(&key, 256, nullptr), 44u);  // (200 + 100) & 0xFF
    // A state without an image is still a valid key and hashes by its format alone.
    key.image = nullptr;
    EXPECT_EQ(DX_StateEntryHash(&key, 256, nullptr), 100u);
}

}  // namespace
