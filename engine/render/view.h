// Views: a rectangle of the device's back buffer with its own Direct3D
// viewport, background, light and three matrices (projection, camera, model)
// composed through the Transform Registry; clearing, projecting and
// unprojecting points, and the copy of a view to its window.
#pragma once
#include <cstdint>

#include "engine/math/vecmath.h"
#include "engine/render/device.h"
#include "engine/render/object.h"

constexpr TagWord VWTAG_WINDOW = 0x1000002;  // another window (windowed devices only)

// Change mask bits.
constexpr uint32_t VW_PROJECTION = 0x1;
constexpr uint32_t VW_CAMERA = 0x2;
constexpr uint32_t VW_MODEL = 0x4;

// IK3d_ViewClearRect flags.
constexpr uint32_t VW_CLEAR_Z = 0x1;
constexpr uint32_t VW_CLEAR_TARGET = 0x2;

struct DxView {
    uint32_t viewport_set;
    HWND window;
    int32_t window_x, window_y, window_width, window_height;  // where the view lands in its window
    RECT rect;  // in the back buffer
    IDirect3DViewport* viewport;
    IDirectDrawClipper* clipper;
    uint32_t own_clipper;  // the window is not the device's
    MatrixBlock projection;
    MatrixBlock camera;
    MatrixBlock model;
    uint32_t changed;  // VW_* bits
    TransformEntry* camera_projection;
    TransformEntry* composition;  // model x camera x projection
    float inverse[4][4];          // of the projection, up to a common factor
    uint32_t inverse_pending;
    uint32_t background_changed;
    float background[4];
    D3DMATERIAL background_material;
    IDirect3DMaterial* material;
    D3DMATERIALHANDLE material_handle;
    IDirect3DLight* light;
    // The perspective the inverse is built from.
    float near_plane, far_plane, tangent;
};

// What applications may read of a view's DirectX objects.
struct DxViewHandles {
    uintptr_t reserved;  // not written
    DxDirectDraw* directdraw;
    DxDisplayModeList* modes;
    DxModeRecord* mode;
    DxSurfaceSet* surfaces;
    IDirect3D* d3d;
    DxDriverList* drivers;
    DxD3DDevice* device;
    TextureFormatList* formats;
    TextureState* texture_state;
    IDirect3DViewport* viewport;
    D3DMATRIXHANDLE projection_matrix;
    D3DMATRIXHANDLE view_matrix;
    D3DMATRIXHANDLE world_matrix;
    Registry* state_registry;
};

int DX_ViewCreate(K3dView* view, const TagWord* tags);  // 0, or -1 with nothing left made
int DX_ViewDestroy(K3dView* view);                      // 0
int DX_ViewUpdateViewport(K3dView* view);
int DX_ViewSetWindowRect(K3dView* view, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t reserved);
int DX_ViewPresentWindow(K3dView* view);
void DX_ViewBeginHook();
void DX_ViewClearCurrent();
int DX_ViewComposeMatrices(DxView* view);  // 1 when a composed transform is available

int IK3d_ViewClearRect(uint32_t flags, const float rgba[4], int32_t x, int32_t y, int32_t width, int32_t height);
int IK3d_ViewSetPerspective(K3dView* view, float near_plane, float far_plane, float field_of_view);
int IK3d_ViewSetCameraMatrix(K3dView* view, const Matrix4* camera);
int IK3d_ViewGetCameraMatrix(Matrix4* out, K3dView* view);
int IK3d_ViewSetModelMatrix(K3dView* view, const Matrix4* model);
int IK3d_ViewProjectPoint(float out[4], const float point[3], K3dView* view);
int IK3d_ViewUnprojectPoint(float out[3], const float pixel[4], K3dView* view);
int IK3d_ViewSetBackColour(K3dView* view, const float rgba[4]);
int IK3d_ViewRestorePalette(K3dView* view, HWND window);
int DX_ViewGetHandles(DxViewHandles* out, K3dView* view);
