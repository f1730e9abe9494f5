// A test of the game's file readers: a scratch folder as "PC:" and a
// decompression buffer of the test's own, forgotten again when it ends.
#pragma once
#include <vector>

#include "foundation/buffered.h"
#include "foundation/decomp.h"
#include "tests/support/host_fixture.h"

namespace testenv {

class GameFileTest : public HostFolderTest {
protected:
    void SetUp() override {
        HostFolderTest::SetUp();
        UseDecompBuffer(4096);
    }
    void TearDown() override {
        if (buffered_file) close_buffered();
        reset_buffered();
        decomp_buffer = nullptr;
        decomp_buffer_size = 0;
        HostFolderTest::TearDown();
    }
    void UseDecompBuffer(size_t size) {
        buffer_.assign(size, 0);
        decomp_buffer = size ? buffer_.data() : nullptr;
        decomp_buffer_size = size;
        reset_buffered();
    }
    std::vector<uint8_t> buffer_;
};

}  // namespace testenv
