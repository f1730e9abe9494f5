// The host-file driver on real files in a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "tests/support/io_env.h"

namespace {

using ioenv::ReadText;
using ioenv::WriteText;

// Sorted because directory_iterator gives entries in no fixed order, so results can be compared
// with whole vectors. Takes in only the folder's direct entries, subfolder names included.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int32_t WriteString(IoHandle* h, const std::string& s) {
    return IO_Write(h, s.data(), static_cast<int32_t>(s.size()));
}

// Sizes the string from the handle's file_size, then cuts it to the count IO_Read returned. A
// negative size or a failed read both end as an empty string, so callers must compare contents to
// notice a failure.
std::string ReadAll(IoHandle* h) {
    std::string s(static_cast<size_t>(h->file_size > 0 ? h->file_size : 0), '\0');
    const int32_t n = IO_Read(h, s.data(), static_cast<int32_t>(s.size()));
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

// Write failures on demand: after `ok_calls` successful calls, writes fail with ENOSPC;
// `partial` lets the failing call write half its bytes first.
int g_ok_calls = 0;
// One-shot: the failing call that honours it also clears it, so a further call for the remaining
// bytes gets ENOSPC.
bool g_partial = false;
// Stands in for write() through AIO_SetWriteHook. With g_ok_calls = 0 and g_partial set, a
// 1000-byte call writes 500 and reports 500, and the call after it returns -1. The counters are
// globals because the hook is a plain function, so a test sets both before installing it.
ssize_t FailingWrite(int fd, const void* buffer, size_t count) {
    if (g_ok_calls > 0) {
        --g_ok_calls;
        return ::write(fd, buffer, count);
    }
    if (g_partial) {
        g_partial = false;
        return ::write(fd, buffer, count / 2);
    }
    errno = ENOSPC;
    return -1;
}

// Every test starts with a fresh scratch folder mounted as "PC:". The tests put files there with
// direct host calls, work on them through the IO_ functions, and then look at the folder directly
// again, so a driver error can't hide behind its own reads.
class HostFiles : public ::testing::Test {
protected:
    // The mask is fixed at 022 so that the permission bits of new files don't depend on who runs
    // the tests. Start must precede the mount, and root_ ends in "/" because the driver joins root
    // and path without adding a separator.
    void SetUp() override {
        old_mask_ = umask(022);
        ioenv::Start();
        root_ = dir_.path() + "/";
        first_ = ioenv::MountHost("PC:", root_.c_str(), 2);
    }
    // The hook is cleared first, since a failed ASSERT leaves a test early and could leave
    // FailingWrite installed. Stop runs here, while the scratch folder and root_ still exist:
    // members are destroyed only after TearDown returns.
    void TearDown() override {
        AIO_SetWriteHook(nullptr);
        ioenv::Stop();
        umask(old_mask_);
    }

    // A refused open gives "<fail>", while an empty file gives "", so table rows can tell the two
    // apart.
    std::string Open(const char* name, IoOpenMode mode = 0x21) {
        IoHandle* h = IO_Open(name, mode);
        if (!h) return "<fail>";
        const std::string s = ReadAll(h);
        IO_Close(h);
        return s;
    }

    ioenv::TempDir dir_;
    std::string root_;
    mode_t old_mask_ = 0;
    // Kept so that a test can remove this instance itself and see what the remaining one still
    // holds.
    IoDriverInstance* first_ = nullptr;
};

TEST_F(HostFiles, NamesMatchCaseInsensitivelyComponentByComponent) {
    WriteText(dir_ / "pix/qkmow.pcx", "picture");
    WriteText(dir_ / "SAVES/prefs", "prefs");
    struct Row {
        const char* name;
        const char* expect;
    } rows[] = {
        {"PC:pix\\qkmow.pcx", "picture"}, {"PC:PIX\\QKMOW.PCX", "picture"}, {"PC:Pix/qkMow.pcx", "picture"},
        {"pix\\qkmow.pcx", "picture"},    {"PC:saves\\prefs", "prefs"},     {"PC:SAVES\\PREFS", "prefs"},
        {"PC:pix\\a:b", "<fail>"},        {"PC:C:\\pix\\qkmow.pcx", "<fail>"},  // ':' after the prefix
        {"PC:pix\\none.pcx", "<fail>"},   {"PC:pix", "<fail>"},             {"PC:", "<fail>"},  // folders
    };
    for (const Row& r : rows) EXPECT_EQ(Open(r.name), r.expect) << r.name;

    // A new file lands in the folder that exists, whatever case the name uses.
    IoHandle* h = IO_Open("PC:saves\\slot", 0x3A);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WriteString(h, "slot"), 4);
    IO_Close(h);
    // Read by its exact host path: on a case-sensitive file system this would fail if the open had
    // made a second folder named "saves".
    EXPECT_EQ(ReadText(dir_ / "SAVES/slot"), "slot");
    EXPECT_EQ(Open("PC:SAVES\\SLOT"), "slot");
}

TEST_F(HostFiles, JoinedNameMustFitItsBuffer) {
    // Root and path fill the 80-byte buffer with the NUL, and one more character does not fit.
    const size_t fit = AIO_NAME_MAX - 1 - root_.size();
    // The driver's limit counts root, path and NUL together. With a root of 20 characters, fit is
    // 80 - 1 - 20 = 59, and 20 + 59 + 1 fills all 80 bytes. The subtraction is unsigned, so the
    // root itself must be shorter than the buffer.
    const std::string name(fit, 'n');
    WriteText(dir_ / name, "fits");
    // The longer file really exists, so its failed open below is due to the length and not to a
    // missing file.
    WriteText(dir_ / (name + "x"), "long");
    EXPECT_EQ(Open(("PC:" + name).c_str()), "fits");
    EXPECT_EQ(Open(("PC:" + name + "x").c_str()), "<fail>");
    EXPECT_EQ(Open(("PC:" + std::string(4000, 'z')).c_str()), "<fail>");
}

TEST_F(HostFiles, RootFolderIsJoinedAsItStands) {
    WriteText(dir_ / "sub/a.txt", "in sub");
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end. The two mounts below depend on it, as neither has an absolute root.
    const std::string cwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    IoDriverInstance* in = IO_InstallDriver(AIO_Driver);
    ASSERT_EQ(IO_CreateDevice("SUB:", nullptr), ENG_OK);
    // The root is written with another case and a backslash than the real "sub/", so it has to be
    // matched the way names are. Its trailing backslash is the separator between root and file
    // name.
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr("Sub\\"), TAG_END};
    ASSERT_EQ(IO_Mount("SUB:", in, tags), ENG_OK);
    ASSERT_EQ(IO_CreateDevice("CWD:", nullptr), ENG_OK);
    ASSERT_EQ(IO_Mount("CWD:", in, nullptr), ENG_OK);
    EXPECT_EQ(Open("SUB:A.TXT"), "in sub");
    EXPECT_EQ(Open("CWD:sub\\a.txt"), "in sub");  // no root: relative to the current folder
    // The root is already part of the path, so this asks for sub/sub/a.txt, which doesn't exist.
    EXPECT_EQ(Open("SUB:sub\\a.txt"), "<fail>");
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST_F(HostFiles, CreateAndTruncateBits) {
    EXPECT_EQ(IO_Open("PC:missing", 0x32), nullptr);  // write, truncate: the file must exist
    // The refused open must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
    for (const char* name : {"PC:made1", "PC:made2"}) {
        // name[7] is the digit that ends "PC:made1". Both modes create a missing file; 0x3A also
        // has the truncate bit, 0x10, which 0x2A lacks, so both ways of creating are covered.
        IoHandle* h = IO_Open(name, name[7] == '1' ? 0x3A : 0x2A);
        ASSERT_NE(h, nullptr) << name;
        IO_Close(h);
    }
    for (const char* name : {"made1", "made2"}) {
        struct stat st;
        ASSERT_EQ(stat((dir_ / name).c_str(), &st), 0);
        // 0644 is 0666 with the 022 mask from SetUp taken off. The truncating open has to end with
        // the same bits, although its data first goes to a temporary file.
        EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
    }
    WriteText(dir_ / "kept", "0123456789");
    IoHandle* h = IO_Open("PC:kept", 0x22);  // write without truncate overwrites in place
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->file_size, 10);
    EXPECT_EQ(WriteString(h, "ab"), 2);
    IO_Close(h);
    EXPECT_EQ(ReadText(dir_ / "kept"), "ab23456789");
}

TEST_F(HostFiles, TruncatingWriteReplacesTheFileOnlyWhenEveryWriteSucceeded) {
    WriteText(dir_ / "prefs", "old contents");
    IoHandle* h = IO_Open("PC:prefs", 0x3A);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WriteString(h, "new"), 3);
    EXPECT_EQ(ReadText(dir_ / "prefs"), "old contents");  // a crash now keeps the old file
    EXPECT_EQ(IO_Close(h), ENG_OK);
    EXPECT_EQ(ReadText(dir_ / "prefs"), "new");
    // The temporary that held "new" until the close has become the file itself, so no second name
    // remains.
    EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"prefs"});

    struct Row {
        int ok_calls;
        bool partial;
        int32_t size;
        int32_t expect;
    } rows[] = {{0, false, 1000, -1}, {0, true, 1000, 500}, {1, false, 5000, -1}};
    // Each row breaks a save at another point: at once, after half the bytes (500 of 1000), or on
    // the second piece of 5000 bytes, sent as 4096 and 904. The last returns -1 although 4096
    // bytes were written. Because every row must leave "new" in place, the rows can share one
    // file.
    for (const Row& r : rows) {
        h = IO_Open("PC:prefs", 0xB2);
        ASSERT_NE(h, nullptr);
        // Written before the hook goes in, so the save already holds good data when it fails; the
        // close still has to discard all of it.
        EXPECT_EQ(WriteString(h, "lost"), 4);
        g_ok_calls = r.ok_calls;
        g_partial = r.partial;
        AIO_SetWriteHook(FailingWrite);
        EXPECT_EQ(WriteString(h, std::string(static_cast<size_t>(r.size), 'x')), r.expect);
        // With the hook gone before the close, the error that IO_Close reports can only come from
        // the earlier write, which the handle must have remembered.
        AIO_SetWriteHook(nullptr);
        EXPECT_EQ(IO_Close(h), ENG_ERR_FAILED);  // the save did not happen, and says so
        EXPECT_EQ(ReadText(dir_ / "prefs"), "new") << r.ok_calls << r.partial;
        EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"prefs"});
    }
}

TEST_F(HostFiles, FailedWriteLeavesHandleAndFileOffsetWhereTheCallBegan) {
    WriteText(dir_ / "data", std::string(100, '.'));
    IoHandle* h = IO_Open("PC:data", 0x23);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(IO_Seek(h, 10, IO_SEEK_SET), 10);
    // The 10000 bytes go out as pieces of 4096, 4096 and 1808. One succeeds and the second fails,
    // which leaves the descriptor's own offset at 10 + 4096 = 4106 unless the driver moves it
    // back.
    g_ok_calls = 1;  // the first 4096-byte piece goes through
    g_partial = false;
    AIO_SetWriteHook(FailingWrite);
    EXPECT_EQ(WriteString(h, std::string(10000, 'x')), -1);
    AIO_SetWriteHook(nullptr);
    EXPECT_EQ(h->position, 10);
    // The check above covers the handle's position; this write shows where the descriptor really
    // stands, since it would land at 4106 if only the handle had been reset.
    EXPECT_EQ(WriteString(h, "HERE"), 4);
    IO_Close(h);
    // Bytes 8 and 9 are the original dots, 10 to 13 are HERE, and 14 and 15 are left from the
    // piece that succeeded. A failed write thus rewinds the position but doesn't undo bytes
    // already in the file.
    EXPECT_EQ(ReadText(dir_ / "data").substr(8, 8), "..HERExx");
}

TEST_F(HostFiles, BackgroundReadsRunOnTheReadThread) {
    const std::vector<uint8_t> big = ioenv::Pattern(100000);
    ioenv::WriteFile(dir_ / "big", big);
    WriteText(dir_ / "small", "small file");
    IoHandle* h = IO_Open("PC:big", 0x121);
    IoHandle* other = IO_Open("PC:small", 0x21);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(other, nullptr);
    for (int round = 0; round < 3; ++round) {
        // A new zeroed buffer each round, so that data from an earlier round can't make the
        // comparison pass.
        std::vector<uint8_t> buf(big.size());
        ASSERT_EQ(IO_Seek(h, 0, IO_SEEK_SET), 0);
        // Arming is repeated before each read in the loop, after the seek back from the end where
        // the previous round left the position.
        ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
        const int32_t r = IO_Read(h, buf.data(), 100000);
        // Both results are right: the thread may finish before IO_Read returns or still be busy.
        // The byte count is therefore taken from IO_WaitAsync below.
        EXPECT_TRUE(r == IO_ASYNC_BUSY || r == 100000) << r;
        if (round == 1) {
            // A read on another file waits for the thread and then reads at once.
            char text[5] = {};
            ASSERT_EQ(IO_Seek(other, 0, IO_SEEK_SET), 0);
            EXPECT_EQ(IO_Read(other, text, 5), 5);
            EXPECT_EQ(IO_AsyncPending(), 0);
            EXPECT_EQ(std::string(text, 5), "small");
        }
        // Also holds in round 1, where the read had already been finished by the other handle's
        // read: the result stays available until it is asked for.
        EXPECT_EQ(IO_WaitAsync(h), 100000);
        EXPECT_EQ(h->position, 100000);
        EXPECT_EQ(buf, big);
    }
    // Closing while the read runs waits for it: nothing writes into the buffer afterwards.
    auto* buf = new uint8_t[100000];
    ASSERT_EQ(IO_Seek(h, 0, IO_SEEK_SET), 0);
    ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
    IO_Read(h, buf, 100000);
    IO_Close(h);
    EXPECT_EQ(IO_AsyncPending(), 0);
    delete[] buf;
    IO_Close(other);
}

TEST_F(HostFiles, InstancesShareOneReadThreadThatStopsWithTheLast) {
    // The driver's shared state pointer identifies the thread, so comparing it later shows whether
    // the same one is still in use.
    void* const worker = AIO_Driver->ops->state;
    ASSERT_NE(worker, nullptr);
    IoDriverInstance* second = IO_InstallDriver(AIO_Driver);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(AIO_Driver->ops->state, worker);
    ASSERT_EQ(IO_CreateDevice("TWO:", nullptr), ENG_OK);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root_.c_str()), TAG_END};
    ASSERT_EQ(IO_Mount("TWO:", second, tags), ENG_OK);
    // The device goes before the instance it is mounted on. From here first_ no longer refers to a
    // live instance, and TearDown doesn't touch it.
    IO_RemoveDevice(IO_FindDevice("PC:"));
    IO_RemoveDriver(first_);
    EXPECT_EQ(AIO_Driver->ops->state, worker);  // the other instance keeps the thread
    WriteText(dir_ / "f", "through the second");
    // The first cycle reads through the second instance, the next through the mount made after the
    // restart. Each cycle ends with a running set-up, which the last one leaves for TearDown to
    // stop.
    for (int cycle = 0; cycle < 2; ++cycle) {
        IoHandle* h = IO_Open("TWO:f", 0x121);
        ASSERT_NE(h, nullptr);
        char buf[18];
        ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
        IO_Read(h, buf, 18);
        EXPECT_EQ(IO_WaitAsync(h), 18);
        IO_Close(h);
        // Shutting down wakes and joins the thread; a new set-up makes a new one.
        ioenv::Stop();
        EXPECT_EQ(AIO_Driver->ops->state, nullptr);
        EXPECT_EQ(AIO_Driver->flags & IODF_INSTALLED, 0u);
        ioenv::Start();
        ioenv::MountHost("TWO:", root_.c_str(), 1);
    }
}

TEST_F(HostFiles, NamesStayInsideTheMountedFolder) {
    // Lies beside the mounted folder, so a name that got out of "in/" would return "secret"
    // instead of failing.
    WriteText(dir_ / "secret.txt", "secret");
    WriteText(dir_ / "in/a.txt", "inside");
    WriteText(dir_ / "in/sub/b.txt", "b");
    IoDriverInstance* in = IO_InstallDriver(AIO_Driver);
    ASSERT_EQ(IO_CreateDevice("IN:", nullptr), ENG_OK);
    const std::string root = dir_ / "in/";
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
    ASSERT_EQ(IO_Mount("IN:", in, tags), ENG_OK);
    struct Case {
        std::string name;
        const char* want;
    };
    // What counts is the depth at each step, not the mere presence of "..": sub\..\a.txt goes 1, 0
    // and stays, while sub\..\..\secret.txt goes 1, 0, -1 and is refused. Absolute names fail even
    // on PC:, whose folder does contain that file.
    const Case cases[] = {
        {"IN:a.txt", "inside"},
        {"IN:.\\a.txt", "inside"},
        {"IN:sub\\..\\a.txt", "inside"},  // a ".." that stays inside
        {"IN:sub\\\\b.txt", "b"},
        {"IN:..\\secret.txt", "<fail>"},
        {"IN:../secret.txt", "<fail>"},
        {"IN:sub\\..\\..\\secret.txt", "<fail>"},
        {"IN:\\etc\\passwd", "<fail>"},
        {"IN:/etc/passwd", "<fail>"},
        {"IN:" + (dir_ / "secret.txt"), "<fail>"},
        {"PC:" + (dir_ / "secret.txt"), "<fail>"},
        {"IN:C:\\secret.txt", "<fail>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Open(c.name.c_str()), c.want) << c.name;
    // Nor can a file be made outside it.
    EXPECT_EQ(IO_Open("IN:..\\made.txt", 0x2A), nullptr);
    // Tried with both creating modes, because the truncating one starts from a temporary file and
    // so takes another route to the disk.
    EXPECT_EQ(IO_Open("IN:..\\made.txt", 0x3A), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "made.txt"));
}

TEST_F(HostFiles, ATruncatingOpenRemovesTheTemporariesAKilledSaveLeft) {
    const pid_t dead = fork();  // a writer that has ended
    // _exit skips the atexit handlers and stream flushing that the child inherited from the test
    // program.
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    // The child must be reaped: until then it is a zombie, and its process id still counts as
    // existing.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string me = std::to_string(getpid());
    WriteText(dir_ / "SAVES/SEASON.1", "old");
    // A temporary is named after its target, then ".~", the writer's process id and a hex number.
    // It is stale when that process has ended, or when it is this process but no open handle owns
    // it.
    const std::vector<std::string> gone = {"SEASON.1.~" + std::to_string(dead) + ".01",
                                           "SEASON.1.~" + me + ".7f"};  // this process's, but not open
    const std::vector<std::string> kept = {"SEASON.1.~" + std::to_string(getppid()) + ".02",  // its writer lives
                                           "SEASON.2.~" + std::to_string(dead) + ".01",       // another file's
                                           "SEASON.1.~notours"};
    for (const std::string& n : gone) WriteText(dir_ / ("SAVES/" + n), "half");
    for (const std::string& n : kept) WriteText(dir_ / ("SAVES/" + n), "half");
    const std::vector<std::string> before = Listing(dir_ / "SAVES");

    IoHandle* h = IO_Open("PC:SAVES\\SEASON.1", 0x3A);
    ASSERT_NE(h, nullptr);
    std::vector<std::string> now = Listing(dir_ / "SAVES");
    for (const std::string& n : gone) EXPECT_EQ(std::count(now.begin(), now.end(), n), 0) << n;
    for (const std::string& n : kept) EXPECT_EQ(std::count(now.begin(), now.end(), n), 1) << n;
    // Six names before, two stale ones removed and one new temporary: 6 - 2 + 1 = 5.
    ASSERT_EQ(now.size(), before.size() - gone.size() + 1);  // and the open save's own

    // A second save of the name while the first is open leaves the first one's file.
    IoHandle* h2 = IO_Open("PC:SAVES\\SEASON.1", 0x3A);
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(Listing(dir_ / "SAVES").size(), now.size() + 1);
    EXPECT_EQ(WriteString(h, "first"), 5);
    EXPECT_EQ(IO_Close(h), ENG_OK);
    // The second handle still works after the first close replaced the target, and its own close
    // replaces it again, so the last save to close wins.
    EXPECT_EQ(WriteString(h2, "second"), 6);
    EXPECT_EQ(IO_Close(h2), ENG_OK);
    EXPECT_EQ(ReadText(dir_ / "SAVES/SEASON.1"), "second");
    now = Listing(dir_ / "SAVES");
    // The three files that were to be kept plus the target: neither save may leave its temporary
    // behind.
    std::vector<std::string> want = kept;
    want.push_back("SEASON.1");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(now, want);
}

}  // namespace
