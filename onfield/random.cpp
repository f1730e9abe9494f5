#include "onfield/random.h"

uint16_t rng_seed = 0x5A5A;
uint16_t commentary_seed = 0x5A5A;

namespace {

int16_t below(uint16_t value, int16_t n) { return static_cast<int16_t>(value % (n + 1)); }

}  // namespace

uint16_t rand16() { return rng_seed = lfsr16_step(rng_seed); }

int16_t rand_range(int16_t n) { return below(rand16(), n); }

void seed_commentary_random(uint16_t seed) { commentary_seed = seed ? seed : 0x5A5A; }

uint16_t commentary_rand16() { return commentary_seed = lfsr16_step(commentary_seed); }

int16_t commentary_rand_range(int16_t n) { return below(commentary_rand16(), n); }
