/*
 * Does the game's trigonometry and fractional arithmetic in integers. Angles are whole degrees
 * reduced to table indices, and the inverse functions search the same tables, then place the
 * result in its quadrant by the signs of the inputs. Fractional numbers travel as a pair of
 * integer part and 256ths, which is joined into one 32-bit value, worked on and split again.
 * Nothing here keeps state between calls.
 */
#include "foundation/intmath.h"

#include <cmath>

// Cosines scaled so that 1 is 32767. Entries 0 to 90 must keep falling, because the arc cosine
// searches them.
const int16_t cos_table[360] = {
    32767, 32763, 32748, 32723, 32688, 32643, 32588, 32523, 32449, 32364, 32270, 32165,
    32051, 31928, 31794, 31651, 31498, 31336, 31164, 30982, 30791, 30591, 30381, 30163,
    29935, 29697, 29451, 29196, 28932, 28659, 28377, 28087, 27788, 27481, 27165, 26841,
    26509, 26169, 25821, 25465, 25101, 24730, 24351, 23964, 23571, 23170, 22762, 22347,
    21926, 21497, 21062, 20621, 20173, 19720, 19260, 18794, 18323, 17846, 17364, 16876,
    16384, 15886, 15383, 14876, 14364, 13848, 13327, 12803, 12275, 11743, 11207, 10668,
    10125, 9580, 9032, 8480, 7927, 7371, 6812, 6252, 5690, 5126, 4560, 3993,
    3425, 2855, 2285, 1714, 1143, 571, 0, -571, -1143, -1714, -2285, -2855,
    -3425, -3993, -4560, -5126, -5690, -6252, -6812, -7371, -7927, -8480, -9032, -9580,
    -10125, -10668, -11207, -11743, -12275, -12803, -13327, -13848, -14364, -14876, -15383, -15886,
    -16384, -16876, -17364, -17846, -18323, -18794, -19260, -19720, -20173, -20621, -21062, -21497,
    -21926, -22347, -22762, -23170, -23571, -23964, -24351, -24730, -25101, -25465, -25821, -26169,
    -26509, -26841, -27165, -27481, -27788, -28087, -28377, -28659, -28932, -29196, -29451, -29697,
    -29935, -30163, -30381, -30591, -30791, -30982, -31164, -31336, -31498, -31651, -31794, -31928,
    -32051, -32165, -32270, -32364, -32449, -32523, -32588, -32643, -32688, -32723, -32748, -32763,
    -32767, -32763, -32748, -32723, -32688, -32643, -32588, -32523, -32449, -32364, -32270, -32165,
    -32051, -31928, -31794, -31651, -31498, -31336, -31164, -30982, -30791, -30591, -30381, -30163,
    -29935, -29697, -29451, -29196, -28932, -28659, -28377, -28087, -27788, -27481, -27165, -26841,
    -26509, -26169, -25821, -25465, -25101, -24730, -24351, -23964, -23571, -23170, -22762, -22347,
    -21926, -21497, -21062, -20621, -20173, -19720, -19260, -18794, -18323, -17846, -17364, -16876,
    -16384, -15886, -15383, -14876, -14364, -13848, -13327, -12803, -12275, -11743, -11207, -10668,
    -10125, -9580, -9032, -8480, -7927, -7371, -6812, -6252, -5690, -5126, -4560, -3993,
    -3425, -2855, -2285, -1714, -1143, -571, 0, 571, 1143, 1714, 2285, 2855,
    3425, 3993, 4560, 5126, 5690, 6252, 6812, 7371, 7927, 8480, 9032, 9580,
    10125, 10668, 11207, 11743, 12275, 12803, 13327, 13848, 14364, 14876, 15383, 15886,
    16383, 16876, 17364, 17846, 18323, 18794, 19260, 19720, 20173, 20621, 21062, 21497,
    21926, 22347, 22762, 23170, 23571, 23964, 24351, 24730, 25101, 25465, 25821, 26169,
    26509, 26841, 27165, 27481, 27788, 28087, 28377, 28659, 28932, 29196, 29451, 29697,
    29935, 30163, 30381, 30591, 30791, 30982, 31164, 31336, 31498, 31651, 31794, 31928,
    32051, 32165, 32270, 32364, 32449, 32523, 32588, 32643, 32688, 32723, 32748, 32763,
};

// Tangents in 256ths, so 45 degrees is 256. The entries must rise for the search, and 32767 stands
// at 90 degrees in place of infinity.
const int16_t tan_table[91] = {
    0, 4, 8, 13, 17, 22, 26, 31, 35, 40, 45, 49,
    54, 59, 63, 68, 73, 78, 83, 88, 93, 98, 103, 108,
    113, 119, 124, 130, 136, 141, 147, 153, 159, 166, 172, 179,
    185, 192, 200, 207, 214, 222, 230, 238, 247, 256, 265, 274,
    284, 294, 305, 316, 327, 339, 352, 365, 379, 394, 409, 426,
    443, 461, 481, 502, 524, 548, 574, 603, 633, 666, 703, 743,
    787, 837, 892, 955, 1026, 1108, 1204, 1317, 1451, 1616, 1821, 2084,
    2435, 2926, 3660, 4884, 7330, 14666, 32767,
};

// Roots of 0 to 100 as integer part and 256ths: the root of 2 is 1 and 106, about 1.414.
const FixSqrt sqrt_table[101] = {
    {0, 0}, {1, 0}, {1, 106}, {1, 187}, {2, 0}, {2, 60}, {2, 115}, {2, 165},
    {2, 212}, {3, 0}, {3, 41}, {3, 81}, {3, 118}, {3, 155}, {3, 189}, {3, 223},
    {4, 0}, {4, 31}, {4, 62}, {4, 91}, {4, 120}, {4, 149}, {4, 176}, {4, 203},
    {4, 230}, {5, 0}, {5, 25}, {5, 50}, {5, 74}, {5, 98}, {5, 122}, {5, 145},
    {5, 168}, {5, 190}, {5, 212}, {5, 234}, {6, 0}, {6, 21}, {6, 42}, {6, 62},
    {6, 83}, {6, 103}, {6, 123}, {6, 142}, {6, 162}, {6, 181}, {6, 200}, {6, 219},
    {6, 237}, {7, 0}, {7, 18}, {7, 36}, {7, 54}, {7, 71}, {7, 89}, {7, 106},
    {7, 123}, {7, 140}, {7, 157}, {7, 174}, {7, 190}, {7, 207}, {7, 223}, {7, 239},
    {8, 0}, {8, 15}, {8, 31}, {8, 47}, {8, 63}, {8, 78}, {8, 93}, {8, 109},
    {8, 124}, {8, 139}, {8, 154}, {8, 169}, {8, 183}, {8, 198}, {8, 212}, {8, 227},
    {8, 241}, {9, 0}, {9, 14}, {9, 28}, {9, 42}, {9, 56}, {9, 70}, {9, 83},
    {9, 97}, {9, 111}, {9, 124}, {9, 138}, {9, 151}, {9, 164}, {9, 178}, {9, 191},
    {9, 204}, {9, 217}, {9, 230}, {9, 243}, {10, 0},
};

namespace {

// Fine angles count 256 steps to a degree: 360 x 256 = 92160.
constexpr int32_t kFullCircleFine = 92160;
constexpr int32_t kHalfCircleFine = 46080;
constexpr int32_t kRightAngleFine = 23040;

int32_t Degrees(int32_t d) {
    // The remainder keeps the sign of d, so -90 stays -90 and needs the added turn to become 270.
    d %= 360;
    return d < 0 ? d + 360 : d;
}

// The sine of d read from the cosine table.
int32_t SineQ15(int32_t d) { return cos_table[(d + 270) % 360]; }

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// The 8.8 pair as one number.
int32_t Join(int16_t i, uint16_t f) { return static_cast<int32_t>(i) * 256 | f; }

// The shift rounds down, so the fraction is never negative: -128, meaning -0.5, becomes -1 and
// 128, and Join turns that back into -128. Join needs a fraction below 256, as higher bits would
// run into the integer part.
void Split(int32_t v, int16_t* oi, uint16_t* of) {
    *oi = static_cast<int16_t>(v >> 8);
    *of = static_cast<uint16_t>(v & 255);
}

// The largest whole degree 0..90 whose table entry still passes `keep`, for a
// table ordered so that the entries that pass come first (entry 0 always
// does). Seven fixed steps, without a branch on the data.
template <class Keep>
int32_t LastKept(const int16_t* table, Keep keep) {
    int32_t a = 0;
    // The steps 64 to 1 add up to 127, so every degree can be reached. For a tangent of 256 the
    // search refuses 64, takes 32, refuses 48, takes 40 and 44, refuses 46 and takes 45.
    for (int32_t step = 64; step > 0; step >>= 1) {
        const int32_t next = a + step;
        // The range test comes first and keeps the lookup inside the 91 entries.
        a = next <= 90 && keep(table[next]) ? next : a;
    }
    return a;
}

// |y| 256 / |x|, limited to 32767, and the largest whole degree whose tangent is at most that.
void TangentDegree(int16_t y, int16_t x, int32_t* t, int32_t* a) {
    // x must not be 0, which both callers check. A ratio cut to 32767 matches the last table
    // entry, so y 200 with x 1 gives 90 degrees.
    int32_t v = Abs(y) * 256 / Abs(x);
    if (v > 32767) v = 32767;
    *t = v;
    *a = LastKept(tan_table, [v](int32_t e) { return e <= v; });
}

}  // namespace

int16_t fixed_cos_mul(int16_t degrees, int16_t r) {
    const int32_t p = cos_table[Degrees(degrees)] * static_cast<int32_t>(r);
    // Rounds to nearest with halves away from zero, the same for both signs: at 60 degrees r = 3
    // gives 2 and r = -3 gives -2. A plain shift would round negatives down.
    return static_cast<int16_t>(p >= 0 ? (p + 16384) >> 15 : -((16384 - p) >> 15));
}

int16_t fixed_sin_mul(int16_t degrees, int16_t r) {
    // The sine of d is the cosine of d + 270. Reducing first keeps the sum small enough for the
    // 16-bit argument.
    return fixed_cos_mul(static_cast<int16_t>((Degrees(degrees) + 270) % 360), r);
}

int16_t fixed_tan_mul(int16_t degrees, int16_t r) {
    // Angles outside 0..90 are held at the nearer end, not wrapped as in the sine and cosine. The
    // caller must keep r small enough for the product to fit 16 bits.
    const int32_t d = degrees < 0 ? 0 : degrees > 90 ? 90 : degrees;
    return static_cast<int16_t>((tan_table[d] * static_cast<int32_t>(r)) >> 8);
}

// Dropping 7 bits leaves 256ths, rounded down, so the extremes differ: 90 degrees gives 255 and
// 270 degrees gives -256.
int16_t fixed_sin_q8(int16_t degrees) { return static_cast<int16_t>(SineQ15(Degrees(degrees)) >> 7); }

void fixed_cos_sin_q8(int32_t degrees, int32_t* cos_q8, int32_t* sin_q8) {
    const int32_t a = Degrees(degrees);
    *cos_q8 = cos_table[a] >> 7;
    *sin_q8 = SineQ15(a) >> 7;
}

int16_t fixed_atan2(int16_t y, int16_t x) {
    // Stands for x = 0, where no ratio exists; both inputs 0 therefore give 90 as well.
    int32_t a = 90;
    if (x != 0) {
        int32_t t;
        TangentDegree(y, x, &t, &a);
    }
    // The search saw only magnitudes, so the signs place the angle: 45 becomes 135 for (y 1, x
    // -1), 225 for (-1, -1) and 315 for (-1, 1).
    if (y < 0)
        a = x < 0 ? a + 180 : 360 - a;
    else if (x < 0)
        a = 180 - a;
    if (a < 0) a += 360;
    // A slight negative y with a large x finds 0 degrees and mirrors to 360, which must come back
    // as 0.
    if (a >= 360) a -= 360;
    return static_cast<int16_t>(a);
}

int32_t fixed_atan2_fine(int16_t y, int16_t x) {
    int32_t f = kRightAngleFine;
    if (x != 0) {
        int32_t t, a;
        TangentDegree(y, x, &t, &a);
        // Interpolates between neighbouring entries. For y 1, x 3 the ratio is 85, between 83 at
        // 18 degrees and 88 at 19: 18 x 256 + 512 / 5 = 4710. At 90 there is no next entry, so the
        // right angle stays.
        if (a != 90) f = a * 256 + ((t - tan_table[a]) << 8) / (tan_table[a + 1] - tan_table[a]);
    }
    if (y >= 0 && x < 0)
        f = kHalfCircleFine - f;
    else if (y < 0 && x < 0)
        f += kHalfCircleFine;
    else if (y < 0)
        f = kFullCircleFine - f;
    if (f < 0) f += kFullCircleFine;
    if (f >= kFullCircleFine) f -= kFullCircleFine;
    return f;
}

int16_t fixed_acos(int16_t a, int16_t b) {
    if (b == 0) return 0;
    // Signs are dropped, so the result lies in 0..90. The limit makes |a| >= |b| give 0 degrees; a
    // 1 with b 2 gives 16384 and so 60.
    int32_t t = Abs(a) * 32768 / Abs(b);
    if (t > 32767) t = 32767;
    return static_cast<int16_t>(LastKept(cos_table, [t](int32_t e) { return e >= t; }));
}

int32_t approx_distance(int16_t dx, int16_t dy) {
    const int32_t a = Abs(dx), b = Abs(dy);
    // The longer side plus a quarter of the shorter, without a root: 30 and 40 give 47 where the
    // true length is 50.
    return a >= b ? a + (b >> 2) : b + (a >> 2);
}

// A double holds every 32-bit integer exactly, and the conversion back drops the fraction, so the
// root is rounded down.
uint32_t isqrt(uint32_t n) { return static_cast<uint32_t>(std::sqrt(static_cast<double>(n))); }

// Joining first lets the fraction carry: 1.5 + 2.75 is 384 + 704 = 1088, split into 4 and 64.
void fix_add(int16_t ai, uint16_t af, int16_t bi, uint16_t bf, int16_t* oi, uint16_t* of) {
    Split(Join(ai, af) + Join(bi, bf), oi, of);
}

// Borrows the same way: 1.0 - 1.5 is -128, split into -1 and 128.
void fix_sub(int16_t ai, uint16_t af, int16_t bi, uint16_t bf, int16_t* oi, uint16_t* of) {
    Split(Join(ai, af) - Join(bi, bf), oi, of);
}

void fix_mul(int16_t ai, uint16_t af, int16_t bi, uint16_t bf, int16_t* oi, uint16_t* of) {
    // The low 32 bits of the product, as 32-bit arithmetic gives them.
    int32_t p = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(Join(ai, af)) * Join(bi, bf)));
    // The product has 16 fraction bits and 8 are dropped below. Adding 255 rounds negatives
    // towards zero: -0.5 times 1/256 gives 0, not -1/256.
    if (p < 0) p += 255;
    *oi = static_cast<int16_t>(p >> 16);
    *of = static_cast<uint16_t>((p >> 8) & 255);
}

void fix_div(int16_t ai, uint16_t af, int16_t bi, uint16_t bf, int16_t* oi, uint16_t* of) {
    const int64_t b = Join(bi, bf);
    // The extra factor 256 keeps eight fraction bits in the quotient: 1 / 3 is 65536 / 768 = 85.
    // Dividing by zero gives 0.
    const int64_t q = b == 0 ? 0 : (static_cast<int64_t>(Join(ai, af)) * 256) / b;
    Split(static_cast<int32_t>(static_cast<uint32_t>(q)), oi, of);
}

void fix_sqrt(int16_t n, int16_t* oi, uint16_t* of) {
    // Only whole numbers from 0 to 100 have entries; those outside take the nearer end, so above
    // 100 the root stays 10.
    const FixSqrt& s = sqrt_table[n < 0 ? 0 : n > 100 ? 100 : n];
    *oi = static_cast<int16_t>(s.integer);
    *of = s.fraction;
}

void fix_scale_percent(int16_t* vi, uint16_t* vf, int16_t percent) {
    int16_t si;
    uint16_t sf;
    // The percentage is cut to 256ths before multiplying: 10 becomes 25/256, so 100 scaled by it
    // gives 9 and 196, about 9.77.
    fix_div(percent, 0, 100, 0, &si, &sf);
    // The old value goes in by value, so writing the result over it is harmless.
    fix_mul(*vi, *vf, si, sf, vi, vf);
}
