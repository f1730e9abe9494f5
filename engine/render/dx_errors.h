// DirectX failure reports to the debugger output, the result-text table and
// the render-suspend counter.
#pragma once
#include <cstdint>

extern int32_t dx_last_result;         // result of the last tested DirectX call
extern int32_t render_suspend_count;   // rendering is allowed while 0
extern uint32_t dx_stats_enabled;      // print the cycle table at every frame end

constexpr int DX_REPORT_BUFFER = 512;

void DX_DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DX_ReportFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));  // appends "\n"
void DX_ReportError(const char* message);  // message, then the text of dx_last_result
const char* DX_ErrorText(int32_t result);

// Stores a call's result in dx_last_result; true when it failed.
inline bool DX_Failed(int32_t result) {
    dx_last_result = result;
    return result < 0;
}

void DX_RenderingSuspend();
void DX_RenderingResume();
int DX_RenderingAllowed();

// The error table itself, ascending by unsigned code (for tests).
struct DxErrorEntry {
    uint32_t code;
    const char* text;
};
const DxErrorEntry* DX_ErrorTable(int* count);
