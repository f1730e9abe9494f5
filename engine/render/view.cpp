/*
 * Builds and runs the Direct3D side of a view: creation hangs a DxView with viewport, clipper,
 * background material and light on view->dx, and destruction takes it down. The matrix and colour
 * setters store their data and raise flags (changed, inverse_pending, background_changed);
 * composing, unprojecting and clearing do the dependent work when they next run. Matrices are kept
 * for row vectors, so a point passes through model, camera and projection in that order.
 * DX_ViewBeginHook has to come before a frame's DX_ViewComposeMatrices, because it drops the
 * registry entries of the last frame. DX_ViewPresentWindow copies the finished rectangle to the
 * view's window.
 */
#include "engine/render/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/memory.h"
#include "engine/platform/tags.h"
#include "engine/render/dx_errors.h"
#include "engine/render/render_walk.h"

namespace {

constexpr MemFlags DX_VIEW_FLAGS = 0x4200;
constexpr float DX_DEFAULT_NEAR = 10.0f;
constexpr float DX_DEFAULT_FAR = 100000.0f;
// The full angle in radians; IK3d_ViewSetPerspective halves it before std::tan. This is 30
// degrees, which gives a tangent of about 0.268.
constexpr float DX_DEFAULT_FOV = 0.5235988f;
constexpr float DX_DEFAULT_BACKGROUND[4] = {0.0f, 0.08f, 0.08f, 0.08f};

// Null when no system is current, so callers test the result. DX_ViewCreate goes through the
// view's own device instead.
DxSystem* CurrentDx() { return current_system ? current_system->dx : nullptr; }

void SetIdentity(float m[4][4]) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m[i][j] = i == j ? 1.0f : 0.0f;
}

template <typename T>
void ReleaseAndClear(T*& p) {
    // Skipping null and clearing afterwards lets ReleaseParts run on a view that was only partly
    // built.
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Reports a failed call with an empty message; true when it failed.
bool Failed(HRESULT hr) {
    if (!DX_Failed(hr)) return false;
    DX_ReportError("");
    return true;
}

void ReleaseParts(DxView* v) {
    ReleaseAndClear(v->light);
    ReleaseAndClear(v->material);
    // Only a clipper made for another window belongs to the view. The device's clipper is
    // borrowed, so its pointer is dropped without a Release.
    if (v->own_clipper) ReleaseAndClear(v->clipper);
    v->clipper = nullptr;
    ReleaseAndClear(v->viewport);
}

// Row vector times matrix. out must not be the same array as v, since v is still read after the
// first element of out is written.
void RowTimes(const float v[4], const float m[4][4], float out[4]) {
    for (int j = 0; j < 4; j++) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
}

// Matrix4 is indexed the other way round from MatrixBlock: element (j, i) lands in m[i][j], which
// is the order RowTimes and the composed transforms use.
void StoreTransposed(MatrixBlock* block, const Matrix4& m) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) block->m[i][j] = m(j, i);
    block->word = 1;
}

// Builds the projection's inverse times its z/w determinant, -(q * t), which avoids a division.
// The z/w block of the projection is [a, -t; -q, 0] with a = -(f * t / (f - n)); its adjugate is
// [0, t; q, a]. The x and y diagonal is 1 in the projection, so it becomes the bare factor here.
// IK3d_ViewUnprojectPoint removes the factor when it divides by the fourth component.
void BuildInverse(DxView* v) {
    v->inverse_pending = 0;
    const float t = v->tangent, n = v->near_plane, f = v->far_plane;
    const float q = f * t * n / (f - n);
    SetIdentity(v->inverse);
    v->inverse[0][0] = v->inverse[1][1] = -(q * t);
    v->inverse[2][3] = t;
    v->inverse[3][2] = q;
    v->inverse[2][2] = 0;
    v->inverse[3][3] = -(f * t / (f - n));
}

// A Transform Registry entry for local x parent; null when it cannot be had.
TransformEntry* Compose(DxSystem* dx, const MatrixBlock* parent, const MatrixBlock* local) {
    if (!dx || !dx->transform_registry) return nullptr;
    // The registry is keyed by the two matrix blocks. The parent may itself be the matrix of an
    // earlier entry, which is how the model is put on top of camera and projection.
    const TransformKey key{parent, local};
    RegistryEntry* e = nullptr;
    if (!REG_Insert(&e, nullptr, dx->transform_registry, &key)) return nullptr;
    return REG_PayloadAs<TransformEntry>(e);
}

}  // namespace

int DX_ViewCreate(K3dView* view, const TagWord* tags) {
    DxSystem* dx = view && view->device && view->device->system ? view->device->system->dx : nullptr;
    DxDeviceContext* ctx = view && view->device ? view->device->context : nullptr;
    if (!dx || !ctx || !dx->d3d || !ctx->d3d.device) return -1;
    view->present = DX_ViewPresentWindow;
    // The fail path hands this block to ReleaseParts, which reads every interface pointer and
    // own_clipper, so those fields have to start as zero.
    auto* v = static_cast<DxView*>(MEM_Alloc(sizeof(DxView), DX_VIEW_FLAGS));
    if (!v) return -1;

    HWND other = nullptr;
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) {
        if (TAG_Current(&it) == VWTAG_WINDOW) other = reinterpret_cast<HWND>(TAG_Data(&it));
        else TAG_SkipData(&it);
    }
    if (ctx->mode.full_screen) other = nullptr;  // the tag counts on a windowed device only
    v->window = ctx->window;
    if (other && other != ctx->window) {
        v->window = other;
        RECT client{};
        GetClientRect(other, &client);
        // A view for another window starts at the back buffer's top left corner and takes the
        // client size, limited to the device: a 1000 x 700 client on a 640 x 480 device gives 640
        // x 480. The half sizes depend on this and are computed again.
        view->x = view->y = 0;
        view->width = std::min<int32_t>(client.right - client.left, static_cast<int32_t>(view->device->width));
        view->height = std::min<int32_t>(client.bottom - client.top, static_cast<int32_t>(view->device->height));
        IK3d_ViewComputeHalfSizes(view);
    }

    IDirect3DDevice* device = ctx->d3d.device;
    if (Failed(dx->d3d->CreateViewport(&v->viewport, nullptr)) || !v->viewport) goto fail;
    if (Failed(device->AddViewport(v->viewport))) goto fail;
    if (v->window == ctx->window) {
        v->clipper = ctx->surfaces.clipper;
    } else {
        // Set before the clipper is created, so that a failure further down releases it as the
        // view's own.
        v->own_clipper = 1;
        if (!dx->directdraw.dd2 || Failed(dx->directdraw.dd2->CreateClipper(0, &v->clipper, nullptr)) ||
            !v->clipper)
            goto fail;
        if (Failed(v->clipper->SetHWnd(0, v->window))) goto fail;
    }
    SetIdentity(v->projection.m);
    SetIdentity(v->camera.m);
    SetIdentity(v->model.m);
    // All three bits, so the first composition builds both registry entries.
    v->changed = VW_PROJECTION | VW_CAMERA | VW_MODEL;

    std::memcpy(v->background, DX_DEFAULT_BACKGROUND, sizeof v->background);
    v->background_material.dwSize = sizeof(D3DMATERIAL);
    v->background_material.dwRampSize = 1;
    v->background_material.diffuse = {v->background[0], v->background[1], v->background[2], v->background[3]};
    if (Failed(dx->d3d->CreateMaterial(&v->material, nullptr)) || !v->material) goto fail;
    if (Failed(v->material->SetMaterial(&v->background_material))) goto fail;
    // The viewport takes its background as a material handle, so the material has to be made and
    // filled before SetBackground. Later colour changes go through the same material and need no
    // new handle.
    if (Failed(v->material->GetHandle(device, &v->material_handle))) goto fail;
    if (Failed(v->viewport->SetBackground(v->material_handle))) goto fail;
    v->background_changed = 1;

    {
        // The braces end the scope of light before the fail label; C++ forbids a goto past an
        // initialised variable that is still in scope at its target.
        if (Failed(dx->d3d->CreateLight(&v->light, nullptr)) || !v->light) goto fail;
        D3DLIGHT light{};
        light.dwSize = sizeof light;
        light.dltType = D3DLIGHT_DIRECTIONAL;
        light.dcvColor = {0.9f, 0.9f, 0.9f, 0.0f};
        light.dvDirection = {0, 0, 1.0f};
        light.dvAttenuation0 = 1.0f;
        if (Failed(v->light->SetLight(&light))) goto fail;
        if (Failed(v->viewport->AddLight(v->light))) goto fail;
    }

    // DX_ViewUpdateViewport and IK3d_ViewSetPerspective find the DxView through view->dx, so it is
    // attached before they run. On failure it is detached again before the block is freed.
    view->dx = v;
    if (DX_ViewUpdateViewport(view) != 0) {
        view->dx = nullptr;
        goto fail;
    }
    IK3d_ViewSetPerspective(view, DX_DEFAULT_NEAR, DX_DEFAULT_FAR, DX_DEFAULT_FOV);
    return 0;

fail:
    ReleaseParts(v);
    MEM_Free(v);
    return -1;
}

int DX_ViewDestroy(K3dView* view) {
    if (!view || !view->dx) return 0;
    DxView* v = view->dx;
    DxSystem* dx = CurrentDx();
    // The system may still point at this view's viewport or at the projection inside the block.
    // Both are cleared before the block goes, or they would dangle.
    if (dx && dx->viewport == v->viewport) dx->viewport = nullptr;
    if (dx && dx->view_projection == &v->projection) dx->view_projection = nullptr;
    ReleaseParts(v);
    MEM_Free(v);
    view->dx = nullptr;
    return 0;
}

int DX_ViewUpdateViewport(K3dView* view) {
    DxView* v = view ? view->dx : nullptr;
    // Half sizes of zero would divide by zero below, so they are refused along with negative ones.
    if (!v || !v->viewport || view->half_width <= 0 || view->half_height <= 0) return -1;
    D3DVIEWPORT vp{};
    vp.dwSize = sizeof vp;
    vp.dwX = static_cast<DWORD>(view->x);
    vp.dwY = static_cast<DWORD>(view->y);
    vp.dwWidth = static_cast<DWORD>(view->width);
    vp.dwHeight = static_cast<DWORD>(view->height);
    vp.dvScaleX = static_cast<float>(view->half_width);
    vp.dvScaleY = static_cast<float>(view->half_height);
    // The extent of the view in units of its half size. A 640 x 480 view with both half sizes 320
    // gets 1.0 across and 0.75 down.
    vp.dvMaxX = static_cast<float>(view->width) / (2.0f * static_cast<float>(view->half_width));
    vp.dvMaxY = static_cast<float>(view->height) / (2.0f * static_cast<float>(view->half_height));
    if (Failed(v->viewport->SetViewport(&vp))) return -1;
    if (Failed(v->viewport->GetViewport(&vp))) return -1;
    v->rect = {view->x, view->y, view->x + view->width, view->y + view->height};
    v->viewport_set = 1;
    // Puts the window rectangle back to the view's own position and size. A caller that wants the
    // view elsewhere in its window has to call DX_ViewSetWindowRect after this.
    DX_ViewSetWindowRect(view, view->x, view->y, view->width, view->height, 0);
    return 0;
}

int DX_ViewSetWindowRect(K3dView* view, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t) {
    if (!view || !view->dx) return 0;
    // Client coordinates of the view's window; DX_ViewPresentWindow turns them into screen
    // coordinates. A size other than the view's own stretches the copy.
    view->dx->window_x = x;
    view->dx->window_y = y;
    view->dx->window_width = width;
    view->dx->window_height = height;
    return 0;
}

int DX_ViewPresentWindow(K3dView* view) {
    DxView* v = view ? view->dx : nullptr;
    DxDeviceContext* ctx = view && view->device ? view->device->context : nullptr;
    if (!v || !ctx) return -1;
    // Nothing to copy counts as success: this path serves windowed devices only, and only while
    // rendering is allowed.
    if (ctx->mode.full_screen || !DX_RenderingAllowed()) return 0;
    IDirectDrawSurface* front = ctx->surfaces.front;
    IDirectDrawSurface* back = ctx->surfaces.back;
    if (!front || !back) return -1;
    POINT corner{v->window_x, v->window_y};
    // The front surface is addressed in screen coordinates, so the client position is converted at
    // each copy and follows a window that was moved.
    ClientToScreen(v->window, &corner);
    RECT target{corner.x, corner.y, corner.x + v->window_width, corner.y + v->window_height};
    RECT source = v->rect;
    // Views with different windows share one front surface, so each copy sets its own clipper
    // first; otherwise the blit would be clipped to another view's window.
    if (Failed(front->SetClipper(v->clipper))) return -1;
    HRESULT hr;
    // DDERR_WASSTILLDRAWING means the blitter is busy and took nothing, so the call is repeated
    // until it is accepted or fails for another reason.
    do {
        hr = front->Blt(&target, back, &source, DDBLT_ASYNC, nullptr);
    } while (hr == DDERR_WASSTILLDRAWING);
    return Failed(hr) ? -1 : 0;
}

void DX_ViewBeginHook() {
    DxView* v = current_view ? current_view->dx : nullptr;
    DxSystem* dx = CurrentDx();
    if (!v) return;
    v->changed = VW_PROJECTION | VW_CAMERA | VW_MODEL;  // the frame end purged the compositions
    // The entries are gone from the registry, so the old pointers must not be followed. With all
    // bits set, the next composition replaces both.
    v->camera_projection = v->composition = nullptr;
    if (dx) dx->view_projection = &v->projection;
}

void DX_ViewClearCurrent() {
    DxView* v = current_view ? current_view->dx : nullptr;
    if (!v || !v->viewport || !DX_RenderingAllowed()) return;
    if (v->background_changed) {
        v->background_material.diffuse = {v->background[0], v->background[1], v->background[2], v->background[3]};
        // Failed is called for its report alone; the clear goes ahead with whatever colour the
        // material holds.
        Failed(v->material->SetMaterial(&v->background_material));
        v->background_changed = 0;
    }
    D3DRECT r{v->rect.left, v->rect.top, v->rect.right, v->rect.bottom};
    Failed(v->viewport->Clear(1, &r, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
}

int IK3d_ViewClearRect(uint32_t flags, const float rgba[4], int32_t x, int32_t y, int32_t width, int32_t height) {
    DxView* v = current_view ? current_view->dx : nullptr;
    if (!v || !v->viewport) return -1;
    if (!DX_RenderingAllowed()) return 0;
    DWORD clear = 0;
    if (flags & VW_CLEAR_TARGET) {
        clear |= D3DCLEAR_TARGET;
        if (rgba) {
            // The one material serves both kinds of clear, so this overwrites the view's colour in
            // it. Without rgba the material keeps the colour last set, which may come from an
            // earlier rectangle.
            v->background_material.diffuse = {rgba[0], rgba[1], rgba[2], rgba[3]};
            Failed(v->material->SetMaterial(&v->background_material));
            v->background_changed = 1;  // the next plain clear takes the view's own colour again
        }
    }
    if (flags & VW_CLEAR_Z) clear |= D3DCLEAR_ZBUFFER;
    // x and y count from the view's corner: with the view at (100, 50), a 30 x 40 rectangle at
    // (10, 20) clears (110, 70) to (140, 110).
    const int32_t left = current_view->x + x, top = current_view->y + y;
    D3DRECT r{left, top, left + width, top + height};
    Failed(v->viewport->Clear(1, &r, clear));
    return 0;
}

int DX_ViewComposeMatrices(DxView* v) {
    DxSystem* dx = CurrentDx();
    if (!v || !dx) return 0;
    bool inserted = false;
    // A new model matrix alone skips this step and reuses the kept camera_projection, so only the
    // second entry is made again.
    if (v->changed & (VW_PROJECTION | VW_CAMERA)) {
        v->camera_projection = Compose(dx, &v->projection, &v->camera);
        if (!v->camera_projection) goto fail;
        inserted = true;
    }
    if (inserted || (v->changed & (VW_CAMERA | VW_MODEL))) {
        if (!v->camera_projection) goto fail;
        v->composition = Compose(dx, &v->camera_projection->matrix, &v->model);
        if (!v->composition) goto fail;
    }
    if (!v->composition) goto fail;
    v->changed = 0;
    DX_RenderWalkSetBase(dx, v->composition);
    return 1;
fail:
    // changed keeps its bits, so the next call tries again. The walk's base is cleared too, so
    // that it does not go on with an outdated transform.
    v->composition = nullptr;
    DX_RenderWalkSetBase(dx, nullptr);
    return 0;
}

int IK3d_ViewSetPerspective(K3dView* view, float near_plane, float far_plane, float field_of_view) {
    DxView* v = view ? view->dx : nullptr;
    if (!v) return -1;
    // The matrix maps z = -near to depth 0 and z = -far to depth w, that is 1 after the division.
    // With near 10, far 100000 and t 0.268, q is about 2.68: at z = -10 the depth is 2.68 - 2.68 =
    // 0 and w is 2.68. near_plane must not be zero or equal to far_plane, since both cases divide
    // by zero.
    const float t = std::tan(field_of_view * 0.5f);
    const float q = far_plane * t * near_plane / (far_plane - near_plane);
    SetIdentity(v->projection.m);
    v->projection.m[0][0] = 1;
    v->projection.m[1][1] = 1;
    v->projection.m[2][2] = -(q / near_plane);
    v->projection.m[2][3] = -t;
    v->projection.m[3][2] = -q;
    v->projection.m[3][3] = 0;
    v->near_plane = near_plane;
    v->far_plane = far_plane;
    v->tangent = t;
    // The inverse is left until a point is unprojected; near, far and tangent are kept for it.
    v->inverse_pending = 1;
    v->changed |= VW_PROJECTION;
    return 0;
}

int IK3d_ViewSetCameraMatrix(K3dView* view, const Matrix4* camera) {
    if (!view || !view->dx || !camera) return -1;
    StoreTransposed(&view->dx->camera, *camera);
    view->dx->changed |= VW_CAMERA;
    return 0;
}

int IK3d_ViewGetCameraMatrix(Matrix4* out, K3dView* view) {
    if (!view || !view->dx || !out) return -1;
    // Undoes the transposition of StoreTransposed, so the caller gets back the matrix it set.
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) (*out)(i, j) = view->dx->camera.m[j][i];
    return 0;
}

int IK3d_ViewSetModelMatrix(K3dView* view, const Matrix4* model) {
    if (!view || !view->dx || !model) return -1;
    StoreTransposed(&view->dx->model, *model);
    view->dx->changed |= VW_MODEL;
    return 0;
}

// Takes a point in camera space, since only the projection is applied. The result is homogeneous:
// the pixel is out[0] / out[3], out[1] / out[3], and out[3] is not divided out here. y is
// subtracted because screen rows count downwards. In a 640 wide view at x 0 with half_width 320,
// c[0] = c[3] gives 320 + 320 = pixel 640.
int IK3d_ViewProjectPoint(float out[4], const float point[3], K3dView* view) {
    if (!view || !view->dx || !out || !point) return -1;
    const float p[4] = {point[0], point[1], point[2], 1};
    float c[4];
    RowTimes(p, view->dx->projection.m, c);
    const float cx = static_cast<float>(view->x + view->width / 2), cy = static_cast<float>(view->y + view->height / 2);
    out[0] = cx * c[3] + static_cast<float>(view->half_width) * c[0];
    out[1] = cy * c[3] - static_cast<float>(view->half_height) * c[1];
    out[2] = c[2];
    out[3] = c[3];
    return 0;
}

// Reverses IK3d_ViewProjectPoint and expects its four values as they came, x and y still
// multiplied by w. When the fourth component comes out as zero, out is left untouched and the
// result is still 0.
int IK3d_ViewUnprojectPoint(float out[3], const float pixel[4], K3dView* view) {
    DxView* v = view ? view->dx : nullptr;
    if (!v || !out || !pixel || view->half_width == 0 || view->half_height == 0) return -1;
    const float cx = static_cast<float>(view->x + view->width / 2), cy = static_cast<float>(view->y + view->height / 2);
    const float p[4] = {(pixel[0] - cx * pixel[3]) / static_cast<float>(view->half_width),
                        -(pixel[1] - cy * pixel[3]) / static_cast<float>(view->half_height), pixel[2], pixel[3]};
    if (v->inverse_pending) BuildInverse(v);
    float r[4];
    RowTimes(p, v->inverse, r);
    if (r[3] != 0) {
        out[0] = r[0] / r[3];
        out[1] = r[1] / r[3];
        out[2] = r[2] / r[3];
    }
    return 0;
}

int IK3d_ViewSetBackColour(K3dView* view, const float rgba[4]) {
    if (!view || !view->dx || !rgba) return -1;
    std::memcpy(view->dx->background, rgba, sizeof view->dx->background);
    // The material is updated by the next DX_ViewClearCurrent, not here.
    view->dx->background_changed = 1;
    return 0;
}

int IK3d_ViewRestorePalette(K3dView* view, HWND window) {
    if (!view || !window) return -1;
    DxDeviceContext* ctx = view->device ? view->device->context : nullptr;
    if (!ctx) return -1;
    DxSurfaceSet& s = ctx->surfaces;
    // A display without a palette has nothing to restore, which counts as success.
    if (!s.palettized || !s.palette || !s.front) return 0;
    return Failed(s.front->SetPalette(s.palette)) ? -1 : 0;
}

int DX_ViewGetHandles(DxViewHandles* out, K3dView* view) {
    DxDeviceContext* ctx = view && view->device ? view->device->context : nullptr;
    DxSystem* dx = view && view->device && view->device->system ? view->device->system->dx : nullptr;
    if (!out || !ctx || !dx || !view->dx) return -1;
    // These point into the live device and system records and stay valid only as long as those do.
    // No reference is added to the interfaces, so the caller must not release them.
    out->directdraw = &dx->directdraw;
    out->modes = &dx->modes;
    out->mode = &ctx->mode;
    out->surfaces = &ctx->surfaces;
    out->d3d = dx->d3d;
    out->drivers = &dx->drivers;
    out->device = &ctx->d3d;
    out->formats = &ctx->formats;
    out->texture_state = &ctx->texture_state;
    out->viewport = view->dx->viewport;
    out->projection_matrix = ctx->projection;
    out->view_matrix = ctx->view;
    out->world_matrix = ctx->world;
    out->state_registry = ctx->state_registry;
    return 0;
}
