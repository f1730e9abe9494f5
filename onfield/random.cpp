/*
 * Each draw advances a seed by one register step and a range takes the remainder; the side
 * generators step their own seeds, so they leave rng_seed untouched.
 */
#include "onfield/random.h"

uint16_t rng_seed = 0x5A5A;
SideRandom commentary_random;
SideRandom looks_random;

namespace {

int16_t below(uint16_t value, int16_t n) { return static_cast<int16_t>(value % (n + 1)); }

}  // namespace

uint16_t rand16() { return rng_seed = lfsr16_step(rng_seed); }

int16_t rand_range(int16_t n) { return below(rand16(), n); }

void SideRandom::reseed(uint16_t s) { seed = s ? s : 0x5A5A; }

uint16_t SideRandom::next() { return seed = lfsr16_step(seed); }

int16_t SideRandom::range(int16_t n) { return below(next(), n); }
