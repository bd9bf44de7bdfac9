// A standard mutex (std::mutex, std::recursive_mutex) that is a lock of its
// library's fork order: its lock and unlock count the calling thread's holds
// (ForkOrderHolding.h); the fork handlers take the uncounted one (raw()),
// which the child makes afresh.
#pragma once

#include "support/vuapal/ForkOrderHolding.h"

namespace nVUAPAL000 {

template <typename Mutex>
class ForkOrderMutex {
  public:
    void lock() {
        mutex_.lock();
        countForkOrderLockTaken();
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        countForkOrderLockTaken();
        return true;
    }
    void unlock() {
        countForkOrderLockReleased();
        mutex_.unlock();
    }
    Mutex& raw() noexcept { return mutex_; }

  private:
    Mutex mutex_;
};

}  // namespace nVUAPAL000
