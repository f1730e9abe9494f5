// Threads on pthreads, with Win32-style suspend counts.
//
// A suspend count only holds a thread back at two points: before it starts
// (CREATE_SUSPENDED) and when it suspends itself. SuspendThread on another
// running thread only raises the count, which takes effect at that thread's
// next self-suspension: POSIX cannot stop a thread from outside.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sysapi/kernel_object.h"
#include "sysapi/win_kernel.h"

namespace sysapi {
namespace {

constexpr int kPriorityError = 0x7FFFFFFF;
constexpr DWORD kResumeError = 0xFFFFFFFFu;

std::atomic<DWORD> g_next_id{1};

struct ThreadObject final : KernelObject {
    ThreadObject() : KernelObject(KernelKind::Thread) {}

    DWORD Wait(DWORD ms) override {
        std::unique_lock<std::mutex> lock(mutex);
        auto ended = [this] { return finished; };
        if (ms == INFINITE) {
            cv.wait(lock, ended);
            return WAIT_OBJECT_0;
        }
        return cv.wait_for(lock, std::chrono::milliseconds(ms), ended) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    // Blocks the calling thread (this one) until its suspend count is 0.
    void HoldWhileSuspended(std::unique_lock<std::mutex>& lock) {
        cv.wait(lock, [this] { return suspend_count == 0; });
    }

    std::mutex mutex;
    std::condition_variable cv;
    DWORD suspend_count = 0;
    bool finished = false;
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
    DWORD id = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID param = nullptr;
};

thread_local ThreadObject* t_self = nullptr;
thread_local DWORD t_id = 0;

void* ThreadEntry(void* arg) {
    auto* self = static_cast<ThreadObject*>(arg);
    t_self = self;
    t_id = self->id;
    {
        std::unique_lock<std::mutex> lock(self->mutex);
        self->HoldWhileSuspended(lock);
    }
    self->start(self->param);
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->finished = true;
    }
    self->cv.notify_all();
    t_self = nullptr;
    ReleaseKernelObject(self);  // the running thread's reference
    return nullptr;
}

// The thread a handle names, with a reference, or null.
ThreadObject* AcquireThread(HANDLE handle) {
    KernelObject* obj = AcquireKernelObject(handle);
    if (obj && obj->kind != KernelKind::Thread) {
        ReleaseKernelObject(obj);
        return nullptr;
    }
    return static_cast<ThreadObject*>(obj);
}

size_t DefaultStackSize() {
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_attr_init(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

}  // namespace
}  // namespace sysapi

using sysapi::ThreadObject;

HANDLE CreateThread(void* /*security*/, size_t stack_size, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, DWORD* thread_id) {
    if (!start) return nullptr;
    auto* t = new ThreadObject;
    t->start = start;
    t->param = param;
    t->id = sysapi::g_next_id.fetch_add(1);
    t->suspend_count = (flags & CREATE_SUSPENDED) ? 1 : 0;
    t->refs.fetch_add(1);  // held by the running thread until it ends

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete t;
        return nullptr;
    }
    // A requested size is a lower bound only.
    size_t size = std::max(stack_size, sysapi::DefaultStackSize());
    if (size) pthread_attr_setstacksize(&attr, size);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t native;
    int rc = pthread_create(&native, &attr, &sysapi::ThreadEntry, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete t;
        return nullptr;
    }
    if (thread_id) *thread_id = t->id;
    return sysapi::HandleOf(t);
}

DWORD ResumeThread(HANDLE thread) {
    ThreadObject* t = sysapi::AcquireThread(thread);
    if (!t) return sysapi::kResumeError;
    DWORD previous;
    {
        std::lock_guard<std::mutex> lock(t->mutex);
        previous = t->suspend_count;
        if (t->suspend_count > 0) --t->suspend_count;
    }
    if (previous == 1) t->cv.notify_all();
    sysapi::ReleaseKernelObject(t);
    return previous;
}

DWORD SuspendThread(HANDLE thread) {
    ThreadObject* t = sysapi::AcquireThread(thread);
    if (!t) return sysapi::kResumeError;
    DWORD previous;
    {
        std::unique_lock<std::mutex> lock(t->mutex);
        previous = t->suspend_count++;
        if (t == sysapi::t_self) t->HoldWhileSuspended(lock);
    }
    sysapi::ReleaseKernelObject(t);
    return previous;
}

// Stored only: changing the scheduling of one thread is not done here.
BOOL SetThreadPriority(HANDLE thread, int priority) {
    ThreadObject* t = sysapi::AcquireThread(thread);
    if (!t) return FALSE;
    t->priority.store(priority);
    sysapi::ReleaseKernelObject(t);
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    ThreadObject* t = sysapi::AcquireThread(thread);
    if (!t) return sysapi::kPriorityError;
    int p = t->priority.load();
    sysapi::ReleaseKernelObject(t);
    return p;
}

DWORD GetCurrentThreadId() {
    if (sysapi::t_id == 0) sysapi::t_id = sysapi::g_next_id.fetch_add(1);
    return sysapi::t_id;
}
