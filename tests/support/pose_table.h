// The generator's pose table as the default game data has it (header-only:
// the tests that include it link the generator's library).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/io_env.h"
#include "tests/support/test_env.h"
#include "tools/sprgen/figures.h"

namespace testenv {

inline sprgen::PoseTable DefaultPoseTable() {
    const std::vector<uint8_t> text = ioenv::ReadFile(SourceDir() + "/data/sprites/poses.txt");
    sprgen::PoseTable table;
    std::string error;
    EXPECT_TRUE(sprgen::parse_pose_table(std::string(text.begin(), text.end()), table, error)) << error;
    return table;
}

}  // namespace testenv
