// How many locks of its library's fork order the calling thread holds: each
// guard of such a lock counts itself in while it holds the lock. A thread
// holding none of them must make no call that a fork could find under way
// with a lock of the C library taken (loads, symbol look-ups, named
// semaphores, name-service look-ups, first-use statics).
#pragma once

namespace nVUAPAL000 {

// The calling thread's count, in this library (each library keeps its own).
int forkOrderLocksHeld() noexcept;

// A guard's part: one lock more, or one fewer, held by the calling thread.
void countForkOrderLockTaken() noexcept;
void countForkOrderLockReleased() noexcept;

// Counts one lock of the fork order for its lifetime, for a guard that takes
// its lock just before and releases it just after.
class ForkOrderLockHeld {
  public:
    ForkOrderLockHeld() noexcept { countForkOrderLockTaken(); }
    ~ForkOrderLockHeld() { countForkOrderLockReleased(); }
    ForkOrderLockHeld(const ForkOrderLockHeld&) = delete;
    ForkOrderLockHeld& operator=(const ForkOrderLockHeld&) = delete;
};

}  // namespace nVUAPAL000

namespace nVUAPAL000 {

// A standard mutex of the fork order (std::mutex, std::recursive_mutex) whose
// lock and unlock count the calling thread's holds; the fork handlers take
// the uncounted one (raw()), which the child makes afresh.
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
