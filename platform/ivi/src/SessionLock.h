// The lock of one session: recursive for the thread that holds it, blocking
// for every other thread, and released for good when the session is disposed.
// Taking it again on the holding thread, and taking or releasing it while no
// other thread waits, touch only atomics; waiting threads sleep on a condition.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ThreadToken.h"

namespace ivistandin {

class SessionLock {
  public:
    // Takes the lock (again, for its holder). False when the session was
    // disposed before or while waiting.
    bool lock() {
        const void* self = currentThreadToken();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return true;
        }
        return lockFirst(self);
    }
    // Releases one level; false when the calling thread does not hold it.
    bool unlock() {
        if (owner_.load(std::memory_order_relaxed) != currentThreadToken() || depth_ == 0) return false;
        if (--depth_ > 0) return true;
        release();
        return true;
    }
    bool heldByCaller() const noexcept {
        return owner_.load(std::memory_order_relaxed) == currentThreadToken() && depth_ > 0;
    }
    // Wakes every waiter; later lock calls fail.
    void close();

  private:
    bool lockFirst(const void* self);
    bool tryTake(const void* self) noexcept;
    bool lockSlow(const void* self);
    void release();

    // The holder's token (null: free). Only the holder changes depth_.
    std::atomic<const void*> owner_{nullptr};
    unsigned depth_ = 0;
    std::atomic<bool> closed_{false};
    // Threads waiting in lockSlow; an unlock wakes them only when there are any.
    std::atomic<unsigned> waiters_{0};
    std::mutex mutex_;
    std::condition_variable released_;
};

// Holds a session lock for a scope.
class SessionLockGuard {
  public:
    explicit SessionLockGuard(SessionLock& lock) : lock_(lock), held_(lock.lock()) {}
    ~SessionLockGuard() {
        if (held_) lock_.unlock();
    }
    SessionLockGuard(const SessionLockGuard&) = delete;
    SessionLockGuard& operator=(const SessionLockGuard&) = delete;
    bool held() const noexcept { return held_; }

  private:
    SessionLock& lock_;
    bool held_;
};

}  // namespace ivistandin
