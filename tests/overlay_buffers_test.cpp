// Overlay buffers in a running match are measured in the fonts the match
// draws with: the pitching help's box holds its widest line (the shell's font
// of the same style is narrower). The game starts once a process: one test.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "match/help.h"
#include "match/layout.h"
#include "match/match_driver.h"
#include "onfield/actors.h"
#include "tests/support/game_run.h"
#include "tests/support/test_env.h"
#include "tools/matchrun/matchrun_lib.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

struct Measured {
    int16_t w = 0, h = 0;
    uint32_t buffer = 0;
    int16_t again_w = 0, again_h = 0;
    uint32_t again_area = 0;
};
Measured measured;

TEST(OverlayBuffers, TheHelpBoxIsMeasuredInTheMatchFont) {
    {
        const int result = gamerun::WithGame(testenv::BinaryDir() + "/game", [] {
            matchrun::MatchSettings settings;
            settings.mode = GM_PITCHING_PRACTICE;
            matchrun::PrepareMatch(settings);
            game_options.tutor = 1;
            scriptpad::Driver driver(scriptpad::Script{});
            driver.on_poll = [](uint32_t) -> uint32_t {
                if (!matchrun::ClockAtPoll() || measured.w) return scriptpad::BIT_LEAVE;
                measured.w = help_box_w, measured.h = help_box_h;
                measured.buffer = pitching_help_actor ? pitching_help_actor->render->buffer_size : 0;
                measured.again_area = measure_help_pages();
                measured.again_w = help_box_w, measured.again_h = help_box_h;
                return 0;
            };
            driver.Attach();
            start_3d_game(GM_PITCHING_PRACTICE, NEW_GAME);
            driver.Detach();
        });
        ASSERT_EQ(result, 0);
        ASSERT_GT(measured.w, 0);
        EXPECT_EQ(measured.again_w, measured.w);
        EXPECT_EQ(measured.again_h, measured.h);
        EXPECT_GE(measured.buffer, measured.again_area);
    }
}

}  // namespace
