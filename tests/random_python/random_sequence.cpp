// Prints the first 1,000 values of rand16 from the start-up seed, one a line.
#include <cstdio>

#include "onfield/random.h"

int main() {
    rng_seed = 0x5A5A;
    for (int i = 0; i < 1000; ++i) std::printf("%u\n", static_cast<unsigned>(rand16()));
    return 0;
}
