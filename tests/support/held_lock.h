// Holds a lock on another thread for as long as the object lives.
#pragma once
#include <atomic>
#include <thread>

namespace testenv {

class HeldElsewhere {
public:
    template <class Lockable>
    explicit HeldElsewhere(Lockable& lock)
        : thread_([this, &lock] {
              lock.lock();
              held_ = true;
              while (!done_) std::this_thread::yield();
              lock.unlock();
          }) {
        while (!held_) std::this_thread::yield();
    }
    ~HeldElsewhere() {
        done_ = true;
        thread_.join();
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace testenv
