// The model viewer: the view state its messages leave, its keys, the whole
// run with the test objects and the sprites, and the sprites' cycling colours.
#include "tools/modeprobe/viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/dx_stats.h"
#include "engine/render/image_buffer.h"
#include "engine/render/model_set.h"
#include "engine/render/realise.h"
#include "engine/render/render_modes.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/probe_env.h"
#include "tests/support/render_frame.h"

namespace {

constexpr int kEscapeScancode = 41;
constexpr float kPi = 3.14159265f;

// Packs two coordinates the way mouse messages and WM_SIZE carry them: x or width in the low 16
// bits, y or height in the high 16. The masks keep a negative x from spilling into y, so
// Point(-40, -32768) has the low 32 bits 0x8000FFD8.
LPARAM Point(int x, int y) { return static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }

// The part of a window message that a case chooses; Send adds the window handle.
struct Msg {
    UINT id;
    WPARAM wparam;
    LPARAM lparam;
};

// A viewer's display, made as start_interactive_viewer makes it, with the
// test model open and its faces named by -o.
class ViewerInputTest : public ::testing::Test {
protected:
    // The model has to be on disk before WithViewer opens "probe" from this folder.
    void SetUp() override { probeenv::WriteTestModel(dir.path()); }
    // Builds the display, runs the body inside it and takes everything down again. The pointers
    // gfx, window, state and set are good only while the body runs, so a test does all its
    // checking inside the lambda it passes.
    void WithViewer(const std::function<void()>& body) {
        probeenv::WithProbe(dir.path(), [&] {
            probeenv::CommandLine line("-oprobe_cube.faces probe");
            ASSERT_EQ(parse_probe_options(&options, line.argc(), line.argv()), 1);
            ASSERT_EQ(APP_ModelSetOpen(&set, "probe", nullptr, nullptr), 1);
            // Keys 1 to 7 act on this object, so it is looked up in the opened set by the name
            // that -o gave, and only among state nodes.
            options.named_object = DV_FindByName(set->db, options.object_name, K3D_CLASS_STATE);
            ASSERT_NE(options.named_object, nullptr);
            // The tests drive a single window, the gfx->windows[0] picked up below.
            options.window_count = 1;
            ModeRequest request = probe_request(&options);
            uint32_t mask = probe_required_mask(&options);
            ProbeViewContext context{&options, probe_viewer_input};
            ASSERT_EQ(APP_GfxCreate(&gfx, &request, &mask, 0x40, 1, probe_view_setup, &context, nullptr, nullptr), 1);
            window = &gfx->windows[0];
            state = probe_view_state(window);
            ASSERT_NE(state, nullptr);
            user.models = set;
            // The address of user travels as an integer in the first field, so user has to stay in
            // place for as long as frames are drawn with args.
            args = {reinterpret_cast<uintptr_t>(&user), probe_window_update, probe_draw_roots, nullptr, gfx, nullptr};
            args.window = window;
            probe_window_update(&args);  // the view takes the set-up's camera and projection
            probe_active_gfx = gfx;
            APP_ModelSetApply(APP_MODEL_SCENE_ADD, set->list, -1, gfx->system);
            body();
            // Teardown runs against the order of set-up. The models leave the scene while
            // gfx->system, which the call needs, still exists; the device's caches are flushed
            // before the display is destroyed; the set closes after its list has been used for the
            // last time.
            APP_ModelSetApply(APP_MODEL_SCENE_REMOVE, set->list, -1, gfx->system);
            IK3d_DeviceFlushCaches(gfx->device);
            probe_active_gfx = nullptr;
            APP_GfxDestroy(&gfx);
            APP_ModelSetClose(&set);
            HOST_ArgsDestroy(options.args);
        });
    }
    // Calls the input handler directly instead of posting, so each message has taken effect when
    // the next one goes in. No frame runs in between, which is why the pending flags are still set
    // when a case checks them. The handler must return 1 even for a key that does nothing.
    void Send(const std::vector<Msg>& msgs) {
        for (const Msg& m : msgs) {
            HostMessage h{window->window, m.id, m.wparam, m.lparam};
            EXPECT_EQ(probe_viewer_input(gfx, window, nullptr, &h), 1);
        }
    }
    // Where the world point lands in the window, in pixels.
    std::pair<float, float> Pixel(const Vector3& world) {
        // IK3d_ViewProjectPoint takes a point in view space, so the camera is applied here first.
        // Using the state's camera rather than the view's shows a drag at once, without a window
        // update.
        const Vector3 v = state->camera * world;
        const float p[3] = {v.x, v.y, v.z};
        float out[4];
        EXPECT_EQ(IK3d_ViewProjectPoint(out, p, window->view), 0);
        // The result is homogeneous; dividing by the fourth value gives pixels.
        return {out[0] / out[3], out[1] / out[3]};
    }
    // The back buffer's middle pixel after one frame of the models.
    uint16_t Middle() {
        // Draws one frame and then reads the 16-bit pixel at half the height and half the width.
        // Rows are lPitch bytes apart, which need not be twice the width, so the row offset uses
        // the pitch and the column offset 2 bytes a pixel.
        APP_Frame(&args);
        DxImageLock lock{};
        EXPECT_TRUE(DX_ImageBufferLock(gfx->buffers.back, &lock));
        uint16_t p = 0;
        const auto* bytes = static_cast<const uint8_t*>(lock.desc.lpSurface);
        std::memcpy(&p, bytes + lock.desc.lPitch * (lock.desc.dwHeight / 2) + 2 * (lock.desc.dwWidth / 2), 2);
        DX_ImageBufferUnlock(gfx->buffers.back);
        return p;
    }
    ioenv::TempDir dir;
    ProbeOptions options{};
    ModelSet* set = nullptr;
    AppGfx* gfx = nullptr;
    AppFrameWindow* window = nullptr;
    ProbeViewState* state = nullptr;
    SpinParams user{};
    AppFrameArgs args{};
};

// Compares each component within 0.01, since the camera results come from chained float matrix
// products.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
    EXPECT_NEAR(a.z, b.z, 0.01f);
}

// Each case is a message sequence and a check of the state it leaves. All start from the same
// saved view state and an empty mouse record, so their order does not matter.
TEST_F(ViewerInputTest, MessagesLeaveTheViewStateTheyAskFor) {
    WithViewer([&] {
        // A copy by value, taken after set-up: the origin lies 500 units ahead of the eye, at (0,
        // 0, -500) in view space.
        const ProbeViewState start = *state;
        const Vector3 origin(0, 0, 0);
        struct Case {
            const char* what;
            std::vector<Msg> msgs;
            std::function<void(const ProbeViewState&)> check;
        } cases[] = {
            {"a window 10 wide is not a resize", {{WM_SIZE, 0, Point(10, 200)}, {WM_SIZE, 0, Point(200, 10)}},
             [](const ProbeViewState& s) { EXPECT_EQ(s.resize_pending, 0u); }},
            {"a resize", {{WM_SIZE, 0, Point(300, 11)}},
             [](const ProbeViewState& s) {
                 EXPECT_EQ(s.resize_pending, 1u);
                 EXPECT_EQ(s.width, 300u);
                 // 11 is the smallest size that counts: the case above shows that 10 in either
                 // direction is ignored.
                 EXPECT_EQ(s.height, 11u);
             }},
            {"a left drag of 100 pixels turns 1 radian about the view's Y through the origin",
             {{WM_LBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(10, 10)}, {WM_MOUSEMOVE, 0, Point(110, 10)}},
             [&](const ProbeViewState& s) {
                 // The pivot itself must not move under a rotation.
                 ExpectNear(s.camera * origin, Vector3(0, 0, -500));
                 // At 0.01 radian a pixel, the 100 pixels from x 10 to x 110 make 1 radian. The
                 // point 100 to the right of the pivot swings away from the eye, to about (54.03,
                 // 0, -584.15).
                 ExpectNear(s.camera * Vector3(100, 0, 0),
                            Vector3(100 * std::cos(1.0f), 0, -500 - 100 * std::sin(1.0f)));
                 EXPECT_EQ(s.camera_pending, 1u);
             }},
            {"the first move only finds the pointer",
             {{WM_LBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(60, 60)}},
             [&](const ProbeViewState& s) { ExpectNear(s.camera * Vector3(100, 0, 0), Vector3(100, 0, -500)); }},
            {"a right drag moves towards the pivot",
             {{WM_RBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(0, 0)}, {WM_MOUSEMOVE, 0, Point(100, 0)}},
             [&](const ProbeViewState& s) { ExpectNear(s.camera * origin, Vector3(0, 0, 0)); }},
            {"a middle drag widens the field of view",
             {{WM_MBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(0, 0)}, {WM_MOUSEMOVE, 0, Point(50, 0)}},
             [](const ProbeViewState& s) {
                 // The start is a third of pi, 60 degrees, and 50 pixels at 0.01 radian each add
                 // 0.5.
                 EXPECT_NEAR(s.field_of_view, 1.0471976f + 0.5f, 1e-5);
                 EXPECT_EQ(s.projection_pending, 1u);
             }},
            {"the field of view stays below 180 degrees and above 0",
             {{WM_MBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(0, 0)}, {WM_MOUSEMOVE, 0, Point(300, 0)},
              {WM_MOUSEMOVE, 0, Point(200, 0)}, {WM_MOUSEMOVE, 0, Point(100, 0)}},
             [](const ProbeViewState& s) {
                 // A step that would leave the range is dropped whole, not clamped, but the
                 // pointer position still moves on. From 1.047, +3.0 would pass pi and is dropped;
                 // going from 300 to 200 then takes off 1.0, leaving 0.047; the last -1.0 would go
                 // below 0 and is dropped too.
                 EXPECT_NEAR(s.field_of_view, 1.0471976f - 1.0f, 1e-5);
                 EXPECT_GT(s.field_of_view, 0.0f);
                 EXPECT_LT(s.field_of_view, kPi);
             }},
            {"a left and middle drag moves the planes",
             {{WM_LBUTTONDOWN, 0, 0}, {WM_MBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(0, 0)},
              {WM_MOUSEMOVE, 0, Point(20, 1000)}},
             [](const ProbeViewState& s) {
                 // Across moves the near plane and down moves the far plane, one unit a pixel: 30
                 // + 20 and 100000 + 1000.
                 EXPECT_EQ(s.near_plane, 50.0f);
                 EXPECT_EQ(s.far_plane, 101000.0f);
             }},
            {"the near plane stays in front of the eye",
             {{WM_LBUTTONDOWN, 0, 0}, {WM_MBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(0, 0)},
              {WM_MOUSEMOVE, 0, Point(-40, -32768)}, {WM_MOUSEMOVE, 0, Point(-100, -32768)}},
             [](const ProbeViewState& s) {
                 // Steps of -40 and then -60 would each put the near plane behind the eye, so it
                 // keeps its 30. The far plane is judged separately and takes the first move's
                 // -32768; the second move has the same y and adds nothing.
                 EXPECT_EQ(s.near_plane, 30.0f);
                 EXPECT_EQ(s.far_plane, 100000.0f - 32768.0f);
             }},
            {"a mouse activation forgets the buttons",
             {{WM_LBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(0, 0)}, {WM_MOUSEACTIVATE, 0, 0},
              {WM_MOUSEMOVE, 0, Point(100, 0)}, {WM_MOUSEMOVE, 0, Point(200, 0)}},
             [&](const ProbeViewState& s) { ExpectNear(s.camera * Vector3(100, 0, 0), Vector3(100, 0, -500)); }},
            {"a released button ends the drag",
             {{WM_LBUTTONDOWN, 0, 0}, {WM_LBUTTONUP, 0, 0}, {WM_MOUSEMOVE, 0, Point(0, 0)},
              {WM_NCMOUSEMOVE, 0, 0}, {WM_MOUSEMOVE, 0, Point(100, 0)}},
             [&](const ProbeViewState& s) { ExpectNear(s.camera * Vector3(100, 0, 0), Vector3(100, 0, -500)); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            *state = start;
            // The held buttons and the last pointer position live in this global, outside the view
            // state. Most cases leave a button down, and without this reset the next case would
            // start in the middle of a drag.
            probe_mouse = {};
            Send(c.msgs);
            c.check(*state);
        }

        // The far plane stays beyond the near one, and the near one short of the far.
        *state = start;
        state->far_plane = 100.0f;
        probe_mouse = {};
        Send({{WM_LBUTTONDOWN, 0, 0}, {WM_MBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(0, 0)},
              {WM_MOUSEMOVE, 0, Point(0, -80)}, {WM_MOUSEMOVE, 0, Point(100, -80)}});
        // The upward drag would bring the far plane to 100 - 80 = 20, nearer than the near plane
        // at 30, and the sideways one would push the near plane to 130, beyond the far plane at
        // 100. Both steps are dropped.
        EXPECT_EQ(state->near_plane, 30.0f);
        EXPECT_EQ(state->far_plane, 100.0f);

        // A drag with both buttons pans: the pivot follows the pointer.
        *state = start;
        probe_mouse = {};
        // Only the state's camera changes between the two measurements; the view keeps its
        // projection, so the difference is the pan alone.
        const auto before = Pixel(origin);
        Send({{WM_LBUTTONDOWN, 0, 0}, {WM_RBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 0, Point(40, 40)},
              {WM_MOUSEMOVE, 0, Point(70, 20)}});
        const auto after = Pixel(origin);
        // The pointer went from (40, 40) to (70, 20), so the origin's pixel must shift by the same
        // 30 and -20.
        EXPECT_NEAR(after.first - before.first, 30.0f, 0.05f);
        EXPECT_NEAR(after.second - before.second, -20.0f, 0.05f);
    });
}

TEST_F(ViewerInputTest, KeysSwitchRenderModesNodeFlagsAndTheBufferSet) {
    WithViewer([&] {
        struct Case {
            char key;
            RenderModeWord bit;
        } modes[] = {{'a', RMODE_ANTIALIAS}, {'B', RMODE_BILINEAR}, {'d', RMODE_DITHER}, {'P', RMODE_PERSPECTIVE},
                     {'s', RMODE_SPECULAR},  {'T', RMODE_TEXTURE},  {'w', RMODE_WIREFRAME}, {'Z', RMODE_ZBUFFER}};
        for (const Case& c : modes) {
            const RenderModeWord before = IK3d_RenderModeGet(0);
            Send({{WM_CHAR, static_cast<WPARAM>(c.key), 0}});
            // The exclusive or holds every bit that changed, so equality also proves that the key
            // touched no other mode.
            EXPECT_EQ(IK3d_RenderModeGet(0) ^ before, c.bit) << c.key;
            const char other = static_cast<char>(c.key ^ 0x20);  // the other case toggles it back
            Send({{WM_CHAR, static_cast<WPARAM>(other), 0}});
            EXPECT_EQ(IK3d_RenderModeGet(0), before) << other;
        }
        const RenderModeWord before = IK3d_RenderModeGet(0);
        // Keys without a mode are still accepted, as Send checks, but leave the mode word alone.
        Send({{WM_CHAR, 'q', 0}, {WM_CHAR, '0', 0}});
        EXPECT_EQ(IK3d_RenderModeGet(0), before);

        // 1 to 3 toggle the named object's flags 4, 2 and 1; 4 and 5 colour it and take the colour off.
        auto* node = DX_NodeRecordAs<StateNodeRecord>(options.named_object, K3D_CLASS_STATE);
        ASSERT_NE(node, nullptr);
        const uint32_t flags = node->node_flags;
        const std::pair<char, uint32_t> toggles[] = {{'1', 4}, {'2', 2}, {'3', 1}};
        for (auto [key, bit] : toggles) {
            Send({{WM_CHAR, static_cast<WPARAM>(key), 0}});
            // The second press below puts the flag back, so each key is compared with the same
            // starting flags.
            EXPECT_EQ(node->node_flags ^ flags, bit) << key;
            Send({{WM_CHAR, static_cast<WPARAM>(key), 0}});
        }
        EXPECT_EQ(node->node_flags, flags);
        Send({{WM_CHAR, '4', 0}});
        ASSERT_NE(node->colour, nullptr);
        EXPECT_TRUE(node->node_flags & SNF_COLOUR);
        EXPECT_FLOAT_EQ(node->colour->material.diffuse.b, 0.8f);
        Send({{WM_CHAR, '5', 0}});
        // The flag is what turns the colour off; whether the colour record stays on the node is
        // not checked.
        EXPECT_FALSE(node->node_flags & SNF_COLOUR);

        // 8 captures the frame to restore it, 9 stops restoring.
        Send({{WM_CHAR, '8', 0}});
        EXPECT_TRUE(gfx->buffers.flags & ABS_CAPTURE);
        // The capture happens in a frame, so the restore flag is looked at only after one has run.
        APP_Frame(&args);
        EXPECT_TRUE(gfx->buffers.flags & ABS_RESTORE);
        Send({{WM_CHAR, '9', 0}});
        EXPECT_FALSE(gfx->buffers.flags & ABS_RESTORE);

        // 7 links the named faces into the scene, recording their walk, and 6
        // unlinks them, dropping it: they draw the same through the plain walk.
        const uint16_t drawn = Middle();
        // A black middle pixel would let the comparisons below pass with nothing drawn.
        EXPECT_NE(drawn, 0);
        for (char key : {'6', '7', '6'}) {
            Send({{WM_CHAR, static_cast<WPARAM>(key), 0}});
            // The object's user value is non-zero just while it is linked, so it tells the two
            // ways of drawing apart when the pixels cannot.
            EXPECT_EQ(DV_GetUser(options.named_object) != 0, key == '7') << key;
            EXPECT_EQ(Middle(), drawn) << key;
        }
    });
}

// Runs the whole program through probe_run while a per-frame task plays the user: it toggles a
// mode, samples the polygon count and presses Escape. The results go into locals and are checked
// after the run has returned.
TEST_F(ViewerInputTest, TheViewerRunsWithTheTestObjectsAndTheSpritesUntilEscape) {
    RenderModeWord before = 0, after = 0;
    uint32_t frame = 0, frame_polygons = 0;
    int code = 1;
    probeenv::WithProbe(dir.path(), [&] {
        probeenv::FrameTask task([&](uint32_t) {
            // Frames are counted only while a viewer is up, so the numbers below do not depend on
            // how long set-up takes.
            if (!probe_active_gfx) return;
            const HWND w = HOST_GetWindow();
            switch (++frame) {
                case 3:
                    before = IK3d_RenderModeGet(0);
                    // Posted, not sent, so the viewer's own message loop has to deliver it; the
                    // mode is read two frames later to give it time.
                    PostMessageA(w, WM_CHAR, 't', 0);
                    break;
                case 5: after = IK3d_RenderModeGet(0); break;
                case 7: frame_polygons = dx_polygon_count; break;  // counted from the frame's start
                case 9: sysapi_test::InjectKey(kEscapeScancode, true); break;
                default: break;
            }
        });
        probeenv::CommandLine line("-C -2 -oprobe_cube.faces probe");
        code = probe_run(line.argc(), line.argv());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(after ^ before, RMODE_TEXTURE);
    // Escape goes down in frame 9. At least one more frame must follow, and the viewer must be
    // gone before frame 20, or the key was missed.
    EXPECT_GE(frame, 10u);
    EXPECT_LT(frame, 20u);
    // 125 double pyramids of the grid and the cursor, 16 triangles each, the cube and the two sprites.
    EXPECT_EQ(frame_polygons, 126u * 16u + 12u + 2u * 2u);
    // The run has to clear this global, which the task above takes as the sign that a viewer is
    // up.
    EXPECT_EQ(probe_active_gfx, nullptr);
}

class SpriteTestColours : public RenderFrameTest {};

// Draws the same scene twice with only the palette advanced in between, so a difference in the
// pixels shows that the new palette reached the texture.
TEST_F(SpriteTestColours, EachStepHandsOverAPaletteThatPalettedTexturesShow) {
    Add("model", dvw::kModel);
    Open();
    SpriteTest t{};
    ASSERT_EQ(sprite_test_start(&t, N("model")), 1);
    const float x = t.sprites[0]->quad_record.data.position[0];
    const Matrix4 camera = Matrix4::Translation(Vector3(-x, 0, -150));
    // Moves the world by -x so that the first sprite stands straight ahead at distance 150.
    IK3d_ViewSetCameraMatrix(view, &camera);
    AddToScene("model");
    IK3d_RenderModeSet(0, RMODE_TEXTURE);
    auto frame = [&] {
        Frame({"model"});
        return Pixels();
    };
    const std::vector<uint16_t> first = frame();
    int shown = 0;
    // The corner pixel serves as the background; more than 200 others must differ from it, so the
    // comparison below is not made between two empty pictures.
    for (uint16_t p : first) shown += p != first[0] ? 1 : 0;
    EXPECT_GT(shown, 200);
    // The image stays as it was; only the palette moves on.
    t.phase = 0;
    sprite_test_step(&t);
    t.phase = 0;
    const std::vector<uint16_t> second = frame();
    EXPECT_NE(first, second);
    sprite_test_end(&t);
    EXPECT_EQ(t.sprites[0], nullptr);
}

// Checks the generated image and palette alone, with no display. The image is 64 by 64 bytes, one
// palette index a pixel, and each index is 4 times the distance from the rings' centre, cut to 8
// bits.
TEST(SpriteTestFill, RingsDriftAndColoursCycle) {
    SpriteTest t{};
    sprite_test_fill(&t);
    EXPECT_EQ(t.image[32 * 64 + 32], 0);                       // the rings' centre
    EXPECT_EQ(t.image[32 * 64 + 40], 32);                      // 8 pixels out
    // The corner is 45.25 pixels from the centre, and 4 times that, cut to a whole number, is 181.
    EXPECT_EQ(t.image[0], static_cast<uint8_t>(int(4 * std::sqrt(2.0 * 32 * 32)) & 255));
    EXPECT_EQ(t.palette[0], 0u | 169u << 8 | 171u << 16 | 0u << 24);
    EXPECT_EQ(t.phase, 1u);
    sprite_test_fill(&t);
    EXPECT_EQ(t.image[32 * 64 + 31], 0);  // drifted one pixel
    // The low byte of entry 0 was 0 after the first fill and is 1 after the second, one step
    // behind the colour counter, which has reached 2.
    EXPECT_EQ(t.palette[0] & 0xFF, 1u);
    EXPECT_EQ(t.colour, 2u);
}

}  // namespace
