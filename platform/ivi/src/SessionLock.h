// The lock of one session: recursive for the thread that holds it, blocking
// for every other thread, and released for good when the session is disposed.
// Taking it while it is free and releasing it while no thread waits is one
// atomic exchange each; taking it again on the holding thread is a plain
// count. A thread that finds it held spins a few microseconds, then queues
// and sleeps. A release lets whoever comes first take the lock (the
// releasing thread's next call among them: no wake-up to wait for on cheap
// calls) and wakes only the first sleeper; once that sleeper has waited
// kFairnessBound, the release hands the lock to it instead. So a thread that
// calls again and again (a fetch loop) keeps a waiting thread (a close) out
// for at most kFairnessBound and the call then in progress (beside the time
// the system takes to run a woken thread), and sleepers are served in the
// order they came.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "ThreadToken.h"

namespace ivistandin {

class SessionLock {
  public:
    // How long the first sleeper may see others take the lock before a
    // release hands it over.
    static constexpr std::chrono::milliseconds kFairnessBound{1};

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
    // Test hook: the threads queued for the lock (asleep, or woken and not
    // yet holding it), so that a test can make threads queue in an order.
    int queueLength();

  private:
    // The mark of a lock that a sleeper waits for: its release signals the
    // first sleeper, under mutex_.
    static constexpr std::uintptr_t kWaited = 1;
    // The holder of a lock that a release handed to its first sleeper, until
    // that sleeper takes it (no thread's token: tokens are aligned to 8).
    static constexpr std::uintptr_t kHandedOver = 2;

    // A sleeping thread, queued under mutex_ in the order threads came.
    struct Sleeper {
        std::condition_variable wake;
        std::chrono::steady_clock::time_point since;
        Sleeper* previous = nullptr;
        Sleeper* next = nullptr;
        // Signalled by a release or the close; the sleeper has not looked yet.
        bool signalled = false;
    };

    std::uintptr_t holder() const noexcept {
        return state_.load(std::memory_order_relaxed) & ~kWaited;
    }
    static bool isFree(std::uintptr_t state) noexcept { return (state & ~kWaited) == 0; }
    bool lockFirst(std::uintptr_t self);
    // Spins while the lock is held; true once the calling thread took it
    // free, false after the spin or when the lock was handed over.
    bool spinToTake(std::uintptr_t self);
    bool lockSlow(std::uintptr_t self);
    // Under mutex_: a sleeper that took the lock leaves the queue, and the
    // mark stays while others sleep.
    void leaveQueueHolding(Sleeper& sleeper, std::uintptr_t self);
    void unlink(Sleeper& sleeper) noexcept;
    static void signal(Sleeper& sleeper) noexcept;
    void release(std::uintptr_t self);

    // The holder's token (0: free), marked while a sleeper waits for a
    // release to signal it. Only the holder changes depth_.
    std::atomic<std::uintptr_t> state_{0};
    unsigned depth_ = 0;
    std::atomic<bool> closed_{false};
    // Guards the queue and the marking; an unmarked release never takes it.
    std::mutex mutex_;
    Sleeper* first_ = nullptr;
    Sleeper* last_ = nullptr;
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
