/*
 * Opens one display and runs its frame loop until probe_quit is set. Window messages go to
 * probe_viewer_input, which changes the window's ProbeViewState and raises its pending marks
 * instead of changing the view itself. probe_viewer_frame draws the model roots first and the test
 * objects after them, with the cursor at the position the input handler left in probe_mouse. The
 * sprite test is stepped before each frame, and what the run made is taken down before the display
 * is destroyed.
 */
#include "tools/modeprobe/viewer.h"

#include <cmath>
#include <cstring>

#include "engine/platform/input.h"
#include "engine/platform/tasks.h"
#include "engine/render/model_set.h"
#include "engine/render/render_modes.h"
#include "engine/render/view.h"
#include "tools/modeprobe/test_object.h"

ProbeMouse probe_mouse;

namespace {

constexpr float kPiF = 3.14159265f;
constexpr uint32_t kViewerCreationFlags = 0x40;  // chunked meshes
constexpr float kSpriteSpacing = 64.0f;
constexpr int32_t kGrid = 2;  // test objects from -2 to 2 on each axis
constexpr float kGridStep = 10.0f;
constexpr float kCursorDepth = 0.5f;
constexpr float kCursorScale = 10.0f;

const float kCursorColour[4] = {0, 0.5f, 0.5f, 0.5f};
const float kNamedObjectColour[4] = {0, 0, 0.8f, 0.5f};

// The pivot of the drags and the axes they turn about.
const Vector3 kPivot(0, 0, 0);

struct KeyBit {
    char key;
    RenderModeWord bit;
};
const KeyBit kModeKeys[] = {{'a', RMODE_ANTIALIAS}, {'b', RMODE_BILINEAR},    {'d', RMODE_DITHER},
                            {'p', RMODE_PERSPECTIVE}, {'s', RMODE_SPECULAR},  {'t', RMODE_TEXTURE},
                            {'w', RMODE_WIREFRAME},  {'z', RMODE_ZBUFFER}};

float SpriteStartX() {
    static float next = 0.0f;  // the sprites of each start lie further along
    const float x = next;
    next += kSpriteSpacing;
    return x;
}

void Drag(AppFrameWindow* w, ProbeViewState* s) {
    const float dx = static_cast<float>(probe_mouse.x - probe_mouse.last_x);
    const float dy = static_cast<float>(probe_mouse.y - probe_mouse.last_y);
    // The pivot in eye space. The camera drags below multiply from the left of the camera, so they
    // act in that space, and each works on the step since the last move, not on the distance since
    // the button went down.
    const Vector3 p = s->camera * kPivot;
    const Vector3 minus_p(-p.x, -p.y, -p.z);
    switch (probe_mouse.buttons) {
        case PMB_KNOWN | PMB_LEFT: {
            Vector3 x_axis(1, 0, 0), y_axis(0, 1, 0);
            // Read from the right: the pivot goes to the origin, the view turns about y and then
            // x, and the pivot goes back to p, so it keeps its place in the view. 10 pixels to the
            // right turn by 0.1 radians.
            s->camera = Matrix4::Translation(p) * Matrix4::Rotation(x_axis, dy * PROBE_TURN_PER_PIXEL) *
                        Matrix4::Rotation(y_axis, dx * PROBE_TURN_PER_PIXEL) * Matrix4::Translation(minus_p) *
                        s->camera;
            s->camera_pending = 1;
            break;
        }
        case PMB_KNOWN | PMB_RIGHT: {
            // The pivot moves from p to (1 + k) * p, so a step is in proportion to the distance.
            // 10 pixels to the right give k = -0.1, and a pivot at distance 50 comes to 45.
            const float k = dx * PROBE_ZOOM_PER_PIXEL;
            s->camera = Matrix4::Translation(Vector3(k * p.x, k * p.y, k * p.z)) * s->camera;
            s->camera_pending = 1;
            break;
        }
        case PMB_KNOWN | PMB_LEFT | PMB_RIGHT: {
            float projected[4] = {0, 0, 0, 0};
            const float point[3] = {p.x, p.y, p.z};
            int32_t hw = 0, hh = 0;
            if (IK3d_ViewProjectPoint(projected, point, w->view) != 0 || IK3d_ViewGetHalfSize(w->view, &hw, &hh) != 0 ||
                hw == 0 || hh == 0)
                break;
            const float depth = projected[3];
            // Pixels become a fraction of the half window, scaled by the pivot's depth: 16 pixels
            // with a half width of 160 and a depth of 50 shift the scene by 5. The y sign turns
            // because window rows count downwards.
            s->camera = Matrix4::Translation(Vector3(dx / static_cast<float>(hw) * depth,
                                                     -dy / static_cast<float>(hh) * depth, 0)) *
                        s->camera;
            s->camera_pending = 1;
            break;
        }
        case PMB_KNOWN | PMB_MIDDLE: {
            // The field of view stays between 0 and 180 degrees.
            const float fov = s->field_of_view + dx * PROBE_FOV_PER_PIXEL;
            if (fov > 0 && fov < kPiF) s->field_of_view = fov;
            s->projection_pending = 1;
            break;
        }
        case PMB_KNOWN | PMB_LEFT | PMB_MIDDLE: {
            // The near plane stays in front of the eye and the far plane beyond it.
            float near_plane = s->near_plane + dx, far_plane = s->far_plane + dy;
            // Near is tested against the old far plane, far against the near plane just chosen, so
            // near stays below far if it was before. From 1 and 100, a move of (10, -95) takes
            // near to 11 and refuses 5 for far, which stays 100.
            if (!(near_plane > 0 && near_plane < s->far_plane)) near_plane = s->near_plane;
            if (!(far_plane > near_plane)) far_plane = s->far_plane;
            s->near_plane = near_plane;
            s->far_plane = far_plane;
            s->projection_pending = 1;
            break;
        }
        default:
            break;
    }
}

void Key(AppGfx* gfx, ProbeViewState* s, char key) {
    DvObject* named = s->named_object;
    switch (key) {
        case '1': IK3d_NodeToggleFlags(named, 4); return;
        case '2': IK3d_NodeToggleFlags(named, 2); return;
        case '3': IK3d_NodeToggleFlags(named, 1); return;
        case '4': IK3d_NodeSetColour(named, kNamedObjectColour, 1); return;
        case '5': IK3d_NodeSetColour(named, kNamedObjectColour, 0); return;
        case '6': if (named) IK3d_SceneUnlink(gfx->system, named); return;
        case '7': if (named) IK3d_SceneLink(gfx->system, named); return;
        case '8': APP_BufferSetCapture(&gfx->buffers); return;
        case '9': APP_BufferSetStopRestore(&gfx->buffers); return;
        default: break;
    }
    const char lower = key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
    for (const KeyBit& k : kModeKeys)
        if (k.key == lower) IK3d_RenderModeToggle(0, k.bit);
}

// The matrix is set first because the draw composes the view's matrices at once. The draw works on
// current_view, so `view` has to be the current one.
void DrawAt(TestObject* object, K3dView* view, const Matrix4& model) {
    IK3d_ViewSetModelMatrix(view, &model);
    IK3d_TestObjectDraw(object);
}

void NoPost(AppFrameArgs*) {}

}  // namespace

int probe_viewer_input(AppGfx* gfx, AppFrameWindow* w, MsgHandler*, HostMessage* msg) {
    ProbeViewState* s = probe_view_state(w);
    if (!s) return 1;
    // The halves are sign-extended, since mouse coordinates can be negative while the mouse is
    // captured: 0xFFFF is -1, not 65535.
    const auto low = static_cast<int32_t>(static_cast<int16_t>(LOWORD(msg->lparam)));
    const auto high = static_cast<int32_t>(static_cast<int16_t>(HIWORD(msg->lparam)));
    uint32_t& buttons = probe_mouse.buttons;
    switch (msg->message) {
        case WM_SIZE:
            // A minimised window reports 0 by 0; such sizes are passed over and the last usable
            // one stays.
            if (low >= PROBE_MIN_WINDOW_SIDE && high >= PROBE_MIN_WINDOW_SIDE) {
                s->width = static_cast<uint32_t>(low);
                s->height = static_cast<uint32_t>(high);
                s->resize_pending = 1;
            }
            break;
        case WM_LBUTTONDOWN: buttons |= PMB_LEFT; break;
        case WM_LBUTTONUP: buttons &= ~PMB_LEFT; break;
        case WM_RBUTTONDOWN: buttons |= PMB_RIGHT; break;
        case WM_RBUTTONUP: buttons &= ~PMB_RIGHT; break;
        case WM_MBUTTONDOWN: buttons |= PMB_MIDDLE; break;
        case WM_MBUTTONUP: buttons &= ~PMB_MIDDLE; break;
        case WM_MOUSEACTIVATE:
        // Releases outside the client area may not arrive here, so the buttons are forgotten.
        // PMB_KNOWN goes too, so the jump to the next point inside does not count as a drag.
        case WM_NCMOUSEMOVE: buttons = 0; break;
        case WM_MOUSEMOVE:
            probe_mouse.last_x = probe_mouse.x;
            probe_mouse.last_y = probe_mouse.y;
            probe_mouse.x = low;
            probe_mouse.y = high;
            // Drag runs before PMB_KNOWN is set: the first move after a reset merely stores its
            // position, as none of Drag's cases matches without that bit.
            Drag(w, s);
            buttons |= PMB_KNOWN;
            break;
        case WM_CHAR: Key(gfx, s, static_cast<char>(msg->wparam)); break;
        default: break;
    }
    return 1;
}

void probe_viewer_frame(AppFrameArgs* args) {
    probe_draw_roots(args);
    const auto* user = reinterpret_cast<const SpinParams*>(args->user);
    AppFrameWindow* w = args->window;
    ProbeViewState* s = probe_view_state(w);
    if (!user || !user->object_test || !user->test_object || !s) return;
    K3dView* view = w->view;
    for (int32_t i = -kGrid; i <= kGrid; ++i)
        for (int32_t j = -kGrid; j <= kGrid; ++j)
            for (int32_t k = -kGrid; k <= kGrid; ++k)
                DrawAt(user->test_object, view,
                       Matrix4::Translation(Vector3(kGridStep * static_cast<float>(i), kGridStep * static_cast<float>(j),
                                                    kGridStep * static_cast<float>(k))));

    // The 3D cursor: under the pointer, half way into the depth range, kept
    // at one size on the screen.
    const float pixel[4] = {static_cast<float>(probe_mouse.x), static_cast<float>(probe_mouse.y), kCursorDepth, 1.0f};
    float eye_point[3] = {0, 0, 0};
    if (IK3d_ViewUnprojectPoint(eye_point, pixel, view) == 0) {
        float projected[4] = {0, 0, 0, 0};
        int32_t hw = 0, hh = 0;
        IK3d_ViewProjectPoint(projected, eye_point, view);
        IK3d_ViewGetHalfSize(view, &hw, &hh);
        // Unprojection gives a point in eye space; the inverse camera takes it to world space,
        // where the model matrix places things.
        const Vector3 world = Matrix4::Inverse(s->camera) * Vector3(eye_point[0], eye_point[1], eye_point[2]);
        const float h = static_cast<float>(hw > hh ? hw : hh);
        if (projected[3] != 0) {
            // The scale goes into the matrix's w: a vertex v comes out as world + v / f. With h =
            // 160 and a projected w of 8, f is 2 and the mesh is drawn at half size; at twice the
            // depth f is 1 and the mesh twice as large, which cancels the perspective.
            const float f = h / (projected[3] * kCursorScale);
            Matrix4 m = Matrix4::Identity();
            m(0, 3) = world.x * f;
            m(1, 3) = world.y * f;
            m(2, 3) = world.z * f;
            m(3, 3) = f;
            DrawAt(user->test_object, view, m);
        }
    }
    // DrawAt leaves its last matrix in the view; identity keeps it from shifting what is drawn
    // next.
    const Matrix4 identity = Matrix4::Identity();
    IK3d_ViewSetModelMatrix(view, &identity);
}

int start_interactive_viewer(ModelSet* models, ModeRequest* request, uint32_t* mask, ProbeOptions* o) {
    ViewerContext context{};
    context.models = models;
    context.options = o;
    CLK_Enable(1);
    CLK_Init(CLK_MODE_SET, &context.watch);
    ProbeViewContext view{o, probe_viewer_input};
    AppGfx* gfx = nullptr;
    if (APP_GfxCreate(&gfx, request, mask, kViewerCreationFlags, o->window_count, probe_view_setup, &view, nullptr,
                      nullptr)) {
        // Set just for the run, so that window messages are passed on while the display is
        // complete and no longer once it is being destroyed.
        probe_active_gfx = gfx;
        run_interactive_viewer(gfx, &context);
        probe_active_gfx = nullptr;
    }
    APP_GfxDestroy(&gfx);
    return 1;
}

uint32_t run_interactive_viewer(AppGfx* gfx, ViewerContext* c) {
    const ProbeOptions* o = c->options;
    ModelList* models = c->models->list;
    SpinParams user{};
    user.per_window = o->multiple_windows;
    user.models = c->models;
    user.object_test = o->object_test;
    const TagWord none[] = {TAG_END};
    if (o->object_test) IK3d_TestObjectCreate(&user.test_object, gfx->device, TEST_OBJECT_FACETED, kCursorColour, none);
    const AppFrameArgs args{reinterpret_cast<uintptr_t>(&user), probe_window_update, probe_viewer_frame, NoPost, gfx,
                            nullptr};
    SpriteTest* sprites = nullptr;
    if (o->sprite_test && models->count > 0) {
        sprites = new SpriteTest{};
        sprite_test_start(sprites, models->models[0]);
    }
    APP_ModelSetApply(APP_MODEL_SCENE_ADD, models, -1, gfx->system);
    IK3d_RenderModeSet(0, RMODE_PERSPECTIVE);
    IK3d_RenderModeClear(0, RMODE_BILINEAR | RMODE_DITHER);
    while (!probe_quit) {
        CLK_Sync();
        CLK_Start(&c->watch);
        for (uint32_t frame = 0; frame < PROBE_FRAMES_PER_REPORT; ++frame) {
            if (probe_quit) break;
            INP_Update();
            if (sprites) sprite_test_step(sprites);
            APP_Frame(&args);
            TSK_Run();
        }
        CLK_Stop(&c->watch);
        IK3d_DeviceReportStats(gfx->device);
    }
    APP_ModelSetApply(APP_MODEL_SCENE_REMOVE, models, -1, gfx->system);
    if (sprites) {
        sprite_test_end(sprites);
        delete sprites;
    }
    // Done here, before the caller's APP_GfxDestroy, because the object gives up its state entry
    // through the device.
    IK3d_TestObjectDestroy(user.test_object);
    IK3d_DeviceFlushCaches(gfx->device);
    return probe_quit;
}

// Sprite test

void sprite_test_fill(SpriteTest* t) {
    const int32_t side = static_cast<int32_t>(SPRITE_TEST_SIDE);
    for (int32_t n = 0; n < side * side; ++n) {
        // The phase shifts the columns with wrap-around and leaves the rows alone, so the rings
        // drift one pixel to the left per fill: with phase 1, column 0 gets x = -31 instead of
        // -32.
        const int32_t x = static_cast<int32_t>((static_cast<uint32_t>(n) + t->phase) % SPRITE_TEST_SIDE) - side / 2;
        const int32_t y = n / side - side / 2;
        // Four index steps per pixel of distance from the middle; the far corner (-32, -32) gives
        // 181, so the index fits a byte.
        t->image[n] = static_cast<uint8_t>(static_cast<int32_t>(4.0 * std::sqrt(double(x * x + y * y))) & 255);
    }
    ++t->phase;
    auto tri = [](uint32_t value) {
        // A triangle wave from 0 up to 255 and back: 64 gives 127, 128 gives 255, 192 gives 127.
        // No result passes 255, so the bytes packed below do not run into each other.
        float f = static_cast<float>(value % 256) / 256.0f;
        if (f >= 0.5f) f = 1.0f - f;
        return static_cast<uint32_t>(510.0f * f);
    };
    const uint32_t c = t->colour;
    // The three colour bytes run a third of the cycle apart (85 and 170 of 256); the top byte runs
    // through its wave four times as fast and lies outside the masks of SpritePalette.
    for (uint32_t i = 0; i < SPRITE_TEST_PALETTE; ++i)
        t->palette[i] = tri(c + i) | tri(c + i + 85) << 8 | tri(c + i + 170) << 16 | tri(c + 4 * i) << 24;
    ++t->colour;
}

namespace {

ImageData SpriteImage(SpriteTest* t) {
    ImageData d{};
    d.width = SPRITE_TEST_SIDE;
    d.height = SPRITE_TEST_SIDE;
    d.reserved0[0] = d.reserved0[1] = 1;
    d.bits = 8;
    d.pitch = SPRITE_TEST_SIDE;
    d.pixels = t->image;
    return d;
}

PixelFormatData SpritePalette(SpriteTest* t) {
    PixelFormatData d{};
    d.direct = 0;
    d.masks[0] = 0xFF;
    d.masks[1] = 0xFF00;
    d.masks[2] = 0xFF0000;
    d.palette_count = SPRITE_TEST_PALETTE;
    d.entry_size = 4;
    d.entries = reinterpret_cast<uint8_t*>(t->palette);
    d.transparent = 1;
    d.colour_key = 1;
    d.key = 0;
    return d;
}

}  // namespace

int sprite_test_start(SpriteTest* t, DvObject* parent) {
    sprite_test_fill(t);
    const ImageData image = SpriteImage(t);
    const PixelFormatData palette = SpritePalette(t);
    const float x = SpriteStartX();
    int ok = 1;
    for (int i = 0; i < 2; ++i) {
        if (IK3d_SpriteCreate(&t->sprites[i], parent) != 0) {
            ok = 0;
            continue;
        }
        IK3d_SpriteSetType9Data(t->sprites[i], &image, nullptr);
        IK3d_SpriteSetType8Data(t->sprites[i], &palette, nullptr);
        QuadData q{};
        q.flags = QF_DRAWN | QF_FACE_POSITION | QF_KEEP_UP;
        q.position[0] = x + kSpriteSpacing * static_cast<float>(i);
        q.up[1] = 1.0f;
        q.width = kSpriteSpacing;
        q.height = kSpriteSpacing;
        // Half the size back on both axes centres the quad on its position.
        q.offset_side = -kSpriteSpacing / 2;
        q.offset_up = -kSpriteSpacing / 2;
        IK3d_SpriteSetQuad(t->sprites[i], &q);
    }
    return ok;
}

void sprite_test_step(SpriteTest* t) {
    if (!t->sprites[0]) return;
    sprite_test_fill(t);
    const ImageData image = SpriteImage(t);
    const PixelFormatData palette = SpritePalette(t);
    // The new palette replaces the one made for the last, so paletted textures cycle too.
    const TagWord replace[] = {K3DTAG_DROP_CACHED, TAG_END};
    // The first sprite alone is handed the new image and palette; the second gets no call after
    // the start.
    IK3d_SpriteSetType9Data(t->sprites[0], &image, replace);
    IK3d_SpriteSetType8Data(t->sprites[0], &palette, replace);
}

void sprite_test_end(SpriteTest* t) {
    for (K3dSprite*& s : t->sprites) {
        IK3d_SpriteDelete(s);
        s = nullptr;
    }
}
