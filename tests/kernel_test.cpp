// Threads, suspend counts, waits, handles and the millisecond clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "sysapi/sysapi_kernel_test.h"
#include "sysapi/win_kernel.h"
#include "tests/support/wait_for.h"

namespace {


using testenv::WaitFor;

// Runs small worker threads against the Win32-style thread, wait, handle and clock functions and
// checks their return values. The workers share a structure of atomics with the test, which steers
// them through flags and watches them with WaitFor, so most steps follow from observed state and
// not from timing. Short timed waits show that a thread has not moved on. SuspendThread and
// ResumeThread return the count from before the call, and the tests use that to follow the
// suspension state. The later tests cover bad handles, a replaceable clock, timer periods and
// process exit.
struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    std::atomic<bool> done{false};
};

DWORD WINAPI GatedThread(LPVOID arg) {
    auto* g = static_cast<Gate*>(arg);
    g->entered = true;
    while (!g->open) std::this_thread::yield();
    // The last access to the gate: a test that has seen `done` may free it.
    g->done = true;
    return 0;
}

TEST(Thread, CreatedSuspendedDoesNotStartUntilResumed) {
    Gate g;
    // Opened beforehand, so that only the suspension can hold the thread back.
    g.open = true;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, &GatedThread, &g, CREATE_SUSPENDED, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(h, 30), WAIT_TIMEOUT);
    EXPECT_FALSE(g.entered);
    // A second suspension needs a second resume.
    EXPECT_EQ(SuspendThread(h), 1u);
    // The count was raised from 1 to 2, so this returns 2 and leaves 1, and the thread still
    // waits. The next resume returns 1, leaves 0 and lets it run.
    EXPECT_EQ(ResumeThread(h), 2u);
    EXPECT_EQ(WaitForSingleObject(h, 30), WAIT_TIMEOUT);
    EXPECT_FALSE(g.entered);
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(g.done);
    EXPECT_EQ(ResumeThread(h), 0u);  // not suspended: nothing to undo
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(CloseHandle(h));
}

TEST(Thread, WaitTimesOutWhileRunningAndSucceedsOnceEnded) {
    Gate g;
    HANDLE h = CreateThread(nullptr, 0, &GatedThread, &g, 0, nullptr);
    ASSERT_NE(h, nullptr);
    // Makes sure the thread is inside its loop, so the timeouts below are those of a running
    // thread.
    ASSERT_TRUE(WaitFor([&] { return g.entered.load(); }));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
    g.open = true;
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
}

// The background-reader pattern: the main thread hands over a request and
// resumes; the worker serves it, clears it and suspends itself.
struct Worker {
    // Read by the worker itself, so it must be set before the worker first runs.
    HANDLE self = nullptr;
    std::atomic<int> request{0};  // 0 idle, -1 quit, else a value to add
    std::atomic<int> total{0};
};

DWORD WINAPI WorkerThread(LPVOID arg) {
    auto* w = static_cast<Worker*>(arg);
    for (;;) {
        int r = w->request.load();
        if (r == -1) return 0;
        w->total += r;
        // Cleared before the suspension: the test waits for 0 before it posts again and resumes,
        // so a worker that slept with the request still set would leave both sides waiting.
        w->request = 0;
        SuspendThread(w->self);
    }
}

TEST(Thread, SelfSuspendAndResumeHandshake) {
    Worker w;
    // Starts suspended so that w.self is stored before the worker uses it. This also gives the
    // first round a count of 1 to resume, as in later rounds.
    w.self = CreateThread(nullptr, 0, &WorkerThread, &w, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(w.self, nullptr);
    int expected = 0;
    for (int i = 1; i <= 200; ++i) {
        ASSERT_TRUE(WaitFor([&] { return w.request.load() == 0; }));
        w.request = i;
        expected += i;
        // The worker may still be on its way to suspending itself.
        DWORD prev;
        while ((prev = ResumeThread(w.self)) == 0) std::this_thread::yield();
        ASSERT_EQ(prev, 1u);
    }
    // The last value must be taken and cleared before -1 is stored; otherwise the worker could
    // miss that value or overwrite the quit request with 0.
    ASSERT_TRUE(WaitFor([&] { return w.request.load() == 0; }));
    w.request = -1;
    while (ResumeThread(w.self) == 0) std::this_thread::yield();
    EXPECT_EQ(WaitForSingleObject(w.self, INFINITE), WAIT_OBJECT_0);
    // The sum of 1 to 200, 20100: each request was added exactly once.
    EXPECT_EQ(w.total.load(), expected);
    EXPECT_TRUE(CloseHandle(w.self));
}

struct SelfSuspender {
    HANDLE self = nullptr;
    std::atomic<bool> go{false};
    // 99 stands for not written yet, and the final check for at most 1 would reject it.
    std::atomic<DWORD> previous{99};
};

DWORD WINAPI SelfSuspendThread(LPVOID arg) {
    auto* s = static_cast<SelfSuspender*>(arg);
    while (!s->go) std::this_thread::yield();
    s->previous = SuspendThread(s->self);
    return 0;
}

TEST(Thread, SuspendOfARunningThreadCountsUntilItSuspendsItself) {
    SelfSuspender s;
    // The thread may run before CreateThread's result is stored, so it spins on `go`, which is set
    // only after `self` holds the handle.
    s.self = CreateThread(nullptr, 0, &SelfSuspendThread, &s, 0, nullptr);
    ASSERT_NE(s.self, nullptr);
    EXPECT_EQ(SuspendThread(s.self), 0u);  // counted only: the thread goes on
    s.go = true;
    // Its own suspension makes the count 2: one resume is not enough.
    ASSERT_TRUE(WaitFor([&] {
        // Reads the count by resuming. A result of 2 means both suspensions were in place, and one
        // is now left to hold the thread.
        DWORD prev = ResumeThread(s.self);
        if (prev == 2u) return true;
        // That resume took the count from 1 to 0, so it is raised again. If the thread suspends
        // itself in between, it sees 0 instead of 1, and this call still brings the count to 2.
        if (prev == 1u) SuspendThread(s.self);  // not there yet: put the count back
        return false;
    }));
    EXPECT_EQ(WaitForSingleObject(s.self, 30), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(s.self), 1u);
    EXPECT_EQ(WaitForSingleObject(s.self, INFINITE), WAIT_OBJECT_0);
    EXPECT_LE(s.previous.load(), 1u);  // 1 unless a probing resume came first
    EXPECT_TRUE(CloseHandle(s.self));
}

DWORD WINAPI DeepStackThread(LPVOID arg) {
    volatile char big[256 * 1024];
    // Writes through the whole 256 KB, far beyond the 4096 bytes requested; volatile keeps the
    // writes from being dropped. Index 1024 is a multiple of 512, so it is written, and 1024 cut
    // to a char is 0, which replaces the starting -1 in `out`.
    for (size_t i = 0; i < sizeof big; i += 512) big[i] = static_cast<char>(i);
    *static_cast<int*>(arg) = big[1024];
    return 0;
}

TEST(Thread, RequestedStackSizeIsOnlyALowerBound) {
    int out = -1;
    HANDLE h = CreateThread(nullptr, 4096, &DeepStackThread, &out, 0, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(out, 0);
    CloseHandle(h);
}

struct Ids {
    std::atomic<DWORD> first{0}, second{0};
};

DWORD WINAPI IdThread(LPVOID arg) {
    auto* ids = static_cast<Ids*>(arg);
    ids->first = GetCurrentThreadId();
    ids->second = GetCurrentThreadId();
    return 0;
}

TEST(Thread, IdsAreStableDistinctAndNeverZero) {
    const DWORD main_id = GetCurrentThreadId();
    EXPECT_NE(main_id, 0u);
    EXPECT_EQ(GetCurrentThreadId(), main_id);
    Ids ids;
    DWORD created = 0;
    HANDLE h = CreateThread(nullptr, 0, &IdThread, &ids, 0, &created);
    ASSERT_NE(h, nullptr);
    // The ids are compared only after the thread has ended, when both of its stores are certain to
    // be done.
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_EQ(ids.first.load(), created);
    EXPECT_EQ(ids.second.load(), created);
    EXPECT_NE(created, main_id);
    DWORD other = 0;
    // A thread not made by CreateThread must get an id of its own too. The join makes it valid to
    // read the plain variable `other` afterwards.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, main_id);
    EXPECT_NE(other, created);
}

TEST(Thread, PriorityIsKept) {
    Gate g;
    g.open = true;
    // Suspended, so the priority is read and changed before the thread can finish.
    HANDLE h = CreateThread(nullptr, 0, &GatedThread, &g, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_HIGHEST);
    ResumeThread(h);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
}

TEST(Thread, ClosingTheHandleLetsARunningThreadFinish) {
    auto* g = new Gate;  // outlives the handle; freed once the thread is done
    HANDLE h = CreateThread(nullptr, 0, &GatedThread, g, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(WaitFor([&] { return g->entered.load(); }));
    EXPECT_TRUE(CloseHandle(h));
    // The handle is gone at once...
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(h));
    // ...and the thread goes on to its end.
    g->open = true;
    // The handle can no longer be waited on, so the end is seen through the gate, and only then is
    // the gate freed.
    EXPECT_TRUE(WaitFor([&] { return g->done.load(); }));
    delete g;
}

TEST(Handle, BadHandlesFail) {
    int not_an_object = 0;
    // The third entry points to real memory that was never a handle, so a check for null or
    // INVALID_HANDLE_VALUE alone would not reject it.
    const HANDLE bad[] = {nullptr, INVALID_HANDLE_VALUE, &not_an_object};
    for (HANDLE h : bad) {
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_FALSE(CloseHandle(h));
        // Failure needs a value apart from 0, which means a thread that was not suspended.
        EXPECT_EQ(ResumeThread(h), 0xFFFFFFFFu);
        EXPECT_EQ(SuspendThread(h), 0xFFFFFFFFu);
        EXPECT_FALSE(SetThreadPriority(h, THREAD_PRIORITY_HIGHEST));
        EXPECT_EQ(GetThreadPriority(h), 0x7FFFFFFF);
    }
}

// A global, because the time source is a plain function pointer and cannot carry state.
uint32_t g_fake_now = 0;
uint32_t FakeClock() { return g_fake_now; }

TEST(Clock, TheMillisecondClockCanBeReplaced) {
    sysapi::SetTimeSource(&FakeClock);
    g_fake_now = 0xFFFFFFF0u;
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10.
    g_fake_now += 0x20;  // wraps like the real one
    EXPECT_EQ(timeGetTime(), 0x10u);
    // Null brings the real clock back; without this, later tests would run on the frozen one.
    sysapi::SetTimeSource(nullptr);
    const DWORD a = timeGetTime();
    Sleep(5);
    const DWORD b = timeGetTime();
    // Unsigned subtraction gives the right distance even if the clock wraps between the two
    // readings.
    EXPECT_GE(b - a, 1u);  // the real clock moves again
    EXPECT_LT(b - a, 60u * 1000u);
}

TEST(Clock, MultimediaTimerCapsAndPeriods) {
    TIMECAPS caps{};
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(caps.wPeriodMax, 1000000u);
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), static_cast<MMRESULT>(TIMERR_NOCANDO));
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps - 1), static_cast<MMRESULT>(TIMERR_NOCANDO));
    // Both ends of the range and the value just outside each of them.
    const struct {
        UINT period;
        MMRESULT result;
    } cases[] = {{0, TIMERR_NOCANDO}, {1, TIMERR_NOERROR}, {1000000, TIMERR_NOERROR}, {1000001, TIMERR_NOCANDO}};
    for (const auto& c : cases) {
        EXPECT_EQ(timeBeginPeriod(c.period), c.result) << c.period;
        // Each accepted begin is matched by an end, so no period stays requested.
        EXPECT_EQ(timeEndPeriod(c.period), c.result) << c.period;
    }
}

TEST(ExitProcessDeathTest, FlushesStdioAndRunsExitHandlers) {
    // The process id keeps test runs at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "kernel_exit_flush." + std::to_string(getpid()) + ".txt";
    // Removes any leftover, so the text read below can only come from this run.
    std::remove(path.c_str());
    // The block runs in a child process. Its 8 bytes fit the 4096-byte buffer and the file is
    // never closed there, so they reach the disk only if ExitProcess flushes stdio. The handler's
    // line on stderr shows that atexit functions ran as well.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            FILE* f = std::fopen(path.c_str(), "w");
            std::setvbuf(f, nullptr, _IOFBF, 4096);
            std::fputs("buffered", f);
            ExitProcess(7);
        },
        ::testing::ExitedWithCode(7), "exit handler ran");
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[32] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    std::fclose(f);
    EXPECT_STREQ(buf, "buffered");
    std::remove(path.c_str());
}

}  // namespace
