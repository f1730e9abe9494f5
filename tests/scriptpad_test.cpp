// The scripted pad: its scripts, and the same presses from the same script.
#include <gtest/gtest.h>

#include "tools/scriptpad/scriptpad.h"

using scriptpad::Script;

TEST(ScriptPad, Scripts) {
    Script s;
    ASSERT_TRUE(scriptpad::ParseScript("3:leave,10:pitch,10:up,12:0x400,14:pause2@2,15:0x8@2", &s));
    ASSERT_EQ(s.presses.size(), 6u);
    EXPECT_EQ(s.presses[0].poll, 3u);
    EXPECT_EQ(s.presses[0].bits, scriptpad::BIT_LEAVE);
    EXPECT_EQ(s.presses[2].bits, scriptpad::BIT_UP);
    EXPECT_EQ(s.presses[3].bits, 0x400u);
    EXPECT_EQ(s.presses[3].player, 1);
    EXPECT_EQ(s.presses[4].bits, scriptpad::BIT_PAUSE_TWO);
    EXPECT_EQ(s.presses[4].player, 2);
    EXPECT_EQ(s.presses[5].bits, 0x8u);
    EXPECT_EQ(s.presses[5].player, 2);
    for (const char* bad : {"leave", ":leave", "x:leave", "3:", "3:nothing", "3:0x4z", "3:@2", "3:leave@3"}) {
        Script t;
        EXPECT_FALSE(scriptpad::ParseScript(bad, &t)) << bad;
    }
}

TEST(ScriptPad, TheSameScriptGivesTheSamePresses) {
    Script s;
    ASSERT_TRUE(scriptpad::ParseScript("2:pitch,5:leave,5:swing,4:leave@2,4:pause2@2", &s));
    s.leave_at = 9;
    auto run = [&](uint32_t extra_at) {
        scriptpad::Driver d(s);
        d.on_poll = [extra_at](uint32_t poll) { return poll == extra_at ? scriptpad::BIT_PAUSE : 0u; };
        for (int i = 0; i < 12; ++i) {
            d.NextBits();
            d.NextBitsTwo();
        }
        EXPECT_EQ(d.log_two().size(), 12u);
        for (size_t i = 0; i < d.log_two().size(); ++i)
            EXPECT_EQ(d.log_two()[i], i == 4 ? scriptpad::BIT_LEAVE | scriptpad::BIT_PAUSE_TWO : 0u)
                << "player two's poll " << i;
        return d.log();
    };
    const std::vector<uint32_t> a = run(7), b = run(7);
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(a[2], scriptpad::BIT_PITCH);
    EXPECT_EQ(a[5], scriptpad::BIT_LEAVE | scriptpad::BIT_SWING);
    EXPECT_EQ(a[7], scriptpad::BIT_PAUSE);
    EXPECT_EQ(a[9], scriptpad::BIT_LEAVE);
    EXPECT_EQ(a[0] | a[1] | a[3] | a[4] | a[6] | a[8] | a[10] | a[11], 0u);
}
