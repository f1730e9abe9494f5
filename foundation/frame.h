// The frame clock and the match frame's redraw state.
#pragma once
#include <cstdint>

// timeGetTime at the current frame's start (the step timer shares it at start-up).
extern uint32_t frame_start_ms;
// Re-render the 3D background at the next end of frame.
extern uint8_t redraw_all;
// Whether the previous end of frame re-rendered the background.
extern uint8_t prev_frame_redrew;

// Flipped by the '*' key; while set, the frame wait, the page flip and the
// background copies switch the engine's stopwatches on (and they stay on).
extern uint32_t timing_switch;
void toggle_timing_switch();
void timing_hook();

// Records and returns the frame's start.
uint32_t frame_start();
// Waits until n sixtieths of a second after the frame's start; returns the
// milliseconds since it, or 34 when the clock wrapped.
uint32_t wait_frame(int16_t n);

// The 3D background is drawn again at the next frame.
void request_redraw();
// The same, after the view matrix is rebuilt from the drawn camera.
void request_redraw_new_view();
