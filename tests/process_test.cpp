// Process creation: command-line splitting, waits, exit codes and priorities.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sysapi/process.h"
#include "sysapi/win_kernel.h"
#include "tests/support/io_env.h"

namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheRuntimeRules) {
    struct Case {
        const char* line;
        Args args;
    };
    const Case cases[] = {
        {"p \"a b c\" d e", {"p", "a b c", "d", "e"}},
        {"p \"ab\\\"c\" \"\\\\\" d", {"p", "ab\"c", "\\", "d"}},
        {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
        {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
        {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
        {"p a\"b\"\" c d", {"p", "ab\" c d"}},
        {"p \"\" x", {"p", "", "x"}},
        {"p \"open to the end", {"p", "open to the end"}},
        {"p\ta\t\tb  ", {"p", "a", "b"}},
        // The program: leading blanks skipped; quotes group, backslashes stay.
        {"   prog x", {"prog", "x"}},
        {"\"C:\\Program Files\\x\\\" y", {"C:\\Program Files\\x\\", "y"}},
        {"pro\"g r\"am", {"prog ram"}},
        {"", {}},
        {"  \t ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(sysapi::SplitCommandLine(c.line), c.args) << c.line;
}

// Holds the two handles of a started child. Nothing closes them on destruction, so a test calls
// Close when it is done.
struct Started {
    PROCESS_INFORMATION info{};
    BOOL ok = FALSE;
    // Does nothing when the start failed or the handles are already closed, because ok is cleared
    // after the first time.
    void Close() {
        if (!ok) return;
        EXPECT_TRUE(CloseHandle(info.hThread));
        EXPECT_TRUE(CloseHandle(info.hProcess));
        ok = FALSE;
    }
};

Started Start(const char* line, DWORD flags = 0, const char* dir = nullptr, void* env = nullptr) {
    // CreateProcessA takes a writable command line, so it gets a copy and not the caller's
    // literal.
    std::string copy(line);
    STARTUPINFOA si{};
    si.cb = 68;
    Started s;
    // With no application name given, the program is the first word of the command line.
    s.ok = CreateProcessA(nullptr, copy.data(), nullptr, nullptr, FALSE, flags, env, dir, &si, &s.info);
    return s;
}

DWORD ExitCode(HANDLE h) {
    // If the call fails without storing a code, this value is returned and does not match the
    // small codes the tests expect.
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    return code;
}

TEST(CreateProcess, ExitCodeAfterTheWaitOnEitherHandle) {
    Started s = Start("  /bin/sh -c \"exit 7\"");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(WaitForSingleObject(s.info.hThread, INFINITE), WAIT_OBJECT_0);
    // A timeout of 0 asks without blocking: the wait on the thread handle has already seen the
    // exit, so the process handle must be signalled too.
    EXPECT_EQ(WaitForSingleObject(s.info.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(s.info.hProcess), 7u);
    DWORD code;
    EXPECT_FALSE(GetExitCodeProcess(s.info.hThread, &code));  // not a process handle
    s.Close();
}

TEST(CreateProcess, RunningChildTimesOutAndReportsStillActive) {
    Started s = Start("sleep 30");
    ASSERT_TRUE(s.ok);
    // 259 is STILL_ACTIVE, the code Windows reports for a process that has not ended.
    EXPECT_EQ(ExitCode(s.info.hProcess), 259u);
    EXPECT_EQ(WaitForSingleObject(s.info.hProcess, 20), WAIT_TIMEOUT);
    // dwProcessId is the child's real pid, so the signal can be sent to it directly.
    ASSERT_EQ(kill(static_cast<pid_t>(s.info.dwProcessId), SIGTERM), 0);
    EXPECT_EQ(WaitForSingleObject(s.info.hProcess, INFINITE), WAIT_OBJECT_0);
    // Death by a signal is reported as the shell does it, 128 plus the signal number: 143 for
    // SIGTERM.
    EXPECT_EQ(ExitCode(s.info.hProcess), 128u + SIGTERM);
    s.Close();
}

TEST(CreateProcess, ConcurrentWaitersAllSeeTheOneExit) {
    // The short sleep gives the threads time to be waiting before the child exits.
    Started s = Start("/bin/sh -c \"sleep 0.2; exit 5\"");
    ASSERT_TRUE(s.ok);
    std::vector<std::thread> waiters;
    // Sized before the threads start, so no element moves, and each thread writes its own element
    // without a lock. The initial WAIT_FAILED shows up if a wait stores nothing.
    std::vector<DWORD> results(4, WAIT_FAILED);
    // The four waiters cover both handles with both kinds of wait: 0 and 2 use the process, 1 and
    // 3 the thread, and the first two wait without limit. The system hands out a child's exit
    // status once, so the waiters have to share it.
    for (int i = 0; i < 4; ++i) {
        HANDLE h = i % 2 ? s.info.hThread : s.info.hProcess;
        DWORD ms = i < 2 ? INFINITE : 60000;
        waiters.emplace_back([&results, i, h, ms] { results[i] = WaitForSingleObject(h, ms); });
    }
    for (auto& t : waiters) t.join();
    for (DWORD r : results) EXPECT_EQ(r, WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(s.info.hProcess), 5u);
    s.Close();
}

TEST(CreateProcess, ProgramsThatCannotStart) {
    PROCESS_INFORMATION info{};
    // A bare name, a full path, an empty line and blanks. The call itself has to fail, not a child
    // that ends with an error code.
    for (const char* line : {"qm-no-such-program-on-path", "/nonexistent/program a b", "", "   "}) {
        std::string copy(line);
        EXPECT_FALSE(CreateProcessA(nullptr, copy.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    nullptr, &info))
            << line;
    }
    std::string copy("/bin/true");
    EXPECT_FALSE(CreateProcessA(nullptr, copy.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                nullptr));
}

// Whether this process may lower nice values (tried on itself, then put back).
bool MayRaisePriority(int own) {
    // At -20 there is nothing lower to try: the system would clamp the value and report success.
    // Returning false there skips no case, since none asks for less than -20.
    if (own <= -20 || setpriority(PRIO_PROCESS, 0, own - 1) != 0) return false;
    setpriority(PRIO_PROCESS, 0, own);
    return true;
}

TEST(CreateProcess, PriorityClassBecomesTheNiceValue) {
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, 0);
    const bool may_raise = MayRaisePriority(own);
    struct Case {
        DWORD flags;
        int nice;
    };
    // The nice values are absolute, not offsets from ours. Without a class the child keeps our own
    // value, and when two classes are given here the idle one wins.
    const Case cases[] = {{IDLE_PRIORITY_CLASS, 19},        {NORMAL_PRIORITY_CLASS, 0},
                          {HIGH_PRIORITY_CLASS, -10},       {REALTIME_PRIORITY_CLASS, -20},
                          {0, own},                         {HIGH_PRIORITY_CLASS | IDLE_PRIORITY_CLASS, 19}};
    for (const Case& c : cases) {
        // Going below our own value needs a permission. From 0 without it, the -10 and -20 cases
        // are skipped and the rest still run.
        if (c.nice < own && !may_raise) continue;
        Started s = Start("sleep 30", c.flags);
        ASSERT_TRUE(s.ok);
        errno = 0;
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(s.info.dwProcessId)), c.nice) << c.flags;
        // The sleeper is killed and waited for, so it does not outlive its case.
        kill(static_cast<pid_t>(s.info.dwProcessId), SIGKILL);
        EXPECT_EQ(WaitForSingleObject(s.info.hProcess, INFINITE), WAIT_OBJECT_0);
        s.Close();
    }
}

TEST(CreateProcess, FolderAndEnvironmentOfTheChild) {
    ioenv::TempDir tmp;
    const std::string root = tmp.path();
    ASSERT_EQ(mkdir((root + "/Work").c_str(), 0755), 0);
    // A Windows-style folder name; the environment block replaces ours.
    const std::string dir = root + "\\WORK";
    // Entries end with a NUL and the block with one more, which the literal adds by itself. The
    // block has no PATH, but pwd, echo and exit are built into the shell.
    char env[] = "QM_A=hello\0QM_B=7\0";
    // The program named in the Windows style too.
    Started s = Start("\\BIN\\sh -c \"pwd > where; echo $QM_A > what; exit $QM_B\"", 0, dir.c_str(), env);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(WaitForSingleObject(s.info.hProcess, INFINITE), WAIT_OBJECT_0);
    // The exit code comes from QM_B, so the second entry of the block arrived as well.
    EXPECT_EQ(ExitCode(s.info.hProcess), 7u);
    s.Close();
    std::string where, what;
    std::ifstream(root + "/Work/where") >> where;
    std::ifstream(root + "/Work/what") >> what;
    // The folder was passed as \WORK but the child reports Work, the name on disk.
    EXPECT_EQ(where, root + "/Work");
    EXPECT_EQ(what, "hello");
}

TEST(CreateProcess, ChildWhoseHandlesWereClosedIsStillReaped) {
    Started s = Start("/bin/sh -c \"sleep 0.1\"");
    ASSERT_TRUE(s.ok);
    const pid_t pid = static_cast<pid_t>(s.info.dwProcessId);
    // Closed while the child still sleeps, so no wait through a handle can collect its exit.
    s.Close();
    // A zombie keeps its /proc entry; a reaped child loses it.
    std::string stat_path = "/proc/" + std::to_string(pid);
    struct stat st;
    // Looks every 10 ms, up to 3000 times, so about 30 seconds at most before the check below
    // fails.
    for (int tries = 0; stat(stat_path.c_str(), &st) == 0 && tries < 3000; ++tries) usleep(10000);
    EXPECT_NE(stat(stat_path.c_str(), &st), 0) << "the child was left as a zombie";
}

}  // namespace
