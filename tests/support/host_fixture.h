// A test with memory, tasks, the file layer and a scratch folder mounted as "PC:".
#pragma once
#include <string>

#include "tests/support/io_env.h"

namespace testenv {

class HostFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ioenv::Start();
        root_ = dir_.path() + "/";
        ioenv::MountHost("PC:", root_.c_str(), 2);
    }
    void TearDown() override { ioenv::Stop(); }

    ioenv::TempDir dir_;
    std::string root_;
};

}  // namespace testenv
