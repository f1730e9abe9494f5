// A test with memory and an empty actor list, every actor freed at its end.
#pragma once
#include <gtest/gtest.h>

#include "engine/platform/memory.h"
#include "onfield/actors.h"

namespace testenv {

class ActorTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        reset_actors();
    }
    void TearDown() override {
        destroy_actors();
        MEM_ShutDown();
    }
};

}  // namespace testenv
