// The file layer over an in-memory driver that records its calls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/io.h"
#include "engine/platform/tags.h"
#include "engine/platform/tasks.h"
#include "tests/support/io_env.h"

namespace {

// Device passes a MemFs pointer under this tag and MemMount picks it up again.
constexpr TagWord kTagFs = 0x1000077;  // the MemFs a device serves

// A whole fake disk that belongs to the test. Besides the contents it logs the size of each piece
// asked of the driver, so a test can check how the layer split a request.
struct MemFs {
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<int32_t> reads;  // counts asked of Read, in order
    std::vector<int32_t> writes;
    // An index into the log above, counted from 0 over the life of the MemFs. The default of -1
    // matches no call, so nothing fails. A failing call is still logged.
    int fail_read = -1;  // index of the Read (or Write) call that fails
    int fail_write = -1;
    // Set by MemRead and cleared by FileLayerAsync::Finish; non-null means a background read is
    // waiting to be completed.
    IoHandle* queued = nullptr;  // background request handed over
};

// The driver's state for one open file. The data pointer refers to a vector inside the std::map,
// whose elements do not move when other files are added, so it stays good while more files are
// created.
struct MemFile {
    std::vector<uint8_t>* data;
    // Kept apart from IoHandle::position so that tests can check that the layer and the driver
    // agree after a failure.
    int32_t offset;  // the driver's own file position
};

MemFs* FsOf(IoHandle* h) { return static_cast<MemFs*>(h->device->driver_data); }
MemFile* FileOf(IoHandle* h) { return static_cast<MemFile*>(h->driver_data); }

// The block size is what the layer cuts requests by: the piece sizes expected in the block test
// follow from 4096.
EngineResult MemSetUp(IoDriverInstance* in) {
    in->block_size = 4096;
    return ENG_OK;
}
EngineResult MemShutDown(IoDriverInstance*) { return ENG_OK; }
// Walks the tag list for the MemFs and stores it on the device, where FsOf finds it. With no MemFs
// on the device the mount is refused.
EngineResult MemMount(IoDevice* dev, const TagWord* tags) {
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) {
        if (TAG_Current(&it) == kTagFs) dev->driver_data = reinterpret_cast<MemFs*>(TAG_Data(&it));
    }
    return dev->driver_data ? ENG_OK : ENG_ERR_FAILED;
}
// Leaves the MemFs alone on purpose of lifetime: a MemFs local to a test body is already destroyed
// by the time TearDown runs.
void MemUnmount(IoDevice*) {}

EngineResult MemOpen(const char* path, IoHandle* h) {
    MemFs* fs = FsOf(h);
    // The lookup is exact and case-sensitive, on the path as the layer hands it over. Thus
    // "AA:saves\\prefs" arrives as "saves\\prefs" when the prefix names a device, and a name with
    // an unknown prefix arrives whole.
    auto it = fs->files.find(path);
    if (it == fs->files.end()) {
        // Only the create bit turns a missing file into a new empty one; otherwise the open fails,
        // which lets an unprefixed search go on to the next device.
        if (!(h->mode & IOM_CREATE)) return ENG_ERR_FAILED;
        it = fs->files.emplace(path, std::vector<uint8_t>()).first;
    }
    *FileOf(h) = MemFile{&it->second, 0};
    return ENG_OK;
}
EngineResult MemClose(IoHandle*) { return ENG_OK; }

int32_t MemRead(IoHandle* h, void* buffer, int32_t count) {
    MemFs* fs = FsOf(h);
    // A queued read is only parked: nothing is copied, logged or advanced until Finish delivers
    // it. Armed reads therefore do not appear in the reads log.
    if (h->async_state == IOA_QUEUED) {
        fs->queued = h;
        return IO_ASYNC_BUSY;
    }
    const int call = static_cast<int>(fs->reads.size());
    fs->reads.push_back(count);
    // Fails before the offset moves, so only the earlier pieces of the same request have to be
    // undone by the layer.
    if (call == fs->fail_read) return -1;
    MemFile* f = FileOf(h);
    const int32_t left = static_cast<int32_t>(f->data->size()) - f->offset;
    // Clamps to what remains: 10 bytes left of 100 asked gives 10, and an offset at or past the
    // end gives 0.
    const int32_t n = left < count ? (left > 0 ? left : 0) : count;
    if (n > 0) std::memcpy(buffer, f->data->data() + f->offset, static_cast<size_t>(n));
    f->offset += n;
    return n;
}

int32_t MemWrite(IoHandle* h, const void* buffer, int32_t count) {
    MemFs* fs = FsOf(h);
    const int call = static_cast<int>(fs->writes.size());
    fs->writes.push_back(count);
    if (call == fs->fail_write) return -1;
    MemFile* f = FileOf(h);
    // Grows the file to cover the write; if the offset lies past the end, the gap is filled with
    // zeros by resize.
    if (f->data->size() < static_cast<size_t>(f->offset + count)) f->data->resize(static_cast<size_t>(f->offset + count));
    std::memcpy(f->data->data() + f->offset, buffer, static_cast<size_t>(count));
    f->offset += count;
    return count;
}

int32_t MemSeek(IoHandle* h, int32_t offset, int32_t whence) {
    MemFile* f = FileOf(h);
    const int32_t base = whence == IO_SEEK_SET ? 0 : whence == IO_SEEK_CUR ? f->offset : static_cast<int32_t>(f->data->size());
    // A target before the start is refused with the offset untouched. Seeking past the end is
    // allowed, and MemRead then returns 0 there.
    if (base + offset < 0) return -1;
    f->offset = base + offset;
    return f->offset;
}

int32_t MemUnused() { return 0; }

IoDriverOps g_mem_ops = {nullptr, MemOpen, MemClose, MemRead, MemWrite, MemSeek, MemUnused, nullptr};

// The three drivers share one ops table and differ only in name and flags, so any difference in
// behaviour between them comes from the layer. sizeof(MemFile) asks for per-handle storage:
// MemOpen writes through FileOf without allocating anything.
IoDriver MakeDriver(const char* name, uint32_t flags) {
    return IoDriver{name, 1, {'I', 'O', 'f', 's'}, flags, sizeof(MemFile), MemSetUp, MemShutDown, MemMount,
                    MemUnmount, &g_mem_ops};
}
IoDriver g_plain = MakeDriver("mem", 0);
IoDriver g_async = MakeDriver("mem async", IODF_ASYNC);
IoDriver g_read_only = MakeDriver("mem ro", IODF_READ_ONLY);

// Reads up to count bytes as a string. A failed read and an empty one both come back as an empty
// string.
std::string Text(IoHandle* h, int32_t count = 64) {
    std::string s(static_cast<size_t>(count), '\0');
    const int32_t n = IO_Read(h, s.data(), count);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The task's user word holds the address of this struct, which is how the callback gets from the
// bare Task back to the counters.
struct CountingTask {
    Task task;
    int runs = 0;
    uint32_t busy_seen = 0;
    std::function<void(CountingTask*)> extra;
};

void CountingCallback(Task* t) {
    auto* c = reinterpret_cast<CountingTask*>(t->user);
    ++c->runs;
    // Sampled inside the callback because the busy count drops back to 0 once the file call has
    // returned.
    c->busy_seen = IO_GetBusy();
    if (c->extra) c->extra(c);
}

class FileLayer : public ::testing::Test {
protected:
    void SetUp() override { ioenv::Start(); }
    void TearDown() override {
        // The task is a member of the fixture and must leave the task list before it is destroyed.
        // A non-null callback shows that AddTask was called.
        if (task_.task.callback) TSK_Remove(&task_.task);
        ioenv::Stop();
    }

    // Makes a mounted device ready for use. The name has to be created first, since IO_Mount and
    // IO_SetPriority answer ENG_ERR_NOT_FOUND for an unknown one. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    IoDriverInstance* Device(const char* name, MemFs* fs, uint32_t priority, IoDriver* driver = &g_plain) {
        IoDriverInstance* in = IO_InstallDriver(driver);
        EXPECT_NE(in, nullptr);
        EXPECT_EQ(IO_CreateDevice(name, nullptr), ENG_OK);
        const TagWord tags[] = {kTagFs, TAG_Ptr(fs), TAG_END};
        EXPECT_EQ(IO_Mount(name, in, tags), ENG_OK);
        EXPECT_EQ(IO_SetPriority(name, priority), ENG_OK);
        return in;
    }

    void AddTask() {
        TSK_InitTask(&task_.task);
        task_.task.callback = CountingCallback;
        task_.task.user = reinterpret_cast<uintptr_t>(&task_);
        TSK_Add(&task_.task);
    }

    CountingTask task_{};
};

// BB: has priority 9 against 5, so an unprefixed name held by both devices reads "B", and "only-a"
// is found only after BB: has missed. A prefix that names a device ends the matter: "AA:only-b"
// fails although BB: holds the file. Prefixes match without regard to case.
TEST_F(FileLayer, PrefixNamesOneDeviceElseDevicesAreSearchedByPriority) {
    MemFs a, b;
    a.files = {{"saves\\prefs", Bytes("A")}, {"only-a", Bytes("a")}, {"Q:thing", Bytes("q")}};
    b.files = {{"saves\\prefs", Bytes("B")}, {"only-b", Bytes("b")}};
    Device("AA:", &a, 5);
    Device("BB:", &b, 9);
    struct Row {
        const char* name;
        const char* expect;  // null: the open fails
    } rows[] = {
        {"AA:saves\\prefs", "A"}, {"aa:saves\\prefs", "A"}, {"saves\\prefs", "B"}, {"only-a", "a"},
        {"AA:only-b", nullptr},   {"Q:thing", "q"},  // no device "Q:": the whole name is the path
        {"missing", nullptr},
    };
    for (const Row& r : rows) {
        IoHandle* h = IO_Open(r.name, 0x21);
        if (!r.expect) {
            EXPECT_EQ(h, nullptr) << r.name;
            continue;
        }
        ASSERT_NE(h, nullptr) << r.name;
        EXPECT_EQ(Text(h), r.expect) << r.name;
        IO_Close(h);
    }
}

TEST_F(FileLayer, DeviceNamesAndMissingDevices) {
    // Eleven letters and a colon make 12 characters, one more than the longest name accepted
    // below.
    EXPECT_EQ(IO_CreateDevice("ELEVENCHARS:", nullptr), ENG_ERR_FAILED);
    EXPECT_EQ(IO_FindDevice("ELEVENCHARS:"), nullptr);
    MemFs fs;
    // The two contents tell which path was looked up: "whole" if the name was kept intact, "tail"
    // if the prefix had been stripped.
    fs.files = {{"TENCHARSXX:f", Bytes("whole")}, {"f", Bytes("tail")}};
    Device("TENCHARSXX:", &fs, 1);
    EXPECT_NE(IO_FindDevice("tencharsxx:"), nullptr);
    // IO_FindDevice compares the whole string with device names; it does not split a path off.
    EXPECT_EQ(IO_FindDevice("tencharsxx:f"), nullptr);
    // Ten characters and the colon do not fit the prefix: the name is searched as it stands.
    IoHandle* h = IO_Open("TENCHARSXX:f", 0x21);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Text(h), "whole");
    IO_Close(h);

    EXPECT_EQ(IO_SetPriority("NONE:", 1), ENG_ERR_NOT_FOUND);
    EXPECT_EQ(IO_Mount("NONE:", IO_InstallDriver(&g_plain), nullptr), ENG_ERR_NOT_FOUND);
    ASSERT_EQ(IO_CreateDevice("BARE:", nullptr), ENG_OK);
    EXPECT_EQ(IO_Open("BARE:f", 0x21), nullptr);  // named, nothing mounted
    h = IO_Open("f", 0x21);                        // the search passes it by
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Text(h), "tail");
    IO_Close(h);
}

// Asks for 2 and 100 files are honoured, while 0 and 101 fall back to 10. Each row opens exactly
// the expected number and then one more, so a pool that is too small or too large is noticed.
TEST_F(FileLayer, HandlePoolLimitsOpenFiles) {
    MemFs fs;
    fs.files = {{"f", Bytes("x")}};
    struct Row {
        TagWord tag_value;
        uint32_t expect_max;
    } rows[] = {{2, 2}, {0, 10}, {101, 10}, {100, 100}};
    IoDriverInstance* in = IO_InstallDriver(&g_plain);
    for (const Row& r : rows) {
        const TagWord create[] = {IO_TAG_MAX_FILES, r.tag_value, TAG_END};
        ASSERT_EQ(IO_CreateDevice("P:", create), ENG_OK);
        const TagWord mount[] = {kTagFs, TAG_Ptr(&fs), TAG_END};
        ASSERT_EQ(IO_Mount("P:", in, mount), ENG_OK);
        std::vector<IoHandle*> open;
        for (uint32_t i = 0; i < r.expect_max; ++i) {
            open.push_back(IO_Open("P:f", 0x21));
            ASSERT_NE(open.back(), nullptr) << i;
        }
        EXPECT_EQ(IO_Open("P:f", 0x21), nullptr) << r.tag_value;
        // Closing one file must give its slot back, which the next open proves.
        IO_Close(open.back());
        open.pop_back();
        IoHandle* again = IO_Open("P:f", 0x21);
        EXPECT_NE(again, nullptr);
        open.push_back(again);
        for (IoHandle* h : open) IO_Close(h);
        // Frees the name so that the next row can create P: again with another limit.
        IO_RemoveDevice(IO_FindDevice("P:"));
    }
}

TEST_F(FileLayer, ModeBitsChooseDevices) {
    MemFs plain, async, ro;
    plain.files = {{"f", Bytes("plain")}};
    async.files = {{"f", Bytes("async")}};
    ro.files = {{"f", Bytes("ro")}};
    Device("PL:", &plain, 9);
    Device("AS:", &async, 5, &g_async);
    Device("RO:", &ro, 1, &g_read_only);
    // PL: holds the same file with the higher priority 9, so "async" shows that the mode ruled it
    // out and not the search order.
    IoHandle* h = IO_Open("f", 0x121);  // background reads: only the async device qualifies
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Text(h), "async");
    IO_Close(h);
    h = IO_Open("RO:f", 0x3E);
    ASSERT_NE(h, nullptr);
    // The bits cleared from 0x3E are 0x1C, which leaves 0x22; the open still succeeds instead of
    // being refused.
    EXPECT_EQ(h->mode, 0x22u);  // append, create and truncate dropped
    IO_Close(h);
}

// A request is cut into blocks: 10000 bytes become 4096 + 4096 + 1808, and the task list runs once
// per piece, hence three runs. The write starts at the end of the file, where the last read
// stopped, and 5000 bytes split into 4096 + 904.
TEST_F(FileLayer, ReadsAndWritesInBlockPiecesRunningTheTaskList) {
    MemFs fs;
    fs.files = {{"big", ioenv::Pattern(10000)}};
    Device("PC:", &fs, 2);
    AddTask();
    IoHandle* h = IO_Open("PC:big", 0x21);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->file_size, 10000);
    // Cleared after the open so that only runs made by the read are counted.
    task_.runs = 0;
    std::vector<uint8_t> buf(12000);
    EXPECT_EQ(IO_Read(h, buf.data(), 10000), 10000);
    EXPECT_EQ(fs.reads, (std::vector<int32_t>{4096, 4096, 1808}));
    EXPECT_EQ(task_.runs, 3);
    EXPECT_EQ(task_.busy_seen, 1u);  // tasks can tell they run inside a file call
    EXPECT_EQ(IO_GetBusy(), 0u);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 10000), ioenv::Pattern(10000));
    EXPECT_EQ(IO_Read(h, buf.data(), 100), 0);
    EXPECT_EQ(IO_Seek(h, 9990, IO_SEEK_SET), 9990);
    EXPECT_EQ(IO_Read(h, buf.data(), 100), 10);  // a short piece ends the read

    const std::vector<uint8_t> more = ioenv::Pattern(5000, 2);
    EXPECT_EQ(IO_Write(h, more.data(), 5000), 5000);
    EXPECT_EQ(fs.writes, (std::vector<int32_t>{4096, 904}));
    EXPECT_EQ(h->file_size, 15000);  // grown past the recorded size
    EXPECT_EQ(h->position, 15000);
    IO_Close(h);
}

TEST_F(FileLayer, SeekOrigins) {
    MemFs fs;
    fs.files = {{"f", ioenv::Pattern(100)}};
    Device("PC:", &fs, 2);
    IoHandle* h = IO_Open("PC:f", 0x21);
    ASSERT_NE(h, nullptr);
    struct Row {
        int32_t offset, whence, expect, position_after;
    } rows[] = {
        {5, IO_SEEK_SET, 5, 5}, {5, IO_SEEK_CUR, 15, 15}, {-10, IO_SEEK_END, 90, 90},
        {-10, 7, 90, 90},  // any other origin is the end
        {-200, IO_SEEK_SET, -1, 10},
    };
    for (const Row& r : rows) {
        // Each row starts from position 10, so a relative seek by 5 gives 15 and the refused seek
        // to -200 must leave 10 behind.
        IO_Seek(h, 10, IO_SEEK_SET);
        EXPECT_EQ(IO_Seek(h, r.offset, r.whence), r.expect) << r.offset << "/" << r.whence;
        EXPECT_EQ(h->position, r.position_after);
    }
    IO_Close(h);
}

// The first piece succeeds and moves the driver's offset to 4196 before the second one fails. The
// layer must then return -1 and put both its own position and the driver's back to 100, or the
// next read would start in the wrong place.
TEST_F(FileLayer, FailedPieceRestoresHandleAndDriverPosition) {
    MemFs fs;
    const std::vector<uint8_t> data = ioenv::Pattern(20000);
    fs.files = {{"f", data}};
    Device("PC:", &fs, 2);
    IoHandle* h = IO_Open("PC:f", 0x23);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(IO_Seek(h, 100, IO_SEEK_SET), 100);
    std::vector<uint8_t> buf(10000);
    // The log size is the index of the next call, so adding 1 picks the second piece.
    fs.fail_read = static_cast<int>(fs.reads.size()) + 1;  // the second piece
    EXPECT_EQ(IO_Read(h, buf.data(), 10000), -1);
    EXPECT_EQ(h->position, 100);
    EXPECT_EQ(FileOf(h)->offset, 100);
    // Reading real bytes proves the rollback, beyond the two position fields agreeing.
    ASSERT_EQ(IO_Read(h, buf.data(), 10), 10);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 10),
              std::vector<uint8_t>(data.begin() + 100, data.begin() + 110));

    fs.fail_write = static_cast<int>(fs.writes.size()) + 1;
    const std::vector<uint8_t> out = ioenv::Pattern(10000, 3);
    EXPECT_EQ(IO_Write(h, out.data(), 10000), -1);
    // 100 plus the 10 bytes just read. Only the positions are restored; the first piece of the
    // failed write has already been stored by MemWrite.
    EXPECT_EQ(h->position, 110);
    EXPECT_EQ(FileOf(h)->offset, 110);
    ASSERT_EQ(IO_Write(h, out.data(), 4), 4);
    EXPECT_EQ(std::vector<uint8_t>(fs.files["f"].begin() + 110, fs.files["f"].begin() + 114),
              std::vector<uint8_t>(out.begin(), out.begin() + 4));
    IO_Close(h);
}

TEST_F(FileLayer, RemountClosesTheOpenFilesFirst) {
    MemFs fs;
    fs.files = {{"f", Bytes("x")}};
    IoDriverInstance* in = Device("PC:", &fs, 2);
    // The handles are dropped here because the remount is what closes them; they must not be used
    // afterwards.
    ASSERT_NE(IO_Open("PC:f", 0x21), nullptr);
    ASSERT_NE(IO_Open("PC:f", 0x21), nullptr);
    const TagWord tags[] = {kTagFs, TAG_Ptr(&fs), TAG_END};
    ASSERT_EQ(IO_Mount("PC:", in, tags), ENG_OK);
    IoDevice* dev = IO_FindDevice("PC:");
    EXPECT_EQ(dev->open_files, 0u);
    // The old mount is released before the new one is counted, so the count is 1 and not 2.
    EXPECT_EQ(in->mount_count, 1u);
    IoHandle* h = IO_Open("PC:f", 0x21);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Text(h), "x");
    IO_Close(h);
}

// Adds a device whose driver takes background reads. Its MemFs is a member, so it outlives the
// test body and can be reached from tasks and threads.
class FileLayerAsync : public FileLayer {
protected:
    void SetUp() override {
        FileLayer::SetUp();
        fs_.files = {{"f", ioenv::Pattern(1000)}, {"g", ioenv::Pattern(1000, 5)}};
        Device("AS:", &fs_, 2, &g_async);
    }

    // Completes the handed-over read as a driver's thread would.
    void Finish(int32_t result) {
        ASSERT_NE(fs_.queued, nullptr);
        IoHandle* h = fs_.queued;
        // Taken off before delivery so that the same request cannot be finished twice.
        fs_.queued = nullptr;
        // Copies from async_start, where the layer says the read began, because MemRead never
        // moved the driver's offset for it. The source is always the file "f", so only reads of
        // that file can be finished here.
        if (result > 0) std::memcpy(h->async_buffer, fs_.files["f"].data() + h->async_start, static_cast<size_t>(result));
        IO_DeliverAsync(h, result);
    }

    MemFs fs_;
};

// Follows one background read through its states: armed, running once IO_Read has handed it over,
// and idle after IO_PollAsync has seen it end. The position moves by the delivered count, 10 + 50
// = 60. Arming covers a single read, so the second one is armed afresh.
TEST_F(FileLayerAsync, ArmedReadRunsInTheBackgroundAndSettles) {
    IoHandle* h = IO_Open("AS:f", 0x121);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(IO_Seek(h, 10, IO_SEEK_SET), 10);
    ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
    EXPECT_EQ(h->async_state, IOA_ARMED);
    std::vector<uint8_t> buf(50);
    EXPECT_EQ(IO_Read(h, buf.data(), 50), IO_ASYNC_BUSY);
    EXPECT_EQ(h->async_state, IOA_RUNNING);
    EXPECT_EQ(IO_AsyncPending(), 1);
    EXPECT_EQ(IO_PollAsync(h), 0);
    EXPECT_EQ(IO_AsyncResult(h), IO_ASYNC_BUSY);
    EXPECT_EQ(IO_ArmAsync(h), ENG_ERR_FAILED);  // a running read keeps its state and result word
    EXPECT_EQ(h->async_state, IOA_RUNNING);
    Finish(50);
    EXPECT_EQ(IO_AsyncPending(), 0);
    // Delivery ends the read, and this poll then reports it finished with 1, where it gave 0 while
    // running.
    EXPECT_EQ(IO_PollAsync(h), 1);
    EXPECT_EQ(IO_AsyncResult(h), 50);
    EXPECT_EQ(h->async_state, IOA_IDLE);
    EXPECT_EQ(h->position, 60);
    EXPECT_EQ(buf, std::vector<uint8_t>(fs_.files["f"].begin() + 10, fs_.files["f"].begin() + 60));

    // A failed background read leaves the position where the read started.
    ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
    EXPECT_EQ(IO_Read(h, buf.data(), 50), IO_ASYNC_BUSY);
    Finish(-1);
    EXPECT_EQ(IO_WaitAsync(h), -1);
    EXPECT_EQ(h->position, 60);
    IO_Close(h);
}

// Without the background bit in the open mode arming is refused, and the read that follows is an
// ordinary one even though the driver could run it in the background.
TEST_F(FileLayerAsync, ArmingNeedsTheBackgroundMode) {
    IoHandle* h = IO_Open("AS:f", 0x21);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(IO_ArmAsync(h), ENG_ERR_FAILED);
    std::vector<uint8_t> buf(20);
    EXPECT_EQ(IO_Read(h, buf.data(), 20), 20);  // reads at once
    EXPECT_EQ(fs_.queued, nullptr);
    IO_Close(h);
}

TEST_F(FileLayerAsync, WaitRunsTheTaskListUntilTheReadEnds) {
    IoHandle* h = IO_Open("AS:f", 0x121);
    ASSERT_NE(h, nullptr);
    AddTask();
    task_.extra = [this](CountingTask* t) {
        // Completes the read from within the third task run, so the wait can only return if it
        // keeps running the task list. The queued check keeps later runs from finishing a read
        // that is gone.
        if (t->runs == 3 && fs_.queued) Finish(30);
    };
    ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
    std::vector<uint8_t> buf(30);
    ASSERT_EQ(IO_Read(h, buf.data(), 30), IO_ASYNC_BUSY);
    // Earlier file calls may have run the task list too; only the runs made by the wait should
    // count.
    task_.runs = 0;
    EXPECT_EQ(IO_WaitAsync(h), 30);
    EXPECT_EQ(task_.runs, 3);
    EXPECT_EQ(h->position, 30);
    IO_Close(h);
}

TEST_F(FileLayerAsync, OtherCallsWaitForThePendingRead) {
    IoHandle* h = IO_Open("AS:f", 0x121);
    IoHandle* other = IO_Open("AS:g", 0x21);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
    std::vector<uint8_t> buf(40);
    ASSERT_EQ(IO_Read(h, buf.data(), 40), IO_ASYNC_BUSY);
    // Completes the read from another thread after a delay, so that the seek below starts while it
    // is still pending. The seek is on a different handle, yet it has to wait for the read on h.
    std::thread driver([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Finish(40);
    });
    EXPECT_EQ(IO_Seek(other, 5, IO_SEEK_SET), 5);
    EXPECT_EQ(IO_AsyncPending(), 0);  // the seek came after the read had ended
    // A std::thread must be joined before it is destroyed, and Finish must be done with h before h
    // is closed.
    driver.join();
    // Closing the pending handle forgets it: nothing later waits on a pooled handle.
    IO_Close(h);
    EXPECT_EQ(IO_AsyncPending(), 0);
    IoHandle* again = IO_Open("AS:f", 0x121);
    ASSERT_NE(again, nullptr);
    // Opened for background reads but not armed, so this read completes at once.
    EXPECT_EQ(Text(again, 5).size(), 5u);
    IO_Close(again);
    IO_Close(other);
}

}  // namespace
