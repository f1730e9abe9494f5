// Round trip of handing a request to a self-suspending worker thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "sysapi/win_kernel.h"

namespace {

struct Worker {
    HANDLE self = nullptr;
    std::atomic<int> request{0};  // 0 idle, 1 work, -1 quit
};

// Storing 0 tells Hand that the request was taken; only then does the thread suspend itself. The
// quit value is left in place and ends the loop.
DWORD WINAPI Serve(LPVOID arg) {
    auto* w = static_cast<Worker*>(arg);
    while (w->request.load() != -1) {
        w->request = 0;
        SuspendThread(w->self);
    }
    return 0;
}

// Waits until the last request was taken, so none is overwritten. ResumeThread returns the
// previous suspend count: 0 means the worker had not yet suspended itself, so the call is repeated
// until it really wakes it.
void Hand(Worker& w, int request) {
    while (w.request.load() != 0) std::this_thread::yield();
    w.request = request;
    while (ResumeThread(w.self) == 0) std::this_thread::yield();
}

void BM_ResumeHandshake(benchmark::State& state) {
    Worker w;
    w.request = 1;
    // Created suspended so that self is stored before Serve can use it.
    w.self = CreateThread(nullptr, 0, &Serve, &w, CREATE_SUSPENDED, nullptr);
    ResumeThread(w.self);
    for (auto _ : state) Hand(w, 1);
    Hand(w, -1);
    // The worker reads w, which is on this stack, so it must have ended before the return.
    WaitForSingleObject(w.self, INFINITE);
    CloseHandle(w.self);
}

BENCHMARK(BM_ResumeHandshake);

}  // namespace
