// The field rig: the field scene as a test fixture, with the expectations on
// its trace.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "tests/support/field_scene.h"
#include "tests/support/io_env.h"

namespace fieldrig {

class FieldRig : public ::testing::Test, public FieldScene {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }

    // A mismatch with the committed value names the hash the run gave.
    void ExpectTrace(uint64_t golden) const;
    // The game's generator is where the settings seeded it.
    void ExpectNoDraws() const;
};

}  // namespace fieldrig
