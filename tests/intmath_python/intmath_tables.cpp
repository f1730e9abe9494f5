// Prints the game's trigonometry and square-root tables, one line each.
#include <cstdio>

#include "foundation/intmath.h"

int main() {
    std::printf("cos");
    for (int16_t v : cos_table) std::printf(" %d", v);
    std::printf("\ntan");
    for (int16_t v : tan_table) std::printf(" %d", v);
    std::printf("\nsqrt");
    for (const FixSqrt& s : sqrt_table) std::printf(" %u:%u", s.integer, s.fraction);
    std::printf("\n");
    return 0;
}
