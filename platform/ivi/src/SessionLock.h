// The lock of one session: recursive for the thread that holds it, blocking
// for every other thread, and released for good when the session is disposed.
// Taking it while it is free and releasing it while no thread waits is one
// atomic exchange each; taking it again on the holding thread is a plain
// count. Waiting threads mark the lock and sleep on a condition; they are
// served in the order they came, a release handing the lock to the first of
// them, so a thread that calls again and again (a fetch loop) never keeps a
// close waiting for more than one of its calls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "ThreadToken.h"

namespace ivistandin {

class SessionLock {
  public:
    // Takes the lock (again, for its holder). False when the session was
    // disposed before or while waiting.
    [[gnu::always_inline]] bool lock() {
        const std::uintptr_t self = currentThreadToken();
        if (holder() == self) {
            ++depth_;
            return true;
        }
        return lockFirst(self);
    }
    // Releases one level; false when the calling thread does not hold it.
    [[gnu::always_inline]] bool unlock() {
        const std::uintptr_t self = currentThreadToken();
        if (holder() != self || depth_ == 0) return false;
        if (--depth_ > 0) return true;
        release(self);
        return true;
    }
    bool heldByCaller() const noexcept { return holder() == currentThreadToken() && depth_ > 0; }
    // Wakes every waiter; later lock calls fail.
    void close();

  private:
    // The mark of a held lock that some thread waits for.
    static constexpr std::uintptr_t kWaited = 1;
    // The holder of a lock that a release handed to its first waiter, until
    // that waiter takes it (no thread's token: tokens are aligned to 8).
    static constexpr std::uintptr_t kHandedOver = 2;

    std::uintptr_t holder() const noexcept { return state_.load(std::memory_order_relaxed) & ~kWaited; }
    // Takes the lock, seen free or handed over, for the first waiter, under
    // mutex_; false when another thread took the free lock first.
    bool takeAsFirstWaiter(std::uintptr_t seen, std::uintptr_t self);
    bool lockFirst(std::uintptr_t self);
    bool lockSlow(std::uintptr_t self);
    void release(std::uintptr_t self);

    // The holder's token (0: free), marked while threads wait. Only the
    // holder changes depth_.
    std::atomic<std::uintptr_t> state_{0};
    unsigned depth_ = 0;
    std::atomic<bool> closed_{false};
    // Guards the waiting and the tickets; an unmarked release never takes it.
    std::mutex mutex_;
    std::condition_variable released_;
    unsigned waiters_ = 0;
    // Waiters' tickets: the next one to give, and the one served next.
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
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
