// Stopwatches and their calibration, on a scripted millisecond clock and processor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/platform/clock.h"
#include "sysapi/sysapi_kernel_test.h"
#include "sysapi/win_kernel.h"

namespace {

// The millisecond clock steps by 1 on every read; the counter runs 3,000,000 ticks a millisecond.
uint32_t g_ms = 1000;
uint32_t SteppingClock() { return ++g_ms; }
uint64_t FakeTsc() { return static_cast<uint64_t>(g_ms) * 3000000; }

uint32_t g_family = 6;
bool FakeCpuid(uint32_t leaf, uint32_t regs[4]) {
    std::memset(regs, 0, 4 * sizeof(uint32_t));
    if (leaf == 0) {
        regs[0] = 1;
        std::memcpy(&regs[1], "Genu", 4);  // ebx, edx, ecx
        std::memcpy(&regs[3], "ineI", 4);
        std::memcpy(&regs[2], "ntel", 4);
        return true;
    }
    if (leaf == 1) {
        regs[0] = g_family << 8;
        regs[3] = 1u << 23;  // MMX
        return true;
    }
    return false;
}

int g_begin_calls = 0;
MMRESULT FailFirstBegin(UINT period) {
    if (g_begin_calls++ == 0) return TIMERR_NOCANDO;
    return timeBeginPeriod(period);
}

class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        g_ms = 1000;
        g_family = 6;
        g_begin_calls = 0;
        sysapi::SetTimeSource(SteppingClock);
        Use(nullptr);
    }
    void TearDown() override {
        CLK_SetTestHooks(nullptr);
        sysapi::SetTimeSource(nullptr);
    }
    void Use(MMRESULT (*begin)(UINT)) {
        const ClkTestHooks hooks = {FakeCpuid, FakeTsc, begin};
        CLK_SetTestHooks(&hooks);
    }
    // Elapsed ticks of a stopwatch around `ms` reads of the clock.
    double Span(uint32_t ms) {
        Stopwatch sw;
        CLK_Init(CLK_MODE_SET, &sw);
        CLK_Start(&sw);
        g_ms += ms;
        CLK_Stop(&sw);
        return CLK_Elapsed(&sw);
    }
};

TEST_F(Clock, CalibratesTheCounterAgainstTheMillisecondTimer) {
    CLK_Enable(1);
    EXPECT_EQ(CLK_IsEnabled(), 1);
    EXPECT_DOUBLE_EQ(CLK_GetRate(), 3e9);
    EXPECT_DOUBLE_EQ(Span(10), 3e7);
    CpuInfo info;
    CLK_GetCpuInfo(&info);
    EXPECT_STREQ(info.vendor, "GenuineIntel");
    EXPECT_TRUE(info.has_tsc);
    EXPECT_TRUE(info.has_mmx);
    EXPECT_DOUBLE_EQ(info.rate, 3e9);
}

TEST_F(Clock, FallsBackToMilliseconds) {
    struct Row {
        const char* what;
        uint32_t family;
        MMRESULT (*begin)(UINT);
    } rows[] = {
        {"family 4: no counter", 4, nullptr},
        {"the counter cannot be measured", 6, FailFirstBegin},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        g_family = r.family;
        g_begin_calls = 0;
        Use(r.begin);
        CLK_Enable(1);
        EXPECT_DOUBLE_EQ(CLK_GetRate(), 1000.0);
        // The stopwatches read the millisecond timer, not the counter.
        EXPECT_DOUBLE_EQ(Span(10), 11.0);
    }
}

TEST_F(Clock, StopwatchModesAndTheSwitch) {
    CLK_Enable(1);
    Stopwatch set, add, other;
    CLK_Init(CLK_MODE_SET, &set);
    CLK_Init(CLK_MODE_ADD, &add);
    CLK_Init(7, &other);
    EXPECT_EQ(CLK_GetCountMin1(&set), 1);
    for (uint32_t span : {5u, 7u, 11u}) {
        CLK_CountStart(1, &set);
        CLK_CountStart(2, &add);
        CLK_Start(&other);
        g_ms += span;
        CLK_Stop(&set);
        CLK_Stop(&add);
        CLK_Stop(&other);
    }
    EXPECT_DOUBLE_EQ(CLK_Elapsed(&set), 11 * 3e6);  // the last span
    EXPECT_DOUBLE_EQ(CLK_Elapsed(&add), 23 * 3e6);  // the sum
    EXPECT_DOUBLE_EQ(CLK_Elapsed(&other), 0.0);
    EXPECT_EQ(CLK_GetCount(&add), 6);
    EXPECT_EQ(CLK_GetCountMin1(&set), 3);

    CLK_Enable(0);
    EXPECT_DOUBLE_EQ(CLK_Elapsed(&add), 1.0);
    CLK_CountStart(4, &add);  // counts while off
    EXPECT_EQ(CLK_GetCount(&add), 10);
    CLK_Reset(&add);  // does nothing while off
    EXPECT_EQ(CLK_GetCount(&add), 10);
    CLK_Enable(1);  // no second calibration
    EXPECT_DOUBLE_EQ(CLK_GetRate(), 3e9);
    EXPECT_DOUBLE_EQ(CLK_Elapsed(&add), 23 * 3e6);
}

// Each measurement reads the counter twice: a span of `g_spans[k]` ticks for the k-th.
std::vector<uint64_t> g_spans;
size_t g_tsc_reads = 0;
uint64_t SpanTsc() {
    const size_t i = g_tsc_reads++;
    const size_t k = i / 2 < g_spans.size() ? i / 2 : g_spans.size() - 1;
    return 1000000000ull * (i / 2) + (i % 2 ? g_spans[k] : 0);
}

TEST_F(Clock, CalibrationKeepsTheSmallestPlausibleMeasurement) {
    // Below 33000 the first measurement is repeated; later ones of 33000 or less earn one more.
    g_spans = {1000, 900000, 800000, 33000, 850000, 900000, 600000, 100000};
    g_tsc_reads = 0;
    const ClkTestHooks hooks = {FakeCpuid, SpanTsc, nullptr};
    CLK_SetTestHooks(&hooks);
    CLK_Enable(1);
    EXPECT_DOUBLE_EQ(CLK_GetRate(), 600000.0 * 4);
    EXPECT_EQ(g_tsc_reads, 14u);  // seven measurements
}

// Jumps of more than 1 ms do not count as a step.
std::vector<uint32_t> g_script;
size_t g_at = 0;
uint32_t ScriptedClock() { return g_at < g_script.size() ? g_script[g_at++] : g_script.back() + 1; }

TEST_F(Clock, SyncWaitsForAStepOfOneMillisecond) {
    g_family = 4;
    Use(nullptr);
    CLK_Enable(1);
    g_script = {50, 50, 53, 53, 53, 54, 60};
    g_at = 0;
    sysapi::SetTimeSource(ScriptedClock);
    CLK_Sync();
    EXPECT_EQ(g_at, 6u);  // stopped on the step from 53 to 54
}

TEST(ClockReal, CalibrationOnThisMachineGivesAPlausibleRate) {
    CLK_SetTestHooks(nullptr);
    CLK_Enable(1);
    EXPECT_GT(CLK_GetRate(), 1e6);
    Stopwatch sw;
    CLK_Init(CLK_MODE_SET, &sw);
    CLK_Start(&sw);
    Sleep(2);
    CLK_Stop(&sw);
    EXPECT_GT(CLK_Elapsed(&sw) / CLK_GetRate(), 0.001);
    CLK_Enable(0);
}

}  // namespace
