// Authored coordinates in each ScreenMode, and the stop on an unset mode.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "match/layout.h"

TEST(Layout, ScalingByScreenMode) {
    struct Case {
        uint8_t mode;
        int16_t in;
        int16_t x, y, w, h;
    };
    const Case cases[] = {
        {1, 275, 275, 275, 275, 275},
        {2, 275, 137, 137, 137, 137},
        {3, 275, 137, 165, 137, 165},
        {2, -3, -2, -2, -2, -2},  // arithmetic shift rounds down
        {3, -3, -2, -1, -2, -1},  // times 6/10 rounds toward zero
        {1, 640, 640, 640, 640, 640},
        {2, 640, 320, 320, 320, 320},
        {7, 99, 99, 99, 99, 99},  // any other mode keeps the value
    };
    for (const Case& c : cases) {
        game_options.ScreenMode = c.mode;
        EXPECT_EQ(scale_x(c.in), c.x) << int(c.mode) << " " << c.in;
        EXPECT_EQ(scale_y(c.in), c.y) << int(c.mode) << " " << c.in;
        EXPECT_EQ(scale_w(c.in), c.w) << int(c.mode) << " " << c.in;
        EXPECT_EQ(scale_h(c.in), c.h) << int(c.mode) << " " << c.in;
    }
    game_options.ScreenMode = 1;
    EXPECT_EQ(scale_y(275) / 2, 137);
    for (uint8_t mode : {1, 2, 3}) {
        game_options.ScreenMode = mode;
        EXPECT_EQ(scale_x(640) / 2, mode == 1 ? 320 : 160);
    }
}

TEST(LayoutDeathTest, UnsetScreenModeEndsQuietlyWithCode0) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int16_t (*op)(int16_t) : {scale_x, scale_y, scale_w, scale_h}) {
        EXPECT_EXIT(
            {
                game_options.ScreenMode = 0;
                op(10);
            },
            ::testing::ExitedWithCode(0), "^$");
    }
}
