// The random generators: the game's own, from which every draw of play, the
// simulation and the trades comes, and a second one for commentary choices,
// which nothing saves, sends or replays.
#pragma once
#include <cstdint>

// One step of a 16-bit Galois shift register: the seed shifts right by one and
// takes 0xB400 when the bit shifted out was 1.
constexpr uint16_t lfsr16_step(uint16_t seed) {
    return static_cast<uint16_t>((seed >> 1) ^ ((seed & 1u) ? 0xB400u : 0u));
}

// The game's generator. Tapes and network play replay its draws, so only what
// every machine does alike may draw from it.
extern uint16_t rng_seed;
uint16_t rand16();
// rand16() modulo n + 1: a value 0..n. n is never -1.
int16_t rand_range(int16_t n);

// The commentary generator: what depends on speech or on a local option draws
// from this one instead.
extern uint16_t commentary_seed;
// 0 would stop the register, so it seeds as 0x5A5A.
void seed_commentary_random(uint16_t seed);
uint16_t commentary_rand16();
int16_t commentary_rand_range(int16_t n);
