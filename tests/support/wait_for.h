// Waiting in tests for something another thread does, with a generous bound.
#pragma once
#include <chrono>
#include <thread>

namespace testenv {

// True once pred holds; false when ten seconds pass first.
template <class Pred>
bool WaitFor(Pred pred) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace testenv
