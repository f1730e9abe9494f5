/*
 * Times code with stopwatches that read either the processor's counter or timeGetTime, a choice
 * CLK_Calibrate makes and keeps in g_clk with the rate. The first CLK_Enable identifies the
 * processor and calibrates, running the same stopwatches to measure the counter. While disabled,
 * resets, starts and stops leave a stopwatch's times untouched.
 */
#include "engine/platform/clock.h"

#include <cstring>

#include "sysapi/cpu.h"

namespace {

struct ClkState {
    int enabled;
    bool identified;
    bool use_tsc;
    double rate;
    CpuInfo cpu;
};
ClkState g_clk;

ClkTestHooks g_hooks = {sysapi::Cpuid, sysapi::Rdtsc, timeBeginPeriod};

// Clears the whole record first, rate included, so callers fill in the rate afterwards. Leaf 0
// returns the vendor text in ebx, edx, ecx order, hence the copies from 1, 3, 2.
void IdentifyCpu(CpuInfo* c) {
    std::memset(c, 0, sizeof *c);
    uint32_t r[4];
    if (!g_hooks.cpuid(0, r)) return;
    c->has_cpuid = true;
    c->max_leaf = r[0];
    std::memcpy(c->vendor + 0, &r[1], 4);
    std::memcpy(c->vendor + 4, &r[3], 4);
    std::memcpy(c->vendor + 8, &r[2], 4);
    if (c->max_leaf != 0 && g_hooks.cpuid(1, r)) {
        c->signature = r[0];
        c->features = r[3];
    }
    // The counter is judged by the processor family, bits 8 to 11 of the signature: 0x543 gives 5
    // and passes, 0x480 gives 4 and does not.
    c->has_tsc = static_cast<int32_t>(c->max_leaf) > 0 && ((c->signature >> 8) & 0xF) >= 5;
    c->has_mmx = c->has_tsc && (c->features & (1u << 23));
}

uint32_t MinPeriod() {
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return 1;
    return caps.wPeriodMin > 1 ? caps.wPeriodMin : 1;
}

// Waits for the millisecond timer to step by exactly 1 and returns the time before the step.
DWORD WaitStep() {
    for (;;) {
        const DWORD t = timeGetTime();
        DWORD u;
        while ((u = timeGetTime()) == t) {
        }
        if (u - t == 1) return t;
    }
}

double MillisecondRate() {
    if (g_hooks.begin_period(1) == TIMERR_NOERROR) {
        timeEndPeriod(1);
        return 1000.0;
    }
    const uint32_t p = MinPeriod();
    if (p > 1 && g_hooks.begin_period(p) == TIMERR_NOERROR) {
        timeEndPeriod(p);
        return 1000.0 / p;
    }
    return 0.0;
}

}  // namespace

uint64_t CLK_ReadTime() { return g_clk.use_tsc ? g_hooks.rdtsc() : timeGetTime(); }

void CLK_GetCpuInfo(CpuInfo* info) {
    IdentifyCpu(info);
    info->rate = g_clk.rate;
}

double CLK_MeasureTicks(uint32_t period, uint32_t span_ms) {
    g_clk.enabled = 1;
    Stopwatch sw;
    CLK_Init(CLK_MODE_SET, &sw);
    const DWORD n = span_ms / period;
    const DWORD t = WaitStep();
    CLK_Start(&sw);
    // t is the time before the step, so the stopwatch starts at t + 1: with t = 1000 and n = 250
    // the wait ends at 1251. The signed difference survives timeGetTime wrapping to zero.
    const DWORD until = t + 1 + n;
    while (static_cast<int32_t>(timeGetTime() - until) < 0) {
    }
    CLK_Stop(&sw);
    return CLK_Elapsed(&sw);
}

// Keeps the smallest plausible count. A count under 33000 is measured again without using up a
// try. Returns 0.0 if the timer period is refused.
double CLK_MeasureRate(int tries, uint32_t span_ms) {
    const uint32_t p = MinPeriod();
    if (g_hooks.begin_period(p) != TIMERR_NOERROR) return 0.0;
    double best;
    do {
        best = CLK_MeasureTicks(p, span_ms);
    } while (best < 33000.0);
    for (int left = tries - 1; left > 0; --left) {
        const double m = CLK_MeasureTicks(p, span_ms);
        if (m <= 33000.0)
            ++left;  // implausible: measure once more
        else if (m < best)
            best = m;
    }
    timeEndPeriod(p);
    return best;
}

// Stopwatches do nothing while disabled and CLK_ReadTime follows use_tsc, so both are set before
// measuring. Four times the best 250 ms count is the rate per second: 25,000,000 becomes
// 100,000,000.
void CLK_Calibrate() {
    const int saved = g_clk.enabled;
    g_clk.enabled = 1;
    g_clk.use_tsc = false;
    g_clk.rate = 0.0;
    if (g_clk.cpu.has_tsc) {
        g_clk.use_tsc = true;
        const double r = CLK_MeasureRate(5, 250) * 4.0;
        if (r > 0.0) {
            g_clk.rate = r;
            g_clk.enabled = saved;
            return;
        }
        // The counter could not be measured: the stopwatches read milliseconds.
        g_clk.use_tsc = false;
    }
    g_clk.rate = MillisecondRate();
    g_clk.enabled = saved;
}

// Turning the stopwatches off and on again keeps the first calibration.
void CLK_Enable(int on) {
    g_clk.enabled = on;
    if (on && !g_clk.identified) {
        g_clk.identified = true;
        IdentifyCpu(&g_clk.cpu);
        CLK_Calibrate();
        g_clk.cpu.rate = g_clk.rate;
    }
}

int CLK_IsEnabled() { return g_clk.enabled; }
double CLK_GetRate() { return g_clk.rate; }

void CLK_Sync() {
    if (!g_clk.use_tsc) WaitStep();
}

void CLK_Init(uint32_t mode, Stopwatch* sw) {
    sw->mode = mode;
    CLK_Reset(sw);
}

// Does nothing while disabled, so a stopwatch initialised then still needs a reset after
// CLK_Enable.
void CLK_Reset(Stopwatch* sw) {
    if (!g_clk.enabled) return;
    sw->count = 0;
    sw->start = sw->stop = sw->elapsed = 0;
}

void CLK_Start(Stopwatch* sw) {
    if (g_clk.enabled) sw->start = CLK_ReadTime();
}

void CLK_CountStart(int32_t n, Stopwatch* sw) {
    sw->count += n;
    CLK_Start(sw);
}

void CLK_Stop(Stopwatch* sw) {
    if (!g_clk.enabled) return;
    sw->stop = CLK_ReadTime();
    if (sw->mode == CLK_MODE_SET)
        sw->elapsed = sw->stop - sw->start;
    else if (sw->mode == CLK_MODE_ADD)
        sw->elapsed += sw->stop - sw->start;
}

double CLK_Elapsed(const Stopwatch* sw) { return g_clk.enabled ? static_cast<double>(sw->elapsed) : 1.0; }
int32_t CLK_GetCount(const Stopwatch* sw) { return sw->count; }
int32_t CLK_GetCountMin1(const Stopwatch* sw) { return sw->count > 0 ? sw->count : 1; }

// A hook left null falls back to the real function. Clearing the state also leaves the stopwatches
// disabled until CLK_Enable.
void CLK_SetTestHooks(const ClkTestHooks* hooks) {
    const ClkTestHooks real = {sysapi::Cpuid, sysapi::Rdtsc, timeBeginPeriod};
    g_hooks = real;
    if (hooks && hooks->cpuid) g_hooks.cpuid = hooks->cpuid;
    if (hooks && hooks->rdtsc) g_hooks.rdtsc = hooks->rdtsc;
    if (hooks && hooks->begin_period) g_hooks.begin_period = hooks->begin_period;
    g_clk = ClkState{};
}
