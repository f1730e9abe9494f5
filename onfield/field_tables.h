// Constant tables of on-field play that the build generates from data/field:
// the curve of each pitch type, and the frame size of each sprite set that
// stands for a role's full world size. The table generator writes them in the
// shape declared here.
#pragma once
#include <cstdint>

// By pitch type 1..9 (index type - 1) and by the ball's distance from the mound
// in inches: the lateral and the vertical offset of the ball's shown position.
constexpr int PITCH_CURVE_TYPES = 9;
constexpr int PITCH_CURVE_POINTS = 774;
extern const int16_t pitch_shadow_tables[PITCH_CURVE_TYPES][PITCH_CURVE_POINTS][2];

// By sprite set: the frame size in ScreenMode 1 pixels that a role's full world
// size fills; 0 x 0 for sets never drawn in the world.
struct SpriteRefSize {
    int16_t w, h;
};
constexpr int REFERENCE_SETS = 72;
extern const SpriteRefSize reference_size_640[REFERENCE_SETS];
