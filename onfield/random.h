// The random generators: the game's own, from which every draw of play, the
// simulation and the trades comes, and two side generators of one kind, for
// commentary choices and for draws that only change what is shown, which
// nothing saves, sends or replays.
#pragma once
#include <cstdint>

// One step of a 16-bit Galois shift register: the seed shifts right by one and
// takes 0xB400 when the bit shifted out was 1.
constexpr uint16_t lfsr16_step(uint16_t seed) {
    return static_cast<uint16_t>((seed >> 1) ^ ((seed & 1u) ? 0xB400u : 0u));
}

// The game's generator. Tapes and network play replay its draws, so only what
// every machine does alike, in the same frames, may draw from it.
extern uint16_t rng_seed;
uint16_t rand16();
// rand16() modulo n + 1: a value 0..n. n is never -1.
int16_t rand_range(int16_t n);

// A side generator: the same register on a seed of its own.
struct SideRandom {
    uint16_t seed = 0x5A5A;
    // 0 would stop the register, so it seeds as 0x5A5A.
    void reseed(uint16_t s);
    uint16_t next();
    // next() modulo n + 1: a value 0..n.
    int16_t range(int16_t n);
};

// What depends on speech or on a local option draws from this one.
extern SideRandom commentary_random;
// Draws that only change what is shown (idle animations, the side change's
// camera), some of which run in frames the speech waits add. Reseeded from the
// game's seed when a match starts or resumes, so machines and tapes that play
// the same frames show the same.
extern SideRandom looks_random;
