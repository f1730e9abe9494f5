// The buffered reader: read-ahead through decomp_buffer, direct large reads,
// seeks, the end of the file, failing reads and its two fatal texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/buffered.h"
#include "foundation/decomp.h"
#include "foundation/fatal.h"
#include "tests/support/game_files.h"

namespace {

// A device whose files give kGoodBytes bytes on their first read and fail after.
constexpr int32_t kGoodBytes = 700;
struct FailFile {
    int reads;
};
EngineResult FailSetUp(IoDriverInstance*) { return ENG_OK; }
EngineResult FailShutDown(IoDriverInstance*) { return ENG_OK; }
EngineResult FailMount(IoDevice*, const TagWord*) { return ENG_OK; }
EngineResult FailOpen(const char*, IoHandle* h) {
    h->file_size = 100000;
    return ENG_OK;
}
EngineResult FailClose(IoHandle*) { return ENG_OK; }
int32_t FailRead(IoHandle* h, void* buffer, int32_t count) {
    if (static_cast<FailFile*>(h->driver_data)->reads++ > 0) return -1;
    const int32_t n = std::min(count, kGoodBytes);
    std::memset(buffer, 0x5A, static_cast<size_t>(n));
    return n;
}
int32_t FailWrite(IoHandle*, const void*, int32_t) { return -1; }
int32_t FailSeek(IoHandle* h, int32_t offset, int32_t whence) { return whence == IO_SEEK_SET ? offset : h->position; }
int32_t FailUnused() { return 0; }
IoDriverOps g_fail_ops = {nullptr, FailOpen, FailClose, FailRead, FailWrite, FailSeek, FailUnused, nullptr};
IoDriver g_fail_driver = {"Failing", 99, {'T', 'E', 'S', 'T'}, IODF_READ_ONLY, sizeof(FailFile),
                          FailSetUp, FailShutDown, FailMount, nullptr, &g_fail_ops};

class Buffered : public testenv::GameFileTest {
protected:
    static constexpr size_t kBuffer = 1000;

    void SetUp() override {
        GameFileTest::SetUp();
        UseDecompBuffer(kBuffer);
    }
    // Writes `size` pattern bytes as "PC:data.bin" and opens it.
    void OpenPattern(size_t size) {
        file_ = ioenv::Pattern(size);
        ioenv::WriteFile(dir_ / "data.bin", file_);
        open_buffered("PC:data.bin");
    }
    // Reads `n` bytes and checks that they are the file's bytes from `from`.
    void ExpectRead(uint32_t n, size_t from) {
        std::vector<uint8_t> got(n);
        ASSERT_EQ(read_buffered(got.data(), n), n);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), file_.begin() + static_cast<ptrdiff_t>(from)))
            << n << " bytes from " << from;
    }

    std::vector<uint8_t> file_;
};

TEST_F(Buffered, SmallReadsAreServedFromOneReadAheadOfTheWholeBuffer) {
    OpenPattern(5000);
    ExpectRead(10, 0);
    EXPECT_EQ(buffered_fill, 990u);
    EXPECT_TRUE(std::equal(buffer_.begin(), buffer_.end(), file_.begin()));
    ExpectRead(400, 10);
    EXPECT_EQ(buffered_pos, 410u);
    EXPECT_EQ(buffered_fill, 590u);
}

TEST_F(Buffered, ALargeReadBypassesAnEmptyBufferAndDrainsAFullOneFirst) {
    OpenPattern(5000);
    ExpectRead(600, 0);  // straight into the destination
    EXPECT_EQ(buffered_fill, 0u);
    EXPECT_TRUE(std::all_of(buffer_.begin(), buffer_.end(), [](uint8_t b) { return b == 0; }));

    ExpectRead(400, 600);  // read ahead: 1000 bytes from 600
    ExpectRead(500, 1000);
    ASSERT_EQ(buffered_fill, 100u);
    // 100 from the buffer, then the other 500 through a new read-ahead.
    ExpectRead(600, 1500);
    EXPECT_EQ(buffered_fill, 500u);
    EXPECT_EQ(buffered_pos, 500u);
}

TEST_F(Buffered, ASeekDropsTheBufferAndCountsFromWhatWasReadAhead) {
    OpenPattern(5000);
    ExpectRead(10, 0);
    EXPECT_EQ(seek_buffered(0, IO_SEEK_CUR), 1000);  // the file layer is past the read-ahead
    EXPECT_EQ(buffered_fill, 0u);
    ExpectRead(10, 1000);
    EXPECT_EQ(seek_buffered(100, IO_SEEK_SET), 100);
    ExpectRead(10, 100);
    EXPECT_EQ(buffered_fill, 990u);
    EXPECT_EQ(seek_buffered(-768, IO_SEEK_END), 5000 - 768);
    ExpectRead(768, 5000 - 768);
}

TEST_F(Buffered, TheEndOfTheFileEndsARequestAndLeavesTheRestOfTheDestination) {
    OpenPattern(1200);
    ExpectRead(1100, 0);
    std::vector<uint8_t> got(300, 0xEE);
    EXPECT_EQ(read_buffered(got.data(), 300), 100u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, file_.begin() + 1100));
    EXPECT_TRUE(std::all_of(got.begin() + 100, got.end(), [](uint8_t b) { return b == 0xEE; }));
    EXPECT_EQ(read_buffered(got.data(), 1), 0u);
    EXPECT_EQ(read_buffered(got.data(), 600), 0u);

    // A direct read that meets the end returns what the file had.
    seek_buffered(0, IO_SEEK_SET);
    std::vector<uint8_t> all(2000, 0xEE);
    EXPECT_EQ(read_buffered(all.data(), 2000), 1200u);
    EXPECT_EQ(all[1200], 0xEE);
}

TEST_F(Buffered, AFailingReadEndsTheRequest) {
    IoDriverInstance* in = IO_InstallDriver(&g_fail_driver);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(IO_CreateDevice("BAD:", nullptr), ENG_OK);
    ASSERT_EQ(IO_Mount("BAD:", in, nullptr), ENG_OK);
    open_buffered("BAD:x");
    std::vector<uint8_t> got(700);
    EXPECT_EQ(read_buffered(got.data(), 100), 100u);  // the read-ahead got 700 bytes
    EXPECT_EQ(read_buffered(got.data(), 700), 600u);  // then the file fails
    EXPECT_EQ(read_buffered(got.data(), 10), 0u);
    EXPECT_EQ(read_buffered(got.data(), 600), 0u);
}

TEST_F(Buffered, WithoutABufferSmallReadsGoToTheFile) {
    UseDecompBuffer(0);
    OpenPattern(300);
    ExpectRead(10, 0);
    ExpectRead(20, 10);
    EXPECT_EQ(buffered_fill, 0u);
}

TEST_F(Buffered, OpeningASecondFileOrAMissingOneEndsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OpenPattern(10);
            open_buffered("PC:data.bin");
        },
        testing::ExitedWithCode(255), "Quillmark '97: Attempt made to use buffering when file already open\n");
    EXPECT_EXIT(open_buffered("PC:pix\\missing.pcx"), testing::ExitedWithCode(255),
                "Quillmark '97: open_buffered failed: PC:pix.missing\\.pcx\n");
}

}  // namespace
