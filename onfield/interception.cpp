#include "onfield/interception.h"

#include "foundation/intmath.h"

int32_t distance_2d(int16_t dx, int16_t dz) {
    const uint32_t xx = static_cast<uint32_t>(dx * dx), zz = static_cast<uint32_t>(dz * dz);
    return static_cast<int32_t>(isqrt(xx + zz));
}
