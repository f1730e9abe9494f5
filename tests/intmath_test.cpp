// Integer trigonometry and 8.8 arithmetic: the stated cases and the quadrant rules.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/intmath.h"

namespace {

// Each row calls the function while the array is being built, so the loop only compares stored
// results and one bad row does not hide the others. The rows cluster on edges: quadrant changes,
// zero divisors, the int16_t limits and the direction of rounding. For sin_q8, 255 and -256 fit a
// flooring shift of an int16_t entry by 7: 32767 >> 7 is 255, while -32767 >> 7 is -256.
TEST(IntMath, TheStatedCasesHold) {
    struct Case {
        const char* what;
        int32_t got;
        int32_t want;
    };
    // The fine angle has 256 steps per degree, so 45 degrees reads 11520 and 270 reads 69120. An
    // acos ratio outside 0 to 1, or one with a zero divisor, is expected to give 0 rather than an
    // error.
    const Case cases[] = {
        {"cos_mul(0, 1000)", fixed_cos_mul(0, 1000), 1000},
        {"cos_mul(60, 1000)", fixed_cos_mul(60, 1000), 500},
        {"cos_mul(300, 1000)", fixed_cos_mul(300, 1000), 500},
        {"cos_mul(180, 1)", fixed_cos_mul(180, 1), -1},
        {"cos_mul(90, 30000)", fixed_cos_mul(90, 30000), 0},
        {"cos_mul(120, -3)", fixed_cos_mul(120, -3), 2},  // -16384 x -3 rounds half away from zero
        {"cos_mul(0, -32768)", fixed_cos_mul(0, -32768), -32767},
        {"sin_mul(90, 100)", fixed_sin_mul(90, 100), 100},
        {"sin_mul(270, 100)", fixed_sin_mul(270, 100), -100},
        {"sin_mul(30, 1000)", fixed_sin_mul(30, 1000), 500},
        {"tan_mul(45, 100)", fixed_tan_mul(45, 100), 100},
        {"tan_mul(45, -1)", fixed_tan_mul(45, -1), -1},  // arithmetic shift
        {"tan_mul(90, 2)", fixed_tan_mul(90, 2), 255},
        {"sin_q8(90)", fixed_sin_q8(90), 255},
        {"sin_q8(270)", fixed_sin_q8(270), -256},
        {"sin_q8(30)", fixed_sin_q8(30), 127},
        {"atan2(1, 1)", fixed_atan2(1, 1), 45},
        {"atan2(1, -1)", fixed_atan2(1, -1), 135},
        {"atan2(-1, -1)", fixed_atan2(-1, -1), 225},
        {"atan2(-1, 1)", fixed_atan2(-1, 1), 315},
        {"atan2(0, 0)", fixed_atan2(0, 0), 90},
        {"atan2(-1, 0)", fixed_atan2(-1, 0), 270},
        {"atan2(0, 1)", fixed_atan2(0, 1), 0},
        {"atan2(0, -1)", fixed_atan2(0, -1), 180},
        {"atan2(-32768, 1)", fixed_atan2(-32768, 1), 270},
        {"atan2_fine(1, 1)", fixed_atan2_fine(1, 1), 11520},
        {"atan2_fine(0, 5)", fixed_atan2_fine(0, 5), 0},
        {"atan2_fine(0, -5)", fixed_atan2_fine(0, -5), 46080},
        {"atan2_fine(-1, 0)", fixed_atan2_fine(-1, 0), 69120},
        {"atan2_fine(-1, -1)", fixed_atan2_fine(-1, -1), 57600},
        {"atan2_fine(-1, 1)", fixed_atan2_fine(-1, 1), 80640},
        {"acos(0, 5)", fixed_acos(0, 5), 90},
        {"acos(5, 5)", fixed_acos(5, 5), 0},
        {"acos(-9, 3)", fixed_acos(-9, 3), 0},
        {"acos(1, 2)", fixed_acos(1, 2), 60},
        {"acos(7, 0)", fixed_acos(7, 0), 0},
        {"approx_distance(3, -4)", approx_distance(3, -4), 4},
        {"approx_distance(100, 100)", approx_distance(100, 100), 125},
        {"approx_distance(-32768, 0)", approx_distance(-32768, 0), 32768},
        {"isqrt(15)", static_cast<int32_t>(isqrt(15)), 3},
        {"isqrt(16)", static_cast<int32_t>(isqrt(16)), 4},
        {"isqrt(0xFFFFFFFF)", static_cast<int32_t>(isqrt(0xFFFFFFFFu)), 65535},
        {"isqrt(65536^2 - 1 fits)", static_cast<int32_t>(isqrt(4294836225u)), 65535},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Both results come from one call, with angles outside 0 to 359 brought into range first: -90 acts
// as 270 and 720 as 0.
TEST(IntMath, CosineAndSineInQ8ComeFromOneReducedAngle) {
    int32_t c, s;
    fixed_cos_sin_q8(-90, &c, &s);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s, -256);
    fixed_cos_sin_q8(720, &c, &s);
    EXPECT_EQ(c, 255);
    EXPECT_EQ(s, 0);
    fixed_cos_sin_q8(300, &c, &s);
    EXPECT_EQ(c, 127);  // entry 300 is 16383
    // The sine of 300 degrees is about -0.866, or -221.7 in 1/256 steps, and rounding down gives
    // -222. Truncation toward zero would give -221.
    EXPECT_EQ(s, -222);
}

TEST(IntMath, AnglesFollowTheTrueAngleInEveryQuadrant) {
    // Measures the shorter way round the circle, so 359.9 against 0.1 counts as 0.2 and not 359.8.
    auto off = [](double got, double want) {
        const double d = std::fabs(got - want);
        return d > 180 ? 360 - d : d;
    };
    // The range is symmetric about zero so that every pairing of signs, and with it each quadrant,
    // is visited.
    for (int y = -300; y <= 300; y += 7) {
        for (int x = -300; x <= 300; x += 11) {
            if (x == 0) continue;
            // std::atan2 answers between -180 and 180 while the fixed functions count from 0 up to
            // 360, so -45 has to become 315 before the comparison.
            double want = std::atan2(y, x) * 180 / M_PI;
            if (want < 0) want += 360;
            const auto yy = static_cast<int16_t>(y), xx = static_cast<int16_t>(x);
            EXPECT_LT(off(fixed_atan2_fine(yy, xx) / 256.0, want), 0.5) << "y " << y << " x " << x;
            // The whole-degree result is allowed a full degree of error, because a search for the
            // largest degree that passes rounds down; the interpolated one above must stay under
            // half a degree.
            EXPECT_LE(off(fixed_atan2(yy, xx), want), 1.0) << "y " << y << " x " << x;
        }
    }
}

// The search as stated: lo = 0, hi = 90, halving towards the largest degree that passes.
template <class Keep>
int32_t StatedSearch(const int16_t* table, Keep keep) {
    // The keep test must pass for a leading run of entries and fail from there on, or halving
    // finds the wrong place. Entry 0 is never tested, so 0 is also the answer when nothing passes.
    int32_t lo = 0, hi = 90;
    while (hi != lo) {
        // The midpoint rounds up so that the loop ends. With lo 44 and hi 45 it picks 45; rounding
        // down would pick 44 again and leave lo unchanged forever whenever that entry passes.
        const int32_t mid = lo + (hi - lo + 1) / 2;
        if (keep(table[mid]))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

TEST(IntMath, EveryRatioFindsTheDegreeTheStatedSearchFinds) {
    // x = 256 makes the ratio |y| itself; |b| = 32768 makes it |a|.
    for (int32_t t = 0; t <= 32767; ++t) {
        // Tangents rise with the angle, so the wanted degree is the last entry not above t. ASSERT
        // stops at the first mismatch instead of reporting up to 32768 of them.
        const int32_t a = StatedSearch(tan_table, [t](int32_t e) { return e <= t; });
        ASSERT_EQ(fixed_atan2(static_cast<int16_t>(t), 256), a) << t;
        // The fine angle adds to the degree the share of the way t has gone from entry a to entry
        // a + 1, in 256ths. At 90 degrees there is no next step to measure, so the result is fixed
        // at 90 x 256 = 23040.
        const int32_t fine = a == 90 ? 23040 : a * 256 + ((t - tan_table[a]) << 8) / (tan_table[a + 1] - tan_table[a]);
        ASSERT_EQ(fixed_atan2_fine(static_cast<int16_t>(t), 256), fine) << t;
        // Cosines fall as the angle grows, so here the test is reversed to e >= t. The divisor is
        // -32768 because int16_t cannot hold +32768.
        ASSERT_EQ(fixed_acos(static_cast<int16_t>(t), -32768), StatedSearch(cos_table, [t](int32_t e) { return e >= t; }))
            << t;
    }
}

// A value is integer + fraction / 256 with the fraction never negative, so -0.5 is {-1, 128} and
// -2.25 is {-3, 192}. The 200 x 200 row wraps: 40000 - 65536 = -25536. For -1 / 3, -256 / 3
// truncates to -85, which is stored as -1 + 171/256.
TEST(Fixed88, TheStatedCasesHold) {
    struct Case {
        const char* what;
        // The four operations share this signature, which lets one loop drive them all.
        void (*op)(int16_t, uint16_t, int16_t, uint16_t, int16_t*, uint16_t*);
        Fixed88 a, b, want;
    };
    const Case cases[] = {
        {"-0.5 x 2", fix_mul, {-1, 128}, {2, 0}, {-1, 0}},
        {"1/256 x 1/256", fix_mul, {0, 1}, {0, 1}, {0, 0}},
        {"-1/256 x 1/256 truncates toward zero", fix_mul, {-1, 255}, {0, 1}, {0, 0}},
        {"-1.5 x 1.5", fix_mul, {-2, 128}, {1, 128}, {-3, 192}},
        {"100 x 100", fix_mul, {100, 0}, {100, 0}, {10000, 0}},
        {"200 x 200 keeps the low 32 bits of the product", fix_mul, {200, 0}, {200, 0}, {-25536, 0}},
        {"1 / 3", fix_div, {1, 0}, {3, 0}, {0, 85}},
        {"-1 / 3 truncates toward zero", fix_div, {-1, 0}, {3, 0}, {-1, 171}},
        {"7.5 / -2.5", fix_div, {7, 128}, {-3, 128}, {-3, 0}},
        {"anything / 0", fix_div, {5, 0}, {0, 0}, {0, 0}},
        {"200/256 + 100/256", fix_add, {0, 200}, {0, 100}, {1, 44}},
        {"-0.5 + -0.5", fix_add, {-1, 128}, {-1, 128}, {-1, 0}},
        {"0 - 1/256", fix_sub, {0, 0}, {0, 1}, {-1, 255}},
        {"1 - -1", fix_sub, {1, 0}, {-1, 0}, {2, 0}},
    };
    for (const Case& c : cases) {
        // No row expects 99, so an operation that fails to write one of its outputs is caught.
        int16_t i = 99;
        uint16_t f = 99;
        c.op(c.a.integer, c.a.fraction, c.b.integer, c.b.fraction, &i, &f);
        EXPECT_EQ(i, c.want.integer) << c.what;
        EXPECT_EQ(f, c.want.fraction) << c.what;
    }
}

TEST(Fixed88, RootsAndPercentScaling) {
    int16_t i;
    uint16_t f;
    fix_sqrt(2, &i, &f);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(f, 106);
    fix_sqrt(100, &i, &f);
    EXPECT_EQ(i, 10);
    EXPECT_EQ(f, 0);
    struct Case {
        Fixed88 v;
        int16_t percent;
        Fixed88 want;
    };
    // 2.0 at 33 percent is 168.96 in 1/256 steps and must be cut to 168, not rounded to 169.
    const Case cases[] = {{{2, 0}, 50, {1, 0}}, {{2, 0}, 33, {0, 168}}, {{-2, 0}, 50, {-1, 0}}, {{3, 64}, 100, {3, 64}}};
    for (const Case& c : cases) {
        // Scaling happens in place, so the row is copied to keep the table constant.
        Fixed88 v = c.v;
        fix_scale_percent(&v.integer, &v.fraction, c.percent);
        EXPECT_EQ(v.integer, c.want.integer) << c.percent;
        EXPECT_EQ(v.fraction, c.want.fraction) << c.percent;
    }
}

}  // namespace
