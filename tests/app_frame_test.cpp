// The application frame: buffer sets that capture and restore, the windows
// drawn, the frame-rate counter's text and its drawing, and the windows'
// destruction.
#include "engine/render/app_frame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/memory.h"
#include "engine/render/app_gfx.h"
#include "engine/render/dx_errors.h"
#include "sysapi/sysapi_kernel_test.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/app_env.h"

namespace {

// Draws real frames into a small display and reads the pixels, the Z-buffer and the callback
// counts back to check them. WithGfx makes the display inside a host window, runs the test's body
// and takes everything down again, so the bodies hold only the steps under test. The frame
// callbacks find their counters through the user value of the frame arguments. This clock stands
// still unless a test moves it, which makes the frame-rate figures exact.
uint32_t g_now = 1000;
uint32_t Now() { return g_now; }

class AppFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        // A global count, so one left over from an earlier test must not reach this one.
        render_suspend_count = 0;
    }
    void TearDown() override {
        sysapi::SetTimeSource(nullptr);
        MEM_ShutDown();
    }
    // Runs `body` with a display of `flags` and `windows` frame windows.
    void WithGfx(uint32_t flags, uint32_t windows, const std::function<void(AppGfx*)>& body) {
        // A failed ASSERT in here leaves only the lambda: the body is then skipped, but the test
        // itself runs on.
        appenv::WithHostWindow([&] {
            AppGfx* gfx = static_cast<AppGfx*>(MEM_Alloc(sizeof(AppGfx), 0x4200));
            // The capacity has to be in the record before APP_Create, which refuses more windows
            // than the record can hold.
            gfx->capacity = APP_MAX_FRAME_WINDOWS;
            ASSERT_EQ(APP_Create(gfx, flags, 640, 400, 16, 0, 0, windows, nullptr, nullptr), 1);
            body(gfx);
            EXPECT_EQ(APP_GfxDestroy(&gfx), 1);
            EXPECT_EQ(current_system, nullptr);
        });
    }
    // Reads one 16-bit pixel while the back buffer is locked. Rows are lPitch bytes apart, which
    // need not be 2 x 640. The top bit is masked off, which leaves five bits a colour: blue is
    // 0x001F, green 0x03E0 and yellow 0x7FE0.
    static uint16_t BackPixel(AppGfx* gfx, int x, int y) {
        DxImageLock l{};
        EXPECT_EQ(DX_ImageBufferLock(gfx->buffers.back, &l), 1);
        uint16_t p;
        std::memcpy(&p, static_cast<uint8_t*>(l.desc.lpSurface) + y * l.desc.lPitch + 2 * x, 2);
        DX_ImageBufferUnlock(gfx->buffers.back);
        return p & 0x7FFF;
    }
};

// Reads, or first writes, a Z-buffer sample.
uint16_t ZAt(AppBufferSet* set, int x, int y, int value = -1) {
    // A negative value means read only. The parameter is an int so that each 16-bit sample, 0
    // included, can still be written; after a write the returned sample is the new one.
    DxImageLock l{};
    EXPECT_EQ(DX_ImageBufferLock(set->z, &l), 1);
    uint8_t* p = static_cast<uint8_t*>(l.desc.lpSurface) + y * l.desc.lPitch + 2 * x;
    if (value >= 0) {
        const auto v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
    }
    uint16_t out;
    std::memcpy(&out, p, 2);
    DX_ImageBufferUnlock(set->z);
    return out;
}

// Passed as an integer in AppFrameArgs::user and cast back by the callbacks, so it must outlive
// the APP_Frame call.
struct Calls {
    int pre = 0, draw = 0, post = 0;
    AppFrameWindow* last = nullptr;
};

void Pre(AppFrameArgs* a) { reinterpret_cast<Calls*>(a->user)->pre++; }
void Draw(AppFrameArgs* a) {
    auto* c = reinterpret_cast<Calls*>(a->user);
    c->draw++;
    c->last = a->window;
    // The draw callback runs with a display list open, so it can draw without opening one.
    EXPECT_NE(current_display_list, nullptr);
}
void Post(AppFrameArgs* a) { reinterpret_cast<Calls*>(a->user)->post++; }

// A null window asks for a frame of the enabled windows; a given one is drawn alone.
AppFrameArgs Args(AppGfx* gfx, Calls* calls, AppFrameWindow* window = nullptr) {
    return {reinterpret_cast<uintptr_t>(calls), Pre, Draw, Post, gfx, window};
}

TEST_F(AppFrameTest, WindowsDrawnAndFramesSkippedWhileMinimised) {
    WithGfx(MF_Z_BUFFER | MF_HW_SW, 2, [&](AppGfx* gfx) {
        Calls calls;
        const AppFrameArgs args = Args(gfx, &calls);
        EXPECT_EQ(APP_Frame(&args), 1);
        EXPECT_EQ(calls.pre, 1);  // window 1 is not enabled
        EXPECT_EQ(calls.draw, 1);
        EXPECT_EQ(calls.post, 1);
        EXPECT_EQ(calls.last, &gfx->windows[0]);
        // The frame has to end the device it began, or the next begin would find one still
        // current.
        EXPECT_EQ(current_device, nullptr);
        gfx->windows[1].enabled = 1;
        const AppFrameArgs one = Args(gfx, &calls, &gfx->windows[1]);
        APP_Frame(&one);
        EXPECT_EQ(calls.last, &gfx->windows[1]);
        EXPECT_EQ(calls.draw, 2);

        ASSERT_TRUE(sysapi_test::InjectWindowEvent(HOST_GetWindow(), sysapi_test::WinEvent::Minimize));
        // The injected event takes effect only once the messages are pumped, so the pump must come
        // before the frame that is meant to notice it.
        HOST_PumpMessages();
        // A skipped frame still reports success; only the callback counts show that nothing was
        // drawn.
        EXPECT_EQ(APP_Frame(&args), 1);
        EXPECT_EQ(calls.pre, 2);  // skipped
        ASSERT_TRUE(sysapi_test::InjectWindowEvent(HOST_GetWindow(), sysapi_test::WinEvent::Restore));
        HOST_PumpMessages();
        EXPECT_EQ(APP_Frame(&args), 1);
        // Both windows are enabled by now, so this one frame adds two to the count of 2.
        EXPECT_EQ(calls.pre, 4);
    });
}

TEST_F(AppFrameTest, ABackSaveAloneCapturesRestoresAndStops) {
    WithGfx(MF_Z_BUFFER | MF_HW_SW | MF_AUX_BACKGROUND, 1, [&](AppGfx* gfx) {
        AppBufferSet& set = gfx->buffers;
        // MF_AUX_BACKGROUND without MF_AUX_DEPTH gives a save of the back buffer and none of the
        // Z-buffer.
        ASSERT_TRUE(set.back_save_present);
        EXPECT_FALSE(set.z_save_present);
        EXPECT_NE(set.z, nullptr);
        EXPECT_EQ(set.flags, ABS_STARTED | ABS_MADE);
        Calls calls;
        const AppFrameArgs args = Args(gfx, &calls);
        K3dView* view = gfx->windows[0].view;
        const float blue[4] = {0, 0, 1, 1}, green[4] = {0, 1, 0, 1};

        IK3d_ViewSetBackColour(view, blue);
        EXPECT_EQ(APP_BufferSetCapture(&set), 1);
        EXPECT_EQ(APP_BufferSetShouldClear(&set), 1);
        APP_Frame(&args);  // drawn blue, then saved
        // The frame that saved has also switched the set over: the capture request is gone and the
        // following frames restore.
        EXPECT_EQ(set.flags & (ABS_CAPTURE | ABS_RESTORE), ABS_RESTORE);
        EXPECT_EQ(APP_BufferSetShouldClear(&set), 0);

        // Restoring: the save comes back and the view is not cleared to green.
        IK3d_ViewSetBackColour(view, green);
        ZAt(&set, 5, 5, 0x1234);  // no Z save: the restoring frame leaves the Z-buffer as it is
        APP_Frame(&args);
        EXPECT_EQ(BackPixel(gfx, 100, 100), 0x001F);
        EXPECT_EQ(ZAt(&set, 5, 5), 0x1234);

        // A capture asked while restoring: that frame clears, its end saves.
        APP_BufferSetCapture(&set);
        EXPECT_EQ(APP_BufferSetShouldClear(&set), 1);
        APP_Frame(&args);
        EXPECT_EQ(BackPixel(gfx, 100, 100), 0x03E0);
        // The view turns blue but the pixel must stay green, which shows that the picture comes
        // from the new save and not from a clear.
        IK3d_ViewSetBackColour(view, blue);
        APP_Frame(&args);
        EXPECT_EQ(BackPixel(gfx, 100, 100), 0x03E0);

        // With restoring stopped, the next frame clears again and the blue set above finally
        // shows.
        EXPECT_EQ(APP_BufferSetStopRestore(&set), 1);
        APP_Frame(&args);
        EXPECT_EQ(BackPixel(gfx, 100, 100), 0x001F);
        EXPECT_EQ(APP_BufferSetCapture(nullptr), 0);
        EXPECT_EQ(APP_BufferSetStopRestore(nullptr), 0);
        // Without a buffer set there is nothing to restore, so the answer is to clear.
        EXPECT_EQ(APP_BufferSetShouldClear(nullptr), 1);
    });
}

// Both numbers are cut to two decimals, not rounded: 33.366 shows as 33.36 and 1234.567 as
// 1234.56. The float 29.97f lies just below 29.97 and must still show as 29.97, so cutting the
// digits from its exact value would give 29.96.
TEST(AppFps, TheCountersText) {
    struct Case {
        float fps;
        double mspf;
        const char* text;
    } cases[] = {
        {1234.567f, 0.5, "1234.56 fps (0.50 mspf avg.)"},
        {0, 0, "0.00 fps (0.00 mspf avg.)"},
        {29.97f, 33.366, "29.97 fps (33.36 mspf avg.)"},
    };
    for (const Case& c : cases) {
        char text[APP_FPS_TEXT_SIZE];
        APP_FpsFormat(text, c.fps, c.mspf);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(AppFrameTest, TheCounterUpdatesOnlyWhenTimeHasPassedAndKeepsToItsSurface) {
    // Set before the display is made, because the counter and the stopwatch must take their start
    // times from the same stopped clock.
    sysapi::SetTimeSource(Now);
    WithGfx(MF_Z_BUFFER | MF_HW_SW, 1, [&](AppGfx* gfx) {
        AppFrameWindow* w = &gfx->windows[0];
        AppFpsCounter& c = w->fps;
        ASSERT_NE(c.surface.surface, nullptr);
        EXPECT_EQ(c.state, 0u);  // off after its set-up
        EXPECT_EQ(c.frames_per_update, APP_FPS_FRAMES_PER_UPDATE);
        EXPECT_GT(c.surface_size.cx, 0);
        Stopwatch sw;
        CLK_Init(CLK_MODE_SET, &sw);
        // The clock stands still, so dividing by the elapsed time is impossible; the counter has
        // to keep its frames until some time has passed.
        for (int i = 0; i < 30; i++) APP_FpsUpdate(w, &sw);
        EXPECT_EQ(c.fps, 0.0f);  // no time has passed: counted on
        EXPECT_EQ(c.frames_since_start, 30u);
        g_now += 1500;
        APP_FpsUpdate(w, &sw);
        // The 30 frames counted before and this one, over 1500 ms: 31 / 1.5, about 20.67 frames a
        // second. The count and the start time then begin anew.
        EXPECT_FLOAT_EQ(c.fps, 31 / 1.5f);
        EXPECT_EQ(c.frames_since_start, 0u);
        EXPECT_EQ(c.start_time, g_now);

        // On, with a number too wide for the surface: the text is kept to it.
        c.state = 1;
        c.fps = 1e8f;
        c.mspf = 1e6;
        APP_FpsRender(w);
        EXPECT_EQ(c.text.cx, c.surface_size.cx);
        c.fps = 60;
        c.mspf = 16.6;
        APP_FpsRender(w);
        EXPECT_LT(c.text.cx, c.surface_size.cx);
        // Drawn centred at the top of the back buffer, black keyed away.
        IK3d_DeviceBegin(gfx->device);
        IK3d_ViewBegin(w->view);
        IK3d_ViewClear();
        APP_FpsDraw(w);
        IK3d_ViewEnd();
        IK3d_DeviceEnd();
        // Half the free width, rounded up: a text 101 wide leaves 539, so it starts at 270.
        const int x0 = (640 - c.text.cx + 1) / 2;
        int yellow = 0;
        for (int y = 0; y < c.text.cy; y++)
            for (int x = x0; x < x0 + c.text.cx; x++) yellow += BackPixel(gfx, x, y) == 0x7FE0;
        // A loose lower bound, since the number of lit pixels depends on the font.
        EXPECT_GT(yellow, 20);
        EXPECT_NE(BackPixel(gfx, 100, 100), 0x7FE0);
        // The pixel just left of the text still has the background colour, so nothing was drawn
        // outside the text's own rectangle.
        EXPECT_EQ(BackPixel(gfx, x0 - 1, 2), BackPixel(gfx, 100, 100));
    });
}

TEST_F(AppFrameTest, DestroyingTheWindowsGoesOnPastAFailure) {
    WithGfx(MF_Z_BUFFER | MF_HW_SW, 3, [&](AppGfx* gfx) {
        K3dView* views[3];
        // The handles and views are copied first, because the destruction clears them from the
        // records and they are checked afterwards.
        HWND extra[2] = {gfx->windows[1].window, gfx->windows[2].window};
        for (int i = 0; i < 3; i++) views[i] = gfx->windows[i].view;
        // Static because a lambda that captures nothing, as a plain function pointer needs, can
        // reach no ordinary local. It is zeroed separately so that a repeated run starts from 0.
        static int destroyed;
        destroyed = 0;
        for (int i = 0; i < 3; i++) gfx->windows[i].destroy = [](AppFrameWindow*) { destroyed++; };
        current_view = views[0];  // while a view is current none can be deleted
        // The result is 0 because the views could not be deleted, yet all three windows must have
        // had their destroy callback called and their records cleared.
        EXPECT_EQ(APP_FrameWindowsDestroy(gfx), 0);
        current_view = nullptr;
        EXPECT_EQ(destroyed, 3);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(gfx->windows[i].view, nullptr);
            EXPECT_EQ(gfx->windows[i].made, 0u);
            EXPECT_EQ(gfx->windows[i].fps.surface.in_use, 0u);
        }
        EXPECT_FALSE(IsWindow(extra[0]));
        EXPECT_FALSE(IsWindow(extra[1]));
        // Window 0 is the host's own window, which the display only borrows, so it must survive.
        EXPECT_TRUE(IsWindow(HOST_GetWindow()));
        // The failed deletes left the views alive with no record pointing to them. They are
        // deleted here through the saved pointers, where 0 means success, before WithGfx destroys
        // the display.
        for (K3dView* v : views) EXPECT_EQ(IK3d_ViewDelete(v), 0);
    });
}

}  // namespace
