/*
 * Paces frames by spinning on the millisecond clock from a recorded start, so time spent drawing
 * counts towards the wait.
 */
#include "foundation/frame.h"

#include "engine/platform/clock.h"
#include "sysapi/win_kernel.h"

uint32_t frame_start_ms;
uint8_t redraw_all;
uint8_t prev_frame_redrew;
uint32_t timing_switch;

void toggle_timing_switch() { timing_switch ^= 1; }

void timing_hook() {
    if (timing_switch) CLK_Enable(1);
}

uint32_t frame_start() {
    frame_start_ms = timeGetTime();
    return frame_start_ms;
}

uint32_t wait_frame(int16_t n) {
    timing_hook();
    const uint32_t deadline = frame_start_ms + static_cast<uint32_t>((int32_t{n} * 1000) / 60);
    for (;;) {
        const uint32_t now = timeGetTime();
        // A start above the deadline means the sum wrapped, and no comparison with it would hold.
        if (now < frame_start_ms || frame_start_ms > deadline) return 34;
        if (now >= deadline) return now - frame_start_ms;
    }
}
