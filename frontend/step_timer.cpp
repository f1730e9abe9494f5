#include "frontend/step_timer.h"

#include <cstdio>

#include "foundation/frame.h"
#include "sysapi/win_kernel.h"

namespace {
char g_step_report[96];
}  // namespace

// The start stamp shares the frame clock's word, as the frame loops start only later.
void start_step_timer() { frame_start_ms = GetTickCount(); }

void report_step_time(const char* label) {
    const uint32_t now = GetTickCount();
    std::snprintf(g_step_report, sizeof g_step_report, "MS taken %d  @ %s", static_cast<int>(now - frame_start_ms),
                  label ? label : "");
    frame_start_ms = now;
}

const char* last_step_report() { return g_step_report; }
