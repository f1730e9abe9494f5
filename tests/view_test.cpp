// Views: the viewport, the perspective and its inverse, composition through
// the Transform Registry, clearing and the copy to the window.
#include "engine/render/view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/render_frame.h"

namespace {

using namespace dvw;

class ViewTest : public RenderFrameTest {
protected:
    void BeginView(K3dView* v) {
        ASSERT_EQ(IK3d_DeviceBegin(device), 0);
        ASSERT_EQ(IK3d_ViewBegin(v), 0);
    }
    void EndView() {
        ASSERT_EQ(IK3d_ViewEnd(), 0);
        ASSERT_EQ(IK3d_DeviceEnd(), 0);
    }
};

TEST_F(ViewTest, ViewportAndDefaults) {
    K3dView* v = nullptr;
    ASSERT_EQ(IK3d_ViewCreate(&v, device, 0, 0, 640, 400, nullptr), 0);
    D3DVIEWPORT vp{};
    vp.dwSize = sizeof vp;
    ASSERT_EQ(v->dx->viewport->GetViewport(&vp), D3D_OK);
    EXPECT_EQ(vp.dvScaleX, 320.0f);
    EXPECT_EQ(vp.dvScaleY, 320.0f);
    EXPECT_EQ(vp.dvMaxX, 1.0f);
    EXPECT_EQ(vp.dvMaxY, 0.625f);
    EXPECT_EQ(v->dx->rect.right, 640);
    EXPECT_EQ(v->dx->window_height, 400);
    EXPECT_EQ(v->dx->clipper, device->context->surfaces.clipper);  // the device's window
    EXPECT_EQ(v->dx->changed, VW_PROJECTION | VW_CAMERA | VW_MODEL);
    EXPECT_FLOAT_EQ(v->dx->background[1], 0.08f);

    // The default perspective: near 10 at depth 0, far 100000 at depth 1.
    for (float z : {10.0f, 100000.0f}) {
        const float p[3] = {0, 0, -z};
        float out[4];
        ASSERT_EQ(IK3d_ViewProjectPoint(out, p, v), 0);
        EXPECT_NEAR(out[2] / out[3], z == 10.0f ? 0.0f : 1.0f, 1e-5) << z;
    }
    EXPECT_EQ(IK3d_ViewDelete(v), 0);
}

TEST_F(ViewTest, ProjectThenUnprojectGivesThePointBack) {
    K3dView* v = nullptr;
    ASSERT_EQ(IK3d_ViewCreate(&v, device, 5, 3, 50, 30, nullptr), 0);
    ASSERT_EQ(IK3d_ViewSetPerspective(v, 1.0f, 500.0f, 0.9f), 0);
    const float points[][3] = {{0, 0, -1}, {3, -2, -40}, {-120, 80, -450}, {0.5f, 0.25f, -2}};
    for (const auto& p : points) {
        float pixel[4], back[3] = {0, 0, 0};
        ASSERT_EQ(IK3d_ViewProjectPoint(pixel, p, v), 0);
        ASSERT_EQ(IK3d_ViewUnprojectPoint(back, pixel, v), 0);
        for (int c = 0; c < 3; c++) EXPECT_NEAR(back[c], p[c], 1e-3f * std::fabs(p[2])) << p[2] << " " << c;
    }
    // The centre of the view projects to its centre pixel.
    const float ahead[3] = {0, 0, -10};
    float pixel[4];
    IK3d_ViewProjectPoint(pixel, ahead, v);
    EXPECT_FLOAT_EQ(pixel[0] / pixel[3], 5 + 25);
    EXPECT_FLOAT_EQ(pixel[1] / pixel[3], 3 + 15);
    // A fourth value of 0 leaves the output as it was.
    const float none[4] = {1, 1, 0, 0};
    float kept[3] = {7, 8, 9};
    IK3d_ViewUnprojectPoint(kept, none, v);
    EXPECT_EQ(kept[0], 7);
    EXPECT_EQ(IK3d_ViewDelete(v), 0);
}

TEST_F(ViewTest, CameraAndModelMatricesAreTransposedAndComposedOncePerChange) {
    Matrix4 camera = Matrix4::Translation(Vector3(1, 2, 3));
    ASSERT_EQ(IK3d_ViewSetCameraMatrix(view, &camera), 0);
    EXPECT_EQ(view->dx->camera.m[3][0], 1.0f);  // row-vector order: translation in row 3
    EXPECT_EQ(view->dx->camera.word, 1u);
    Matrix4 back;
    ASSERT_EQ(IK3d_ViewGetCameraMatrix(&back, view), 0);
    EXPECT_EQ(back(0, 3), 1.0f);
    EXPECT_EQ(back(2, 3), 3.0f);

    BeginView(view);
    Registry* r = dx->transform_registry;
    const uint32_t before = r->in_use;
    ASSERT_EQ(DX_ViewComposeMatrices(view->dx), 1);
    EXPECT_EQ(r->in_use, before + 2);  // camera x projection, then model x that
    EXPECT_EQ(dx->current_transform, view->dx->composition);
    EXPECT_EQ(dx->stacks.transform.count, 1u);
    // The full composition: the camera's translation through the projection.
    const float(*m)[4] = view->dx->composition->matrix.m;
    EXPECT_FLOAT_EQ(m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m[3][3], 3.0f * view->dx->projection.m[2][3]);
    // Nothing changed: nothing composed.
    ASSERT_EQ(DX_ViewComposeMatrices(view->dx), 1);
    EXPECT_EQ(r->in_use, before + 2);
    // A model change composes only the second step; a camera change both.
    Matrix4 model = Matrix4::Scale(Vector3(2, 2, 2));
    IK3d_ViewSetModelMatrix(view, &model);
    ASSERT_EQ(DX_ViewComposeMatrices(view->dx), 1);
    EXPECT_EQ(r->in_use, before + 3);
    IK3d_ViewSetCameraMatrix(view, &camera);
    ASSERT_EQ(DX_ViewComposeMatrices(view->dx), 1);
    EXPECT_EQ(r->in_use, before + 5);
    EndView();
    // The frame end purged them; the next begin composes afresh.
    EXPECT_EQ(r->in_use, 0u);
    BeginView(view);
    EXPECT_EQ(view->dx->changed, VW_PROJECTION | VW_CAMERA | VW_MODEL);
    EXPECT_EQ(dx->view_projection, &view->dx->projection);
    EndView();
}

TEST_F(ViewTest, ClearsAndBackgrounds) {
    const float blue[4] = {0, 0, 1, 1};
    ASSERT_EQ(IK3d_ViewSetBackColour(view, blue), 0);
    BeginView(view);
    ASSERT_EQ(IK3d_ViewClear(), 0);
    EXPECT_EQ(At(5, 5), 0x001F);
    const float red[4] = {1, 0, 0, 1};
    EXPECT_EQ(IK3d_ViewClearRect(VW_CLEAR_TARGET, red, 10, 20, 4, 3), 0);
    EXPECT_EQ(At(10, 20), 0x7C00);
    EXPECT_EQ(At(13, 22), 0x7C00);
    EXPECT_EQ(At(14, 22), 0x001F);
    EXPECT_EQ(At(13, 23), 0x001F);
    EXPECT_EQ(IK3d_ViewClearRect(0, red, 0, 0, 64, 64), 0);  // no flags: nothing cleared
    EXPECT_EQ(At(5, 5), 0x001F);
    // The next plain clear takes the view's own colour again.
    ASSERT_EQ(IK3d_ViewClear(), 0);
    EXPECT_EQ(At(10, 20), 0x001F);
    // Suspended, nothing is cleared.
    DX_RenderingSuspend();
    EXPECT_EQ(IK3d_ViewClearRect(VW_CLEAR_TARGET, red, 0, 0, 64, 64), 0);
    DX_RenderingResume();
    EXPECT_EQ(At(5, 5), 0x001F);
    EndView();
    EXPECT_EQ(IK3d_ViewClearRect(VW_CLEAR_TARGET, red, 0, 0, 1, 1), -1);  // no current view
}

TEST_F(ViewTest, AWindowedPresentLandsInTheClientArea) {
    const float green[4] = {0, 1, 0, 1};
    IK3d_ViewSetBackColour(view, green);
    BeginView(view);
    IK3d_ViewClear();
    EndView();
    ASSERT_EQ(IK3d_ViewPresent(view), 0);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    IDirectDrawSurface* front = device->context->surfaces.front;
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(front->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    auto at = [&](int x, int y) {
        uint16_t p;
        std::memcpy(&p, static_cast<uint8_t*>(d.lpSurface) + (origin.y + y) * d.lPitch + (origin.x + x) * 2, 2);
        return p & 0x7FFF;
    };
    EXPECT_EQ(at(0, 0), 0x03E0);
    EXPECT_EQ(at(kWidth - 1, kHeight - 1), 0x03E0);
    EXPECT_NE(at(kWidth, 0), 0x03E0);   // outside the view
    EXPECT_NE(at(-1, 0), 0x03E0);
    front->Unlock(d.lpSurface);
}

TEST_F(ViewTest, AViewOnAnotherWindowTakesItsClientSize) {
    HWND other = renderenv::MakeWindow(60, 50);
    RECT client{};
    GetClientRect(other, &client);
    K3dView* v = nullptr;
    const TagWord tags[] = {VWTAG_WINDOW, TAG_Ptr(other), TAG_END};
    ASSERT_EQ(IK3d_ViewCreateWhole(&v, device, tags), 0);
    EXPECT_EQ(v->width, std::min<int32_t>(client.right, kWidth));
    EXPECT_EQ(v->height, std::min<int32_t>(client.bottom, kHeight));
    EXPECT_EQ(v->dx->window, other);
    EXPECT_NE(v->dx->clipper, device->context->surfaces.clipper);  // its own
    DxViewHandles h{};
    ASSERT_EQ(DX_ViewGetHandles(&h, v), 0);
    EXPECT_EQ(h.viewport, v->dx->viewport);
    EXPECT_EQ(h.state_registry, dx->state_registry);
    EXPECT_EQ(h.world_matrix, dx->world_matrix);
    EXPECT_EQ(IK3d_ViewRestorePalette(v, nullptr), -1);
    EXPECT_EQ(IK3d_ViewRestorePalette(v, other), 0);  // a 16-bit device has no palette to put back
    EXPECT_EQ(IK3d_ViewDelete(v), 0);
    DestroyWindow(other);
}

}  // namespace
