// The lock of one session: recursive for the thread that holds it, blocking
// for every other thread, and released for good when the session is disposed.
// Taking it while it is free and releasing it while no thread waits is one
// atomic exchange each; taking it again on the holding thread is a plain
// count. A thread that finds it held takes a place in a line of spinning
// threads. A free lock goes to whoever comes first (the releasing thread's
// next call among them: it keeps the session's data in its own cache), until
// the first of the line has waited kHeadWait: it then claims the lock, and
// the release leaves it to that spinner alone. So spinners are served in the
// order they came, each within a few calls, and do not sleep while the line
// moves; a claim that its spinner does not take (preempted) is dropped by the
// spinner behind it after kTurnTime more. A spinner that has seen the line
// stand still for kSpinTime queues and sleeps. A release wakes only the first
// sleeper; once that sleeper has waited kFairnessBound, the release hands the
// lock to it instead. So a thread that calls again and again (a fetch loop)
// keeps a waiting thread (a close) out for at most kFairnessBound and the
// call then in progress (beside the time the system takes to run a woken
// thread), and sleepers are served in the order they came.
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
    // How long a spinner goes on while the line does not move before it
    // sleeps: far longer than an engine call that reads or writes an
    // attribute, far shorter than a sleep and its wake-up.
    static constexpr std::chrono::microseconds kSpinTime{8};
    // How long the first spinner lets others take the lock before it claims
    // it: a thread calling again and again makes a few calls meanwhile.
    static constexpr std::chrono::microseconds kHeadWait{2};
    // How long a claimed lock stays free for its spinner before the next
    // spinner drops the claim: ample for a running thread to take it.
    static constexpr std::chrono::microseconds kTurnTime{2};

    // Test hook: every lock's spin time and head's wait from now on (zero or
    // less: the defaults above), so that a test can keep a thread spinning.
    static void setSpinTimes(std::chrono::nanoseconds spin, std::chrono::nanoseconds headWait);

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
    // Test hook: the places in the spinners' line (those whose threads left
    // before their turn came count until the turn passes them).
    int spinLineLength() const noexcept;

  private:
    // The mark of a lock that a sleeper waits for: its release signals the
    // first sleeper, under mutex_.
    static constexpr std::uintptr_t kWaited = 1;
    // The holder of a lock that a release handed to its first sleeper, until
    // that sleeper takes it (no thread's token: tokens are aligned to 8).
    static constexpr std::uintptr_t kHandedOver = 2;
    // The mark of a lock that the first spinner claimed: once released, it is
    // that spinner's (no other thread takes it).
    static constexpr std::uintptr_t kClaimed = 4;

    // A sleeping thread, queued under mutex_ in the order threads came.
    struct Sleeper {
        std::condition_variable wake;
        std::chrono::steady_clock::time_point since;
        Sleeper* previous = nullptr;
        Sleeper* next = nullptr;
        // Signalled by a release or the close; the sleeper has not looked yet.
        bool signalled = false;
    };

    static std::uintptr_t holderOf(std::uintptr_t state) noexcept {
        return state & ~(kWaited | kClaimed);
    }
    std::uintptr_t holder() const noexcept {
        return holderOf(state_.load(std::memory_order_relaxed));
    }
    // Free for any thread.
    static bool isFree(std::uintptr_t state) noexcept { return (state & ~kWaited) == 0; }
    // Free for the first spinner: free, or freed for it.
    static bool isFreeForHead(std::uintptr_t state) noexcept {
        return (state & ~(kWaited | kClaimed)) == 0;
    }
    bool lockFirst(std::uintptr_t self);
    // Takes a place in the spinners' line and spins until the calling thread
    // took the lock (true), or the line stood still for kSpinTime or the
    // session was disposed (false).
    bool spinToTake(std::uintptr_t self);
    // The first spinner drops its claim as it leaves without the lock.
    void dropClaim() noexcept;
    // The spinner at `place` passes the turn on, if the turn is still its.
    void passTurn(std::uint32_t place) noexcept;
    bool lockSlow(std::uintptr_t self);
    // Under mutex_: a sleeper that took the lock leaves the queue, and the
    // mark stays while others sleep.
    void leaveQueueHolding(Sleeper& sleeper, std::uintptr_t self);
    void unlink(Sleeper& sleeper) noexcept;
    static void signal(Sleeper& sleeper) noexcept;
    void release(std::uintptr_t self);

    // The holder's token (0: free), marked while a sleeper waits for a
    // release to signal it, and while the first spinner claims it. Only the
    // holder changes depth_.
    alignas(64) std::atomic<std::uintptr_t> state_{0};
    unsigned depth_ = 0;
    // The spinners' line: the next place to give and the place whose turn it
    // is (equal: no thread spins). Places wrap around; only their difference
    // counts. With the closing, which spinners watch too, away from what the
    // holder writes.
    alignas(64) std::atomic<std::uint32_t> nextPlace_{0};
    std::atomic<std::uint32_t> turn_{0};
    std::atomic<bool> closed_{false};
    // The places whose spinners left the line before their turn came, each
    // as its place + 1 at the place's index modulo kLeftMarks (the line is
    // never longer: a mark is never overwritten before the turn passed it).
    static constexpr std::uint32_t kLeftMarks = 64;
    std::atomic<std::uint32_t> leftEarly_[kLeftMarks] = {};
    // Guards the queue and the marking; an unmarked release never takes it.
    alignas(64) std::mutex mutex_;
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
