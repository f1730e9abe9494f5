// Screen transitions: the label zoom (labels shrink away and grow back) and
// the darkening of the shell's back buffer by shifting each channel right.
#pragma once
#include <cstdint>

struct TransitionState {
    uint16_t fade_on;
    uint16_t fade_mode;  // 5: one more bit darker a frame, then black
    uint16_t fade_step;
    uint16_t zoom_on;
    uint16_t zoom_mode;  // ZOOM_*
    uint16_t zoom_step;
};

constexpr uint8_t ZOOM_IN = 1;
constexpr uint8_t ZOOM_OUT = 2;
constexpr uint8_t ZOOM_HIDDEN = 8;
constexpr uint8_t ZOOM_NORMAL = 9;
constexpr uint16_t FADE_DARKEN = 5;

extern TransitionState transition;
// The label drawing reads these two.
inline constinit uint16_t& zoom_mode = transition.zoom_mode;
inline constinit uint16_t& zoom_step = transition.zoom_step;

void set_transition(int32_t fade_on, int32_t fade_mode, int32_t zoom_on, int32_t zoom, int32_t a, int32_t b);
void clear_transition();
void transition_step();
// Runs frames until both the fade and the zoom are over; then zoom_mode 9.
int32_t run_transition(int32_t fade_on, int32_t fade_mode, int32_t zoom_on, int32_t zoom, int32_t a, int32_t b);

// Every channel of the 640 x 400 16-bit pixels divided by 2^level (1..4).
void darken_shell_surface(int level, uint16_t* pixels, int32_t width, int32_t height, int32_t pitch);
void darken_by_one_bit(uint16_t* pixels, int32_t width, int32_t height, int32_t pitch);
void fade_in_shell();
void fade_out_shell();
