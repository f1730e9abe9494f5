/*
 * Compares a run's trace hash with a golden value, and checks that the generator's seed is still
 * the one the settings gave.
 */
#include "tests/support/field_rig.h"

#include "onfield/random.h"

namespace fieldrig {

void FieldRig::ExpectTrace(uint64_t golden) const {
    EXPECT_EQ(trace_hash(), golden) << "the trace hashed to 0x" << std::hex << trace_hash() << " after " << std::dec
                                    << frames() << " frames";
}

void FieldRig::ExpectNoDraws() const { EXPECT_EQ(rng_seed, settings_.seed) << "a draw from the game's generator"; }

}  // namespace fieldrig
