// The random generators: the register's cycle, rand_range, and the side
// generators' independence from the game's and from each other.
#include <gtest/gtest.h>

#include <vector>

#include "onfield/random.h"

// Steps the 16-bit shift register behind the generators and checks its full cycle, its use for
// ranges, and that the side generators keep seeds of their own.
TEST(Random, RegisterVisitsEveryNonZeroStateOnce) {
    std::vector<bool> seen(65536, false);
    rng_seed = 0x5A5A;
    for (int i = 0; i < 65535; ++i) {
        const uint16_t v = rand16();
        ASSERT_NE(v, 0) << "after " << i << " steps";
        ASSERT_FALSE(seen[v]) << "state " << v << " came back after " << i << " steps";
        seen[v] = true;
    }
    // With no zero and no repeat in 65535 steps, each non-zero state has come up once, and the
    // register is back at its start.
    EXPECT_EQ(rng_seed, 0x5A5A);
}

TEST(Random, RandRangeIsTheNextValueModuloNPlusOne) {
    for (int16_t n : {0, 1, 6, 100, 256, 1000, 32767}) {
        rng_seed = 0x1234;
        const uint16_t expected_seed = lfsr16_step(0x1234);
        const int16_t r = rand_range(n);
        EXPECT_EQ(rng_seed, expected_seed) << n;
        EXPECT_EQ(r, expected_seed % (n + 1)) << n;
        EXPECT_GE(r, 0);
        EXPECT_LE(r, n);
    }
}

TEST(Random, SideGeneratorsLeaveTheGameSeedAndEachOtherAlone) {
    rng_seed = 0x0BAD;
    commentary_random.reseed(0x5A5A);
    looks_random.reseed(0x1234);
    uint16_t model = 0x5A5A;
    for (int i = 0; i < 100; ++i) {
        model = lfsr16_step(model);
        EXPECT_EQ(commentary_random.next(), model);
        EXPECT_LE(commentary_random.range(9), 9);
        // The call to range has drawn a value as well, so the model takes two steps a round.
        model = lfsr16_step(model);
        EXPECT_LE(looks_random.range(239), 239);
    }
    EXPECT_EQ(rng_seed, 0x0BAD);
    EXPECT_EQ(commentary_random.seed, model);
    uint16_t looks = 0x1234;
    for (int i = 0; i < 100; ++i) looks = lfsr16_step(looks);
    EXPECT_EQ(looks_random.seed, looks);
    // Zero is the one state a shift register of this kind cannot leave, so a seed of 0 must not be
    // kept as it is.
    commentary_random.reseed(0);
    EXPECT_NE(commentary_random.next(), 0);
}
