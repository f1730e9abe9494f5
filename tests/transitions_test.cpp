// Screen transitions: the darkening of 16-bit pixels on both pixel formats,
// the zoom-out's frames and redraws, the frame tasks during a zoom and not
// during a fade, and the background read again after a darkening.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/display.h"
#include "foundation/pixels.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/transitions.h"
#include "tests/support/game_display.h"

namespace {

struct Format {
    const char* name;
    uint32_t r, g, b;
};

TEST(Darkening, EachLevelHalvesEveryChannelOnBothFormats) {
    const Format formats[] = {{"5-6-5", 0xF800, 0x07E0, 0x001F}, {"5-5-5", 0x7C00, 0x03E0, 0x001F}};
    for (const Format& f : formats) {
        red_shift = channel_shift(f.r), green_shift = channel_shift(f.g), blue_shift = channel_shift(f.b);
        build_fade_masks();
        // Three rows of 6 pixels with a pitch of 8: the last two of each row lie beyond the width.
        constexpr int W = 6, H = 3, PITCH = 8;
        std::vector<uint16_t> px(PITCH * H);
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint16_t>(0x9E37u * (i + 1));
        for (int level = 1; level <= 4; ++level) {
            std::vector<uint16_t> out = px;
            darken_shell_surface(level, out.data(), W, H, PITCH);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < PITCH; ++x) {
                    const uint16_t before = px[size_t(y) * PITCH + x], after = out[size_t(y) * PITCH + x];
                    if (x >= W) {
                        EXPECT_EQ(after, before) << f.name << ": beyond the width";
                        continue;
                    }
                    for (uint32_t shift : {red_shift, green_shift, blue_shift}) {
                        const uint32_t c = (before >> shift) & 0x1F;
                        EXPECT_EQ((after >> shift) & 0x1F, c >> level) << f.name << " level " << level;
                    }
                }
        }
        std::vector<uint16_t> same = px;
        darken_shell_surface(0, same.data(), W, H, PITCH);
        darken_shell_surface(5, same.data(), W, H, PITCH);
        EXPECT_EQ(same, px);
    }
}

TEST(Darkening, ArmingADarkeningForgetsTheHeldBackground) {
    clear_bkgnd_name();
    EXPECT_EQ(bkgnd_needs_load("pix\\qkmow.pcx"), 1);
    EXPECT_EQ(bkgnd_needs_load("PIX\\QKMOW.PCX"), 0);
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    EXPECT_EQ(bkgnd_needs_load("pix\\qkmow.pcx"), 0);
    set_transition(1, FADE_DARKEN, 0, 0, 0, 0);
    EXPECT_EQ(bkgnd_needs_load("pix\\qkmow.pcx"), 1);
    clear_transition();
}

int g_task_runs;
int CountingTask() { return ++g_task_runs, 1; }

TEST(Transitions, TheZoomOutRedrawsThreeTimesAndTasksRunDuringAZoomOnly) {
    gamedisplay::WithDisplay({}, [](const std::string&) {
        menu_nodes = {};
        clear_frame_tasks();
        add_frame_task(CountingTask);
        g_task_runs = 0;
        run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
        // Three frames that redraw (the tasks once in the frame and once in the redraw), a fourth that does not.
        EXPECT_EQ(g_task_runs, 3 * 2 + 1);
        EXPECT_EQ(zoom_mode, ZOOM_NORMAL);
        EXPECT_EQ(transition.zoom_step, 4);

        g_task_runs = 0;
        gamedisplay::FillRows(gfx_back, 0, 400, 0x7FFF);
        run_transition(1, FADE_DARKEN, 0, 0, 0, 0);
        EXPECT_EQ(g_task_runs, 0);
        EXPECT_EQ(transition.fade_step, 5);
        EXPECT_EQ(gamedisplay::PixelOf(gfx_back, 10, 10), 0);  // black at the end
        clear_frame_tasks();
    });
}

TEST(Transitions, AZoomInGrowsTheLabelsOverThreeMenuFrames) {
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    menu_nodes = {};
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(transition.zoom_on, 1);
        transition_step();
        EXPECT_EQ(zoom_step, frame);
    }
    EXPECT_EQ(transition.zoom_on, 0);
    EXPECT_EQ(zoom_mode, ZOOM_IN);  // the labels draw at full width from step 3
    clear_transition();
    zoom_mode = ZOOM_NORMAL;
}

}  // namespace
