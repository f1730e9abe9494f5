// Integer geometry in whole degrees and arithmetic on 8.8 fixed-point pairs.
// Everything here is pure and reproduced bit for bit: replays and network play
// run a match again from its inputs.
#pragma once
#include <cstdint>

// cos d in Q15, truncated toward zero and limited to +-32767; entry 300 is 16383.
extern const int16_t cos_table[360];
// floor(256 tan d) for 0..89; entry 90 is 32767.
extern const int16_t tan_table[91];

struct FixSqrt {
    uint16_t integer;
    uint16_t fraction;
};
// The 8.8 square roots of 0..100.
extern const FixSqrt sqrt_table[101];

// An 8.8 value as its two words: integer part (the floor) and fraction 0..255.
struct Fixed88 {
    int16_t integer;
    uint16_t fraction;
};

// Angles are whole degrees 0..359 (others are brought into that range); fine
// angles are 1/256 degree, 0..92159.
int16_t fixed_cos_mul(int16_t degrees, int16_t r);  // r cos, rounded half away from zero
int16_t fixed_sin_mul(int16_t degrees, int16_t r);  // r sin
int16_t fixed_tan_mul(int16_t degrees, int16_t r);  // (tan_table[degrees] r) >> 8, degrees 0..90
int16_t fixed_sin_q8(int16_t degrees);
void fixed_cos_sin_q8(int32_t degrees, int32_t* cos_q8, int32_t* sin_q8);
int16_t fixed_atan2(int16_t y, int16_t x);          // 0..359; (0, 0) gives 90
int32_t fixed_atan2_fine(int16_t y, int16_t x);     // 0..92159
int16_t fixed_acos(int16_t a, int16_t b);           // largest degree 0..90 with cos >= |a|/|b|; 0 for b = 0
int32_t approx_distance(int16_t dx, int16_t dy);    // the longer side plus a quarter of the shorter
uint32_t isqrt(uint32_t n);                         // floor(sqrt n)

// 8.8 arithmetic on (integer, fraction) pairs; results through two out-pointers.
void fix_add(int16_t ai, uint16_t af, int16_t bi, uint16_t bf, int16_t* oi, uint16_t* of);
void fix_sub(int16_t ai, uint16_t af, int16_t bi, uint16_t bf, int16_t* oi, uint16_t* of);
void fix_mul(int16_t ai, uint16_t af, int16_t bi, uint16_t bf, int16_t* oi, uint16_t* of);  // truncates toward zero
void fix_div(int16_t ai, uint16_t af, int16_t bi, uint16_t bf, int16_t* oi, uint16_t* of);  // 0 for a zero divisor
void fix_sqrt(int16_t n, int16_t* oi, uint16_t* of);  // n 0..100
void fix_scale_percent(int16_t* vi, uint16_t* vf, int16_t percent);
