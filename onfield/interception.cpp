#include "onfield/interception.h"

#include "foundation/intmath.h"

int32_t distance_2d(int16_t dx, int16_t dz) {
    // Two squares of i16 reach 2^31: the sum is formed in 64 bits.
    const uint64_t sum = static_cast<uint64_t>(int64_t{dx} * dx) + static_cast<uint64_t>(int64_t{dz} * dz);
    return static_cast<int32_t>(isqrt(static_cast<uint32_t>(sum)));
}
