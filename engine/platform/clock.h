// Stopwatches on the processor's time-stamp counter, or on the millisecond
// timer when the processor has none.
#pragma once
#include <cstdint>

#include "sysapi/win_kernel.h"

constexpr uint32_t CLK_MODE_SET = 0;  // each stop sets the elapsed time
constexpr uint32_t CLK_MODE_ADD = 1;  // each stop adds to it; other modes: stops change nothing

struct Stopwatch {
    uint32_t mode;
    int32_t count;
    uint64_t start;
    uint64_t stop;
    uint64_t elapsed;
};

struct CpuInfo {
    bool has_cpuid;
    bool has_tsc;
    bool has_mmx;
    uint32_t max_leaf;
    uint32_t signature;  // leaf 1, eax
    uint32_t features;   // leaf 1, edx
    char vendor[16];     // 12 characters, then zeros
    double rate;
};

void CLK_Enable(int on);
int CLK_IsEnabled();
double CLK_GetRate();
void CLK_GetCpuInfo(CpuInfo* info);

void CLK_Init(uint32_t mode, Stopwatch* sw);
void CLK_Reset(Stopwatch* sw);
void CLK_Start(Stopwatch* sw);
void CLK_CountStart(int32_t n, Stopwatch* sw);
void CLK_Stop(Stopwatch* sw);
double CLK_Elapsed(const Stopwatch* sw);
int32_t CLK_GetCount(const Stopwatch* sw);
int32_t CLK_GetCountMin1(const Stopwatch* sw);

// With the millisecond timer as the clock: waits for a step of exactly 1 ms.
void CLK_Sync();

uint64_t CLK_ReadTime();
void CLK_Calibrate();
double CLK_MeasureRate(int tries, uint32_t span_ms);
double CLK_MeasureTicks(uint32_t period, uint32_t span_ms);

// Test hooks: replace the processor queries and timeBeginPeriod. Installing
// (or clearing with null) also forgets the identification and the rate, so the
// next CLK_Enable identifies and calibrates again.
struct ClkTestHooks {
    bool (*cpuid)(uint32_t leaf, uint32_t regs[4]);
    uint64_t (*rdtsc)();
    MMRESULT (*begin_period)(UINT period);
};
void CLK_SetTestHooks(const ClkTestHooks* hooks);
