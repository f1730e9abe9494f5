// The timer system: period rules, the thread's life and the guarded task list.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "engine/platform/timers.h"
#include "sysapi/win_kernel.h"
#include "tests/support/held_lock.h"
#include "tests/support/wait_for.h"

namespace {

using namespace std::chrono_literals;

using testenv::WaitFor;

// Runs the timer system with real threads: a fixture sets it up for every test, shuts it down
// afterwards and insists that the thread has ended. A test fills a timer with MakeTimer, hangs
// tasks on the one shared list with TM_AddTask and starts the thread with TM_AddTimer. Callbacks
// run on that thread and report through atomics, which the test polls with WaitFor. The thread
// lives from the first registered timer to the last removed one, so timers and tasks on a test's
// stack are taken off before they go out of scope.
Timer MakeTimer(uint32_t max_period, uint32_t preferred) {
    Timer t;
    TM_InitTimer(&t);
    t.max_period = max_period;
    t.preferred_period = preferred;
    return t;
}

class Timers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TM_SetUp(), ENG_OK); }
    void TearDown() override {
        TM_ShutDown();
        EXPECT_FALSE(TM_ThreadRunning());
    }
};

TEST_F(Timers, PeriodRules) {
    // In the second row the maxima are 100 and 50 and both preferred values lie below 50, so the
    // larger, 30, wins. In the fourth, 60 exceeds the maximum of 40, and the period falls back to
    // 40, not to the other timer's 10.
    const struct {
        const char* what;
        uint32_t max1, pref1, max2, pref2;  // max2 == 0: one timer only
        uint32_t period;
    } cases[] = {
        {"preferred 0 gives the maximum", 33, 0, 0, 0, 33},
        {"largest preferred below every maximum", 100, 20, 50, 30, 30},
        {"preferred equal to the smallest maximum", 100, 50, 50, 10, 50},
        {"preferred above a maximum", 40, 10, 100, 60, 40},
        {"preferred below 10", 200, 5, 0, 0, 200},
    };
    for (const auto& c : cases) {
        Timer a = MakeTimer(c.max1, c.pref1);
        Timer b = MakeTimer(c.max2, c.pref2);
        ASSERT_EQ(TM_AddTimer(&a), ENG_OK) << c.what;
        if (c.max2) {
            ASSERT_EQ(TM_AddTimer(&b), ENG_OK) << c.what;
        }
        EXPECT_EQ(TM_GetPeriod(), c.period) << c.what;
        TM_RemoveTimer(&b);
        TM_RemoveTimer(&a);
        // The last period stays readable without a thread, yet it does not limit the next row: 40
        // is followed by 200.
        EXPECT_EQ(TM_GetPeriod(), c.period) << c.what << ": removing keeps the period";
        EXPECT_FALSE(TM_ThreadRunning()) << c.what;
    }
}

TEST_F(Timers, SetPeriodRefusesBelowTen) {
    Timer a = MakeTimer(33, 0);
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    EXPECT_EQ(TM_SetPeriod(9), ENG_ERR_FAILED);
    EXPECT_EQ(TM_GetPeriod(), 33u);
    // 10 is the lowest period accepted, and it replaces the 33 that came from the timer's maximum.
    EXPECT_EQ(TM_SetPeriod(10), ENG_OK);
    EXPECT_EQ(TM_GetPeriod(), 10u);
    TM_RemoveTimer(&a);
}

TEST_F(Timers, MaximumBelowTenIsRefusedWhileALongerPeriodIsInForce) {
    // As the first timer: the new thread's 1000 ms is in force.
    Timer tiny = MakeTimer(5, 0);
    // A maximum of 5 would call for a period of 5, which is under the floor of 10, so the timer is
    // turned down and left unlinked.
    EXPECT_EQ(TM_AddTimer(&tiny), ENG_ERR_FAILED);
    EXPECT_FALSE(LST_IsLinked(&tiny.node));
    EXPECT_FALSE(TM_ThreadRunning());
    // Beside a registered one: it stays as it was.
    Timer a = MakeTimer(33, 0);
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    EXPECT_EQ(TM_AddTimer(&tiny), ENG_ERR_FAILED);
    EXPECT_EQ(TM_GetPeriod(), 33u);
    EXPECT_TRUE(TM_ThreadRunning());
    TM_RemoveTimer(&tiny);  // was never registered: counts nothing
    EXPECT_TRUE(TM_ThreadRunning());
    TM_RemoveTimer(&a);
    EXPECT_FALSE(TM_ThreadRunning());
}

TEST_F(Timers, RemovingAnUnregisteredTimerKeepsTheCount) {
    Timer a = MakeTimer(33, 0), b = MakeTimer(50, 0), never = MakeTimer(40, 0);
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    ASSERT_EQ(TM_AddTimer(&b), ENG_OK);
    TM_RemoveTimer(&never);
    TM_RemoveTimer(&a);
    // Two timers were added and three removals follow, but only one of them hits a linked timer.
    // Counting all three would stop the thread under `b`.
    TM_RemoveTimer(&a);
    EXPECT_TRUE(TM_ThreadRunning()) << "b is still registered";
    TM_RemoveTimer(&b);
    EXPECT_FALSE(TM_ThreadRunning());
}

TEST_F(Timers, SetUpTwiceKeepsTheTimers) {
    Timer a = MakeTimer(33, 0);
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    EXPECT_EQ(TM_SetUp(), ENG_OK);
    EXPECT_TRUE(TM_ThreadRunning());
    EXPECT_EQ(TM_GetPeriod(), 33u);
    Timer b = MakeTimer(100, 20);
    ASSERT_EQ(TM_AddTimer(&b), ENG_OK);
    EXPECT_EQ(TM_GetPeriod(), 20u) << "a's maximum still counts";
    TM_RemoveTimer(&b);
    EXPECT_TRUE(TM_ThreadRunning());
    TM_RemoveTimer(&a);
    EXPECT_FALSE(TM_ThreadRunning());
}

TEST_F(Timers, SetUpAfterShutDownDropsWhatWasRegistered) {
    Timer a = MakeTimer(33, 0), b = MakeTimer(50, 0);
    Task old_task;
    TSK_InitTask(&old_task);
    old_task.callback = [](Task*) {};
    TM_AddTask(&a, &old_task);
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    ASSERT_EQ(TM_AddTimer(&b), ENG_OK);
    // Both timers and the task are still linked here. By the end of the next TM_SetUp their nodes
    // must be unlinked, or the late removals below would work on stale links.
    TM_ShutDown();
    ASSERT_EQ(TM_SetUp(), ENG_OK);
    EXPECT_FALSE(LST_IsLinked(&a.node));
    EXPECT_FALSE(LST_IsLinked(&old_task.node));

    // Removing the old ones afterwards must not touch the new lists.
    Timer c = MakeTimer(40, 0);
    Task new_task;
    TSK_InitTask(&new_task);
    new_task.callback = [](Task*) {};
    TM_AddTask(&c, &new_task);
    ASSERT_EQ(TM_AddTimer(&c), ENG_OK);
    TM_RemoveTimer(&a);
    TM_RemoveTimer(&b);
    TSK_Remove(&old_task);
    EXPECT_TRUE(TM_ThreadRunning()) << "c is still registered";
    EXPECT_EQ(LST_Count(&TM_TaskList()->head), 1u);
    TM_RemoveTimer(&c);
    EXPECT_FALSE(TM_ThreadRunning());
    TSK_Remove(&new_task);
    EXPECT_TRUE(LST_IsEmpty(&TM_TaskList()->head));
}

// ProbeCallback gets only the Task pointer and casts it to Probe, so `task` has to stay the first
// member. The other fields are atomic because the timer thread writes them while the test reads.
struct Probe {
    Task task;
    std::atomic<int> runs{0};
    std::atomic<DWORD> thread{0};
};

void ProbeCallback(Task* t) {
    auto* p = reinterpret_cast<Probe*>(t);
    // The thread id is stored before the count goes up, so whoever sees a new count also reads the
    // id of that run or a later one.
    p->thread = GetCurrentThreadId();
    ++p->runs;
}

void InitProbe(Probe* p, uint32_t pri = 0) {
    TSK_InitTask(&p->task);
    p->task.callback = &ProbeCallback;
    p->task.node.pri = pri;
}

TEST_F(Timers, TasksRunOnTheTimerThreadAndEachFirstTimerStartsANewOne) {
    Probe p;
    InitProbe(&p);
    Timer a = MakeTimer(33, 0);
    TM_AddTask(&a, &p.task);
    EXPECT_EQ(p.task.owner, TM_TaskList());
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    ASSERT_TRUE(WaitFor([&] { return p.runs.load() >= 2; }));
    const DWORD first = p.thread.load();
    EXPECT_NE(first, GetCurrentThreadId());
    TM_RemoveTimer(&a);
    EXPECT_FALSE(TM_ThreadRunning());
    // The thread has ended, so this count cannot move until the timer is added again. The task
    // itself stayed on the list, which is why it runs again without a second TM_AddTask.
    const int runs = p.runs.load();
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    ASSERT_TRUE(WaitFor([&] { return p.runs.load() > runs; }));
    EXPECT_NE(p.thread.load(), first);
    EXPECT_NE(p.thread.load(), GetCurrentThreadId());
    TSK_Remove(&p.task);
    TM_RemoveTimer(&a);
}

TEST_F(Timers, LockedTaskListIsNotRun) {
    Probe p;
    InitProbe(&p);
    // This timer is never registered, so no thread runs the list and the counts below are exact.
    Timer a = MakeTimer(1000, 0);
    TM_AddTask(&a, &p.task);
    TM_LockTasks();
    TSK_RunList(TM_TaskList());
    EXPECT_EQ(p.runs.load(), 0);
    TM_UnlockTasks();
    TM_UnlockTasks();  // not below 0
    TSK_RunList(TM_TaskList());
    EXPECT_EQ(p.runs.load(), 1);
    TSK_Remove(&p.task);
    EXPECT_TRUE(LST_IsEmpty(&TM_TaskList()->head));
}

TEST_F(Timers, BusyTaskListIsSkippedNotWaitedFor) {
    Probe p;
    InitProbe(&p);
    Timer a = MakeTimer(1000, 0);
    TM_AddTask(&a, &p.task);
    ASSERT_NE(TM_TaskList()->guard, nullptr);
    std::optional<testenv::HeldElsewhere> busy;
    busy.emplace(*TM_TaskList()->guard);
    // The run gets a thread of its own, so one that blocks on the guard costs five seconds instead
    // of hanging the test.
    auto run = std::async(std::launch::async, [] { TSK_RunList(TM_TaskList()); });
    const bool returned = run.wait_for(5s) == std::future_status::ready;
    busy.reset();  // lets a blocked run finish before the verdict
    run.wait();
    EXPECT_TRUE(returned) << "the run waited for the list";
    EXPECT_EQ(p.runs.load(), 0);
    TSK_RunList(TM_TaskList());
    EXPECT_EQ(p.runs.load(), 1);
    TSK_Remove(&p.task);
}

// A task that lingers inside the timer thread's walk.
struct SlowTask {
    // First member, because SlowCallback casts the Task pointer back to SlowTask.
    Task task;
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
};

void SlowCallback(Task* t) {
    auto* s = reinterpret_cast<SlowTask*>(t);
    if (s->finished) return;
    s->inside = true;
    std::this_thread::sleep_for(50ms);
    s->finished = true;
}

TEST_F(Timers, RemovingATimerTaskWaitsForTheWalk) {
    SlowTask slow;
    TSK_InitTask(&slow.task);
    slow.task.callback = &SlowCallback;
    // The higher priority is walked first, so `slow` at 10 runs before `other` at 5.
    slow.task.node.pri = 10;
    Probe other;
    InitProbe(&other, 5);
    Timer a = MakeTimer(20, 0);
    TM_AddTask(&a, &slow.task);
    TM_AddTask(&a, &other.task);
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    ASSERT_TRUE(WaitFor([&] { return slow.inside.load(); }));
    TSK_Remove(&other.task);  // the walk is on `slow`; `other` is next in it
    // TSK_Remove may return only once the walk is over; unlinking `other` earlier could pull the
    // node from under the thread's next step.
    EXPECT_TRUE(slow.finished.load());
    EXPECT_FALSE(LST_IsLinked(&other.task.node));
    TSK_Remove(&slow.task);
    TM_RemoveTimer(&a);
}

TEST_F(Timers, StoppingWakesASleepingThread) {
    static Timer a = MakeTimer(0xFFFFFFFFu, 0);  // static: the remover may outlive a failure
    static std::atomic<bool> removed;
    removed = false;
    ASSERT_EQ(TM_AddTimer(&a), ENG_OK);
    ASSERT_EQ(TM_SetPeriod(600000), ENG_OK);  // ten minutes
    // Removal waits for the thread to end, so it runs detached: if the sleeping thread missed the
    // stop, the bounded wait below would report it.
    std::thread([] {
        TM_RemoveTimer(&a);
        removed = true;
    }).detach();
    ASSERT_TRUE(WaitFor([] { return removed.load(); })) << "the thread slept through the stop";
}

TEST_F(Timers, AShorterPeriodAppliesToASleepingThread) {
    Probe p;
    InitProbe(&p);
    Timer slow = MakeTimer(0xFFFFFFFFu, 0);
    TM_AddTask(&slow, &p.task);
    ASSERT_EQ(TM_AddTimer(&slow), ENG_OK);
    ASSERT_EQ(TM_SetPeriod(600000), ENG_OK);
    ASSERT_TRUE(WaitFor([&] { return p.runs.load() >= 1; }));
    Timer fast = MakeTimer(20, 0);
    ASSERT_EQ(TM_AddTimer(&fast), ENG_OK);
    // Two more runs can only come this soon if adding `fast` wakes the thread and brings the
    // period down to 20.
    EXPECT_TRUE(WaitFor([&] { return p.runs.load() >= 3; }));
    TSK_Remove(&p.task);
    TM_RemoveTimer(&fast);
    TM_RemoveTimer(&slow);
}

}  // namespace
