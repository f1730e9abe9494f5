// The option blocks: program_state and game_mode are GameOptions' own bytes,
// so a block copied out whole carries them.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/options.h"

namespace {

TEST(Options, StateAndModeAreTheBlocksBytes) {
    const GameOptions saved = game_options;
    program_state = PS_TWO_HUMANS;
    game_mode = GM_DERBY;
    uint8_t bytes[sizeof(GameOptions)];
    std::memcpy(bytes, &game_options, sizeof bytes);
    EXPECT_EQ(bytes[3], PS_TWO_HUMANS);
    EXPECT_EQ(bytes[8], GM_DERBY);
    bytes[3] = PS_FRONT_END;
    bytes[8] = GM_SEASON;
    std::memcpy(&game_options, bytes, sizeof bytes);
    EXPECT_EQ(program_state, PS_FRONT_END);
    EXPECT_EQ(game_mode, GM_SEASON);
    game_options = saved;
}

}  // namespace
