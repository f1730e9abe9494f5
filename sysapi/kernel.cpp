// Kernel objects and their handles, waits, time and process exit.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "sysapi/kernel_object.h"
#include "sysapi/sysapi_kernel_test.h"
#include "sysapi/win_kernel.h"

namespace sysapi {
namespace {

// A handle is the object's own address, so a lookup only compares pointers and never reads memory
// behind a stale one. The mutex guards the set.
struct HandleTable {
    std::mutex mutex;
    std::unordered_set<const void*> live;
};

// Never destroyed: objects with static storage may unregister during exit.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

// Takes the handle's entry out of the table; the caller owns its reference.
KernelObject* TakeHandle(HANDLE handle) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.live.find(handle);
    if (it == t.live.end()) return nullptr;
    // With the entry gone, a second close of the same handle finds nothing, so the handle's
    // reference is dropped only once.
    t.live.erase(it);
    return static_cast<KernelObject*>(handle);
}

}  // namespace

void RegisterKernelObject(KernelObject* obj) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.live.insert(obj);
}

void UnregisterKernelObject(KernelObject* obj) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Erasing a missing entry does nothing, which is what happens when CloseHandle has already
    // taken the object out.
    t.live.erase(obj);
}

void ReleaseKernelObject(KernelObject* obj) {
    // Call this without holding the table lock: the delete runs ~KernelObject, which locks that
    // same non-recursive mutex.
    if (obj && obj->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete obj;
}

KernelObject* AcquireKernelObject(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.live.count(handle)) return nullptr;
    auto* obj = static_cast<KernelObject*>(handle);
    // An object whose last reference is going is about to leave the table.
    int n = obj->refs.load(std::memory_order_acquire);
    // Raises the count only from a nonzero value; a failed exchange reloads n. The held lock keeps
    // the memory valid, because a dying object must take it to unregister before it is freed.
    while (n > 0 && !obj->refs.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) {
    }
    return n > 0 ? obj : nullptr;
}

namespace {

uint32_t MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The sum is made in 64 bits and then cut to 32, so the count wraps after about 49.7 days. 5 s
    // and 250000000 ns give 5250.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

std::atomic<TimeSource> g_time_source{&MonotonicMs};

}  // namespace

void SetTimeSource(TimeSource source) { g_time_source.store(source ? source : &MonotonicMs); }

}  // namespace sysapi

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    // The extra reference keeps the object alive through the wait, even if another thread closes
    // the handle meanwhile.
    sysapi::KernelObject* obj = sysapi::AcquireKernelObject(handle);
    if (!obj) return WAIT_FAILED;
    DWORD r = obj->Wait(ms);
    sysapi::ReleaseKernelObject(obj);
    return r;
}

BOOL CloseHandle(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) return FALSE;
    sysapi::KernelObject* obj = sysapi::TakeHandle(handle);
    if (!obj) return FALSE;
    sysapi::ReleaseKernelObject(obj);
    return TRUE;
}

void Sleep(DWORD ms) {
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

DWORD GetTickCount() { return sysapi::g_time_source.load()(); }
DWORD timeGetTime() { return sysapi::g_time_source.load()(); }

namespace {
constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;
}  // namespace

// Only checks the range: no timer setting changes and no begin/end pairing is tracked.
MMRESULT timeBeginPeriod(UINT period) {
    return period >= kPeriodMin && period <= kPeriodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period) { return timeBeginPeriod(period); }

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = kPeriodMin;
    caps->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

void ExitProcess(UINT code) {
    // Flushes stdio output first; std::exit then runs static destructors, which may still
    // unregister objects.
    std::fflush(nullptr);
    std::exit(static_cast<int>(code));
}
