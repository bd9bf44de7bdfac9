// The lock of one board: recursive for its holder (a model that calls the
// board back while it holds it), made of a plain mutex beside the holder and
// its count. Across a fork the forking thread holds it; the child's thread,
// which carries the forking thread's identity, releases it as the parent's
// does, with the unlock that the plain mutex takes from any thread and that a
// thread checker follows (a recursive mutex refuses the child's thread).
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace vufpgamodel {

class BoardLock {
  public:
    void lock() {
        const std::thread::id me = std::this_thread::get_id();
        // Only the holder finds itself here, and only the holder changes it.
        if (holder_.load(std::memory_order_relaxed) == me) {
            ++depth_;
            return;
        }
        mutex_.lock();
        holder_.store(me, std::memory_order_relaxed);
        depth_ = 1;
    }
    void unlock() {
        if (--depth_ != 0) return;
        holder_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }

  private:
    std::mutex mutex_;
    std::atomic<std::thread::id> holder_{};
    unsigned depth_ = 0;
};

}  // namespace vufpgamodel
