#include "engine/platform/timers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sysapi/win_kernel.h"

[[maybe_unused]] static const char kTimerId[] = "$ID Timer System V1.0 $";

namespace {

constexpr uint32_t kDefaultPeriod = 1000;
constexpr uint32_t kMinPeriod = 10;

// Shared with the timer thread. stop and period are guarded by `mutex`, on whose
// condition the thread sleeps; the task list by its own guard.
struct TimerThread {
    TaskList* list = nullptr;
    bool stop = false;
    bool finished = false;
    uint32_t period = kDefaultPeriod;
    bool started = false;
    HANDLE handle = nullptr;
    DWORD id = 0;
    bool running = false;
    std::mutex mutex;
    std::condition_variable wake;
};

struct TimerSystem {
    bool set_up = false;
    ListNode timers{};  // next stays null until the first set-up
    uint32_t count = 0;
    TaskList tasks{};
    TaskList* task_list = &tasks;
    uint32_t period = kDefaultPeriod;
    std::recursive_mutex guard;  // the timer task list and the timer list
    TimerThread thread;
};

// Never destroyed: a timer thread may still be about when the process exits.
TimerSystem& TM() {
    static TimerSystem* tm = new TimerSystem;
    return *tm;
}

DWORD WINAPI TM_ThreadMain(LPVOID arg) {
    auto* st = static_cast<TimerThread*>(arg);
    std::unique_lock<std::mutex> lock(st->mutex);
    st->started = true;
    st->finished = false;
    while (!st->stop) {
        lock.unlock();
        TSK_RunList(st->list);
        lock.lock();
        // The period is read again on every wake-up, so a new period applies at once.
        const auto ran = std::chrono::steady_clock::now();
        while (!st->stop && std::chrono::steady_clock::now() < ran + std::chrono::milliseconds(st->period))
            st->wake.wait_until(lock, ran + std::chrono::milliseconds(st->period));
    }
    st->finished = true;
    return 0;
}

void SetThreadPeriod(uint32_t ms) {
    TimerThread& st = TM().thread;
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        st.period = ms;
    }
    st.wake.notify_all();
}

uint32_t ThreadPeriod() {
    TimerThread& st = TM().thread;
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.period;
}

EngineResult TM_StartThread(TaskList* list) {
    TimerThread& st = TM().thread;
    if (st.running) return ENG_OK;
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        st.list = list;
        st.stop = false;
        st.finished = false;
        st.started = false;
        st.period = kDefaultPeriod;
    }
    st.handle = CreateThread(nullptr, 4096, &TM_ThreadMain, &st, 0, &st.id);
    if (!st.handle) return ENG_ERR_FAILED;
    SetThreadPriority(st.handle, THREAD_PRIORITY_HIGHEST);
    st.running = true;
    return ENG_OK;
}

// Wakes the thread and waits until it has ended, so that a new thread never
// shares the state with an old one.
void TM_StopThread() {
    TimerThread& st = TM().thread;
    if (!st.running) return;
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        st.stop = true;
    }
    st.wake.notify_all();
    WaitForSingleObject(st.handle, INFINITE);
    CloseHandle(st.handle);
    st.handle = nullptr;
    st.running = false;
}

EngineResult TM_UpdatePeriod() {
    TimerSystem& tm = TM();
    if (LST_IsEmpty(&tm.timers)) return ENG_OK;
    uint32_t smallest_max = 0xFFFFFFFFu;
    uint32_t largest_preferred = 0;
    for (ListNode* n = tm.timers.next; n != &tm.timers; n = n->next) {
        const Timer* t = reinterpret_cast<const Timer*>(n);
        if (t->max_period < smallest_max) smallest_max = t->max_period;
        if (t->preferred_period > largest_preferred) largest_preferred = t->preferred_period;
    }
    EngineResult r = ENG_OK;
    if (largest_preferred < smallest_max && largest_preferred >= kMinPeriod) {
        SetThreadPeriod(largest_preferred);
    } else if (smallest_max >= kMinPeriod) {
        SetThreadPeriod(smallest_max);
    } else if (ThreadPeriod() > smallest_max) {
        r = ENG_ERR_FAILED;  // too short to honour; the period in force stays
    }
    tm.period = ThreadPeriod();
    return r;
}

// Unlinks every node, leaving each self-linked, so that a timer or task left
// from before a shut-down never writes into the new lists.
void DropAll(ListNode* head) {
    if (!head->next) return;
    while (!LST_IsEmpty(head)) LST_Remove(head->next);
}

}  // namespace

EngineResult TM_SetUp() {
    TimerSystem& tm = TM();
    if (tm.set_up) return ENG_OK;
    DropAll(&tm.timers);
    DropAll(&tm.tasks.head);
    LST_InitList(&tm.timers);
    TSK_InitList(&tm.tasks);
    tm.tasks.guard = &tm.guard;
    tm.count = 0;
    tm.set_up = true;
    return ENG_OK;
}

void TM_ShutDown() {
    TimerSystem& tm = TM();
    if (!tm.set_up) return;
    TM_StopThread();
    tm.set_up = false;
}

void TM_InitTimer(Timer* timer) { LST_InitNode(&timer->node); }

EngineResult TM_AddTimer(Timer* timer) {
    TimerSystem& tm = TM();
    if (tm.count == 0) {
        EngineResult r = TM_StartThread(tm.task_list);
        if (r != ENG_OK) {
            TM_StopThread();
            return r;
        }
        tm.period = ThreadPeriod();
    }
    std::lock_guard<std::recursive_mutex> hold(tm.guard);
    LST_InsertBefore(&tm.timers, &timer->node);
    EngineResult r = TM_UpdatePeriod();
    if (r == ENG_OK) {
        ++tm.count;
        return ENG_OK;
    }
    LST_Remove(&timer->node);
    if (tm.count == 0) TM_StopThread();
    return r;
}

void TM_RemoveTimer(Timer* timer) {
    TimerSystem& tm = TM();
    {
        std::lock_guard<std::recursive_mutex> hold(tm.guard);
        if (!LST_IsLinked(&timer->node)) return;  // never registered, or removed already
        LST_Remove(&timer->node);
        if (tm.count > 0) --tm.count;
    }
    if (tm.count == 0) TM_StopThread();
}

void TM_AddTask(Timer* /*timer*/, Task* task) { TSK_AddToList(TM().task_list, task); }

void TM_LockTasks() { TSK_LockList(TM().task_list); }

void TM_UnlockTasks() { TSK_UnlockList(TM().task_list); }

EngineResult TM_SetPeriod(uint32_t ms) {
    if (ms < kMinPeriod) return ENG_ERR_FAILED;
    SetThreadPeriod(ms);
    TM().period = ms;
    return ENG_OK;
}

uint32_t TM_GetPeriod() { return TM().period; }

TaskList* TM_TaskList() { return TM().task_list; }

bool TM_ThreadRunning() { return TM().thread.running; }
