// Data streams: counters and regions of the two ends, transfers from memory
// and files, background reads, and the node list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "engine/platform/streams.h"
#include "engine/platform/tags.h"
#include "tests/support/io_env.h"

namespace {

// A device whose background reads land 20 ms later from a thread of its own.
struct SlowFs {
    std::vector<uint8_t> data;
    // One read position for the whole device and not one per handle, so a second open goes on
    // where the last read ended. SetUp puts it back to 0.
    int32_t offset = 0;
    // Makes a read return -1 before it moves the position.
    bool fail = false;
    // Holds one background read at a time. Assigning to a std::thread that has not been joined
    // ends the program, so each read must be joined before the next is started.
    std::thread reader;
};
SlowFs g_fs;

EngineResult SlowSetUp(IoDriverInstance* in) {
    in->block_size = 4096;
    return ENG_OK;
}
EngineResult SlowShutDown(IoDriverInstance*) { return ENG_OK; }
EngineResult SlowMount(IoDevice*, const TagWord*) { return ENG_OK; }
void SlowUnmount(IoDevice*) {}
EngineResult SlowOpen(const char*, IoHandle*) { return ENG_OK; }
EngineResult SlowClose(IoHandle*) { return ENG_OK; }
int32_t SlowRead(IoHandle* h, void* buffer, int32_t count) {
    if (g_fs.fail) return -1;
    // The count is cut to what is left, so a read at the end of the data returns 0.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(g_fs.data.size()) - g_fs.offset);
    const uint8_t* from = g_fs.data.data() + g_fs.offset;
    // The position moves at once, even when the bytes themselves land later.
    g_fs.offset += n;
    // Only a request queued for the background takes the slow path. An ordinary read is copied and
    // finished here.
    if (h->async_state != IOA_QUEUED) {
        std::memcpy(buffer, from, static_cast<size_t>(n));
        return n;
    }
    // The thread keeps bare pointers. The source must not be resized and the target buffer must
    // not be freed until the read has been delivered, which is what the closing test below depends
    // on.
    g_fs.reader = std::thread([h, buffer, from, n] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The bytes go in before the delivery, since the delivery tells the waiting side that the
        // buffer may be used.
        std::memcpy(buffer, from, static_cast<size_t>(n));
        IO_DeliverAsync(h, n);
    });
    return IO_ASYNC_BUSY;
}
int32_t SlowWrite(IoHandle*, const void*, int32_t) { return -1; }
int32_t SlowSeek(IoHandle*, int32_t, int32_t) { return 0; }
int32_t SlowUnused() { return 0; }
IoDriverOps g_slow_ops = {nullptr, SlowOpen, SlowClose, SlowRead, SlowWrite, SlowSeek, SlowUnused, nullptr};
IoDriver g_slow = {"slow", 1, {'I', 'O', 'f', 's'}, IODF_ASYNC, 0, SlowSetUp, SlowShutDown, SlowMount,
                   SlowUnmount, &g_slow_ops};

class Streams : public ::testing::Test {
protected:
    void SetUp() override {
        ioenv::Start();
        g_fs.data = ioenv::Pattern(20000, 3);
        g_fs.offset = 0;
        g_fs.fail = false;
    }
    void TearDown() override {
        // The order matters: the reader thread may still be writing into a stream buffer, so it is
        // joined before the stream is freed, and the stream is freed while the I/O system is still
        // up.
        if (g_fs.reader.joinable()) g_fs.reader.join();
        if (stream_) STM_Free(stream_);
        ioenv::Stop();
    }
    void Make(std::initializer_list<uint32_t> sizes) {
        stream_ = STM_New();
        ASSERT_NE(stream_, nullptr);
        // The buffers are added before the cursors are opened, so both ends start on the complete
        // ring.
        for (uint32_t size : sizes) STM_AddBuffer(stream_, STM_NewBuffer(size, 0, 4));
        w_ = STM_OpenCursor(stream_, STM_WRITE_END);
        r_ = STM_OpenCursor(stream_, STM_READ_END);
        ASSERT_NE(w_, nullptr);
        ASSERT_NE(r_, nullptr);
    }
    IoHandle* Slow() {
        // The device is created on the first call, and a later call in the same test just opens
        // another handle on it.
        if (!IO_FindDevice("SLOW:")) {
            IoDriverInstance* in = IO_InstallDriver(&g_slow);
            EXPECT_EQ(IO_CreateDevice("SLOW:", nullptr), ENG_OK);
            EXPECT_EQ(IO_Mount("SLOW:", in, nullptr), ENG_OK);
        }
        return IO_Open("SLOW:f", IOM_READ | IOM_STANDARD | IOM_ASYNC);
    }

    Stream* stream_ = nullptr;
    StreamCursor* w_ = nullptr;
    StreamCursor* r_ = nullptr;
};

TEST_F(Streams, WrittenBytesBecomeReadableAndComeBack) {
    Make({4096, 4096});
    EXPECT_EQ(STM_Size(stream_), 8192u);
    EXPECT_EQ(STM_CursorAvailable(w_), 8192u);
    // The free space spans both buffers, but a contiguous run stops at the end of the first.
    EXPECT_EQ(STM_Contiguous(w_), 4096u);
    EXPECT_EQ(STM_ReadAvailable(stream_), 0u);
    std::vector<uint8_t> in = ioenv::Pattern(5000), out(5000);
    EXPECT_EQ(STM_TransferMem(w_, in.data(), 5000), 5000u);
    EXPECT_EQ(STM_ReadAvailable(stream_), 5000u);
    EXPECT_EQ(STM_Contiguous(r_), 4096u);
    // 6,000 bytes are asked for and 5,000 are there, so the transfer is short and reports what it
    // moved.
    EXPECT_EQ(STM_TransferMem(r_, out.data(), 6000), 5000u);
    EXPECT_EQ(in, out);
    // This read end releases as it reads, so the whole ring is free again without a call to
    // STM_Release.
    EXPECT_EQ(STM_CursorAvailable(w_), 8192u);

    // More than is available moves only what is.
    EXPECT_EQ(STM_Advance(w_, 10000), 8192u);
    // The ring is full now: a further advance moves nothing, and the contiguous run is 0.
    EXPECT_EQ(STM_Advance(w_, 1), 0u);
    EXPECT_EQ(w_->contiguous, 0u);
}

TEST_F(Streams, ManualReleaseHoldsBytesUntilReleased) {
    Make({4096, 4096});
    // From here on, bytes that were read still occupy the ring until they are released. Writing
    // 1,000 leaves 8,192 - 1,000 = 7,192 free. Reading 100 does not change that, and releasing
    // them gives 7,292.
    STM_SetCursorUser(r_, 1);
    std::vector<uint8_t> in = ioenv::Pattern(1000), out(100);
    STM_TransferMem(w_, in.data(), 1000);
    EXPECT_EQ(STM_TransferMem(r_, out.data(), 100), 100u);
    EXPECT_EQ(STM_CursorAvailable(w_), 7192u);
    EXPECT_EQ(STM_Release(r_), 100u);
    EXPECT_EQ(STM_CursorAvailable(w_), 7292u);
    // Nothing has been read since the last release, so there is nothing to give back.
    EXPECT_EQ(STM_Release(r_), 0u);
}

// Random writes and reads through rings of one and of three buffers, the read
// end releasing at once or now and then: bytes come out as they went in,
// also when a read takes exactly what is available before a release.
TEST_F(Streams, BytesKeepTheirOrderAcrossManyWraps) {
    struct Case {
        std::vector<uint32_t> sizes;
        bool manual;
    };
    // The three uneven buffers add up to 6,048 bytes, so transfers of up to 3,999 bytes often
    // cross from one buffer to the next as well as wrap around.
    const Case cases[] = {{{5000}, false}, {{5000}, true}, {{1000, 3000, 2048}, false}, {{1000, 3000, 2048}, true}};
    for (const Case& c : cases) {
        stream_ = STM_New();
        for (uint32_t size : c.sizes) STM_AddBuffer(stream_, STM_NewBuffer(size, 0, 3));
        w_ = STM_OpenCursor(stream_, STM_WRITE_END);
        r_ = STM_OpenCursor(stream_, STM_READ_END);
        STM_SetCursorUser(r_, c.manual);
        // The fixed seed repeats the same sequence of sizes on every run, so a failure can be
        // reproduced.
        std::mt19937 rng(7);
        const std::vector<uint8_t> src = ioenv::Pattern(200000, 9);
        std::vector<uint8_t> got;
        size_t written = 0;
        for (int i = 0; i < 3000 && got.size() < 150000; ++i) {
            const uint32_t wn = std::min<uint32_t>(rng() % 4000, static_cast<uint32_t>(src.size() - written));
            // Only the bytes that were accepted are counted. When the ring is nearly full, the
            // rest is offered again in the next round.
            written += STM_TransferMem(w_, const_cast<uint8_t*>(src.data() + written), wn);
            // About one read in three asks for exactly what is available, which empties the ring.
            // The others ask for a random amount that may be more or less.
            const uint32_t want = rng() % 3 == 0 ? STM_CursorAvailable(r_) : rng() % 4000;
            std::vector<uint8_t> buf(want);
            // Shrunk to what really arrived, so no filler bytes are added to the result.
            buf.resize(STM_TransferMem(r_, buf.data(), want));
            got.insert(got.end(), buf.begin(), buf.end());
            if (c.manual && rng() % 3 == 0) STM_Release(r_);
        }
        // More than 100,000 bytes through a ring of at most 6,048 means over sixteen turns. It
        // also catches a ring that stalls early, where a short but correct start would still
        // compare equal.
        ASSERT_GT(got.size(), 100000u);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), src.begin())) << c.sizes.size() << " buffers, manual " << c.manual;
        STM_Free(stream_);
        // Cleared so that TearDown does not free the stream a second time.
        stream_ = nullptr;
    }
}

TEST_F(Streams, BuffersAlignAndEndsOpenOnce) {
    // The last argument is the alignment as a power of two: 6 asks for 64 bytes.
    StreamBuffer* b = STM_NewBuffer(100, 0, 6);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data) % 64, 0u);
    EXPECT_EQ(b->size, 100u);
    STM_FreeBuffer(b);

    Make({4096});
    // Each end can be open only once, so a second read cursor is refused while the first is open.
    EXPECT_EQ(STM_OpenCursor(stream_, STM_READ_END), nullptr);
    std::vector<uint8_t> in(300, 5);
    STM_TransferMem(w_, in.data(), 300);
    STM_CloseCursor(r_);  // the other end still open: no reset
    r_ = STM_OpenCursor(stream_, STM_READ_END);
    // Closing one end and opening it again keeps the 300 unread bytes, because the write end
    // stayed open.
    EXPECT_EQ(STM_ReadAvailable(stream_), 300u);
    STM_CloseCursor(r_);
    STM_CloseCursor(w_);
    EXPECT_EQ(stream_->open_cursors, 0u);
    r_ = STM_OpenCursor(stream_, STM_READ_END);  // the first open resets
    EXPECT_EQ(STM_ReadAvailable(stream_), 0u);
    // The write end is closed here, so its space is read from the stream's own cursor and not
    // through a newly opened one.
    EXPECT_EQ(STM_CursorAvailable(&stream_->cursor[STM_WRITE_END]), 4096u);
}

TEST_F(Streams, FileTransfersBothWaysAndReadErrors) {
    ioenv::TempDir dir;
    const std::string root = dir.path() + "/";
    ioenv::MountHost("PC:", root.c_str(), 2);
    ioenv::WriteFile(dir / "in", ioenv::Pattern(3000, 4));
    Make({2048, 2048});
    IoHandle* in = IO_Open("PC:in", IOM_READ | IOM_STANDARD);
    ASSERT_NE(in, nullptr);
    // The 3,000 bytes need both buffers of 2,048, so the transfer has to go on past the end of one
    // contiguous run.
    EXPECT_EQ(STM_TransferFile(w_, in, 4000), 3000);  // ends at the end of the file
    IO_Close(in);
    IoHandle* out = IO_Open("PC:out", 0x3A);
    ASSERT_NE(out, nullptr);
    // The cursor decides the direction: the write end filled the ring from a file, and the read
    // end empties it into one.
    EXPECT_EQ(STM_TransferFile(r_, out, 4000), 3000);
    IO_Close(out);
    EXPECT_EQ(ioenv::ReadFile(dir / "out"), ioenv::Pattern(3000, 4));

    IoHandle* bad = Slow();
    g_fs.fail = true;
    EXPECT_EQ(STM_TransferFile(w_, bad, 100), -1);
    // A failed read is returned as -1 and is also recorded on the cursor.
    EXPECT_EQ(w_->error, ENG_ERR_STREAM);
    IO_Close(bad);
}

TEST_F(Streams, BackgroundReadsFinishLater) {
    Make({4096, 4096});
    // With no read under way there is nothing to finish, and the result is 0.
    EXPECT_EQ(STM_FinishAsync(w_), 0);
    IoHandle* h = Slow();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(STM_StartAsync(r_, h, 100), 0);  // the read end does not read
    // A background read fills a single contiguous run, so of the 6,000 bytes requested just 4,096
    // are read.
    EXPECT_EQ(STM_StartAsync(w_, h, 6000), IO_ASYNC_BUSY);
    EXPECT_EQ(STM_FinishAsync(w_), IO_ASYNC_BUSY);
    // Joining the thread guarantees that the delivery has happened, so the next call can expect
    // the final count without waiting for a fixed time.
    g_fs.reader.join();
    EXPECT_EQ(STM_FinishAsync(w_), 4096);  // one contiguous run
    EXPECT_EQ(STM_ReadAvailable(stream_), 4096u);
    std::vector<uint8_t> out(4096);
    STM_TransferMem(r_, out.data(), 4096);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), g_fs.data.begin()));
    IO_Close(h);
}

TEST_F(Streams, ClosingTheCursorWaitsForItsBackgroundRead) {
    Make({4096});
    IoHandle* h = Slow();
    // Closing the cursor while this read is pending has to block until the thread has delivered,
    // as the thread writes into the stream's buffer.
    ASSERT_EQ(STM_StartAsync(w_, h, 1000), IO_ASYNC_BUSY);
    STM_CloseCursor(w_);
    EXPECT_EQ(w_->async, nullptr);
    EXPECT_EQ(IO_AsyncResultWord(h), 1000);  // the read is over before the buffers can go
    STM_Free(stream_);
    stream_ = nullptr;
    // The read has been delivered, but the thread must still be joined before the next read is
    // assigned to the same variable.
    g_fs.reader.join();

    // Freeing the stream with the cursor still open waits the same way.
    Make({4096});
    ASSERT_EQ(STM_StartAsync(w_, h, 500), IO_ASYNC_BUSY);
    STM_Free(stream_);
    stream_ = nullptr;
    // The handle belongs to the test and not to the stream, so its result can be read after the
    // stream is gone.
    EXPECT_EQ(IO_AsyncResultWord(h), 500);
    IO_Close(h);
}

// This test has no fixture, so it starts and stops the I/O system itself.
TEST(StreamNodes, CountedListInOrder) {
    ioenv::Start();
    StmNodeList* list = STM_NodeListNew();
    ASSERT_NE(list, nullptr);
    StmNode nodes[3];
    for (int i = 0; i < 3; ++i) {
        STM_NodeInit(&nodes[i]);
        // The number marks each node, so the walk at the end shows which ones are left and in what
        // order.
        nodes[i].user = static_cast<uintptr_t>(i);
        STM_NodeAdd(list, &nodes[i]);
    }
    STM_NodeRemove(&nodes[1]);
    STM_NodeRemove(&nodes[1]);  // twice is harmless
    // The repeated removal must not lower the count twice: 3 - 1 = 2.
    EXPECT_EQ(STM_NodeCount(list), 2u);
    ListNode* it = nullptr;
    std::vector<uintptr_t> seen;
    for (StmNode* n = STM_NodeFirst(list, &it); n; n = STM_NodeNext(&it)) seen.push_back(n->user);
    EXPECT_EQ(seen, (std::vector<uintptr_t>{0, 2}));
    STM_NodeListFree(list);
    ioenv::Stop();
}

}  // namespace
