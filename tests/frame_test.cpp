// The frame clock on a clock the test moves, and the step timer's text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "foundation/frame.h"
#include "frontend/step_timer.h"
#include "sysapi/sysapi_kernel_test.h"

namespace {

// Each reading advances the clock by one millisecond, so a busy wait ends.
std::atomic<uint32_t> g_now;
uint32_t Ticking() { return g_now.fetch_add(1); }
uint32_t Still() { return g_now.load(); }

class FrameClock : public ::testing::Test {
protected:
    void TearDown() override { sysapi::SetTimeSource(nullptr); }
};

TEST_F(FrameClock, WaitFrameWaitsForTheDeadlineOrReportsTheWrap) {
    struct Case {
        uint32_t start;
        uint32_t now_at_wait;
        int16_t n;
        uint32_t result;
        uint32_t clock_after_at_least;  // the wait lasted until the deadline
    };
    const Case cases[] = {
        {1000, 1040, 2, 40, 1040},        // 40 ms after the start: at once
        {1000, 1005, 2, 33, 1033},        // waits for 33 ms
        {1000, 1005, 4, 66, 1066},        // n = 4: 66 ms
        {0xFFFFFFF0u, 0x10, 2, 34, 0},    // the clock wrapped since the start
        {0xFFFFFFF0u, 0xFFFFFFF5u, 2, 34, 0},  // the deadline wraps
    };
    sysapi::SetTimeSource(Ticking);
    for (const Case& c : cases) {
        g_now = c.start;
        EXPECT_EQ(frame_start(), c.start);
        g_now = c.now_at_wait;
        EXPECT_EQ(wait_frame(c.n), c.result) << c.start << " " << c.now_at_wait;
        EXPECT_GE(g_now.load(), c.clock_after_at_least);
        EXPECT_EQ(frame_start_ms, c.start);
    }
}

TEST_F(FrameClock, TheTimingSwitchFlips) {
    timing_switch = 0;
    toggle_timing_switch();
    EXPECT_EQ(timing_switch, 1u);
    toggle_timing_switch();
    EXPECT_EQ(timing_switch, 0u);
}

TEST_F(FrameClock, StepReportsNameTheirMilliseconds) {
    sysapi::SetTimeSource(Still);
    g_now = 5000;
    start_step_timer();
    g_now = 5123;
    report_step_time("IO_SetUp");
    EXPECT_STREQ(last_step_report(), "MS taken 123  @ IO_SetUp");
    g_now = 5130;
    report_step_time("DL_SetUp");
    EXPECT_STREQ(last_step_report(), "MS taken 7  @ DL_SetUp") << "each report restarts the timer";
}

}  // namespace
