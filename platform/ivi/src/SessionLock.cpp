#include "SessionLock.h"

#include <immintrin.h>

namespace ivistandin {

namespace {

// About two to five microseconds of spinning: longer than an engine call
// that reads or writes an attribute, far shorter than a sleep and its wake-up.
constexpr int kSpinRounds = 128;

}  // namespace

bool SessionLock::lockFirst(std::uintptr_t self) {
    if (closed_.load(std::memory_order_acquire)) return false;
    std::uintptr_t free = 0;
    if (state_.compare_exchange_strong(free, self, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        depth_ = 1;
        return true;
    }
    if (spinToTake(self)) {
        if (!closed_.load(std::memory_order_acquire)) return true;
        // Disposed while this thread spun: leave the lock as it found it.
        depth_ = 0;
        release(self);
        return false;
    }
    return lockSlow(self);
}

bool SessionLock::spinToTake(std::uintptr_t self) {
    for (int round = 0; round < kSpinRounds; ++round) {
        std::uintptr_t seen = state_.load(std::memory_order_relaxed);
        if (seen == (kHandedOver | kWaited)) return false;
        // A free lock keeps its mark, if any: the sleepers are still there.
        if (isFree(seen) &&
            state_.compare_exchange_weak(seen, self | seen, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
            depth_ = 1;
            return true;
        }
        _mm_pause();
    }
    return false;
}

// A sleeper queues and marks the held lock under the mutex before it sleeps,
// so the holder's release finds the mark and, under the same mutex, signals
// the first sleeper: no wake-up is lost. A release leaves the lock free for
// any thread (the signalled sleeper spins for it as a newcomer does, and
// marks it again before it sleeps again) until the first sleeper has waited
// kFairnessBound; from then on it hands the lock to that sleeper, which no
// other thread can then take. A sleeper's wait counts from when it queued,
// not from its last wake-up, so that a holder that comes back at once cannot
// keep it out by waking it again and again.
bool SessionLock::lockSlow(std::uintptr_t self) {
    std::unique_lock guard(mutex_);
    Sleeper sleeper;
    sleeper.since = std::chrono::steady_clock::now();
    sleeper.previous = last_;
    (last_ != nullptr ? last_->next : first_) = &sleeper;
    last_ = &sleeper;
    while (!closed_.load(std::memory_order_relaxed)) {
        std::uintptr_t seen = state_.load(std::memory_order_acquire);
        if (seen == (kHandedOver | kWaited)) {
            if (first_ == &sleeper) {
                leaveQueueHolding(sleeper, self);
                return true;
            }
        } else if (isFree(seen)) {
            if (state_.compare_exchange_strong(seen, self | kWaited, std::memory_order_acquire,
                                               std::memory_order_relaxed)) {
                leaveQueueHolding(sleeper, self);
                return true;
            }
            continue;
        } else if ((seen & kWaited) == 0 && !state_.compare_exchange_strong(
                                                seen, seen | kWaited, std::memory_order_relaxed)) {
            continue;
        }
        sleeper.wake.wait(guard, [&] { return sleeper.signalled; });
        sleeper.signalled = false;
        if (closed_.load(std::memory_order_relaxed) ||
            state_.load(std::memory_order_relaxed) == (kHandedOver | kWaited))
            continue;
        // Signalled by a release that left the lock free: spin for it, still
        // queued, as a thread that comes now would.
        guard.unlock();
        const bool taken = spinToTake(self);
        guard.lock();
        if (taken) {
            leaveQueueHolding(sleeper, self);
            if (!closed_.load(std::memory_order_relaxed)) return true;
            // Disposed while this thread spun: leave the lock as it found it.
            depth_ = 0;
            guard.unlock();
            release(self);
            return false;
        }
    }
    // Disposed: every sleeper leaves; a lock handed to this one goes to the
    // next sleeper, or is freed when none is left.
    const bool handed =
        first_ == &sleeper && state_.load(std::memory_order_relaxed) == (kHandedOver | kWaited);
    unlink(sleeper);
    if (handed && first_ == nullptr) state_.store(0, std::memory_order_release);
    return false;
}

void SessionLock::leaveQueueHolding(Sleeper& sleeper, std::uintptr_t self) {
    unlink(sleeper);
    // Only mark setters change a held lock's state, under mutex_.
    state_.store(self | (first_ != nullptr ? kWaited : 0), std::memory_order_relaxed);
    depth_ = 1;
}

void SessionLock::unlink(Sleeper& sleeper) noexcept {
    (sleeper.previous != nullptr ? sleeper.previous->next : first_) = sleeper.next;
    (sleeper.next != nullptr ? sleeper.next->previous : last_) = sleeper.previous;
}

// Under mutex_, so that the sleeper cannot leave (and its condition end)
// before the notification.
void SessionLock::signal(Sleeper& sleeper) noexcept {
    if (sleeper.signalled) return;
    sleeper.signalled = true;
    sleeper.wake.notify_one();
}

void SessionLock::release(std::uintptr_t self) {
    std::uintptr_t held = self;
    if (state_.compare_exchange_strong(held, 0, std::memory_order_release,
                                       std::memory_order_relaxed))
        return;
    std::lock_guard guard(mutex_);
    if (first_ == nullptr) {
        // The sleepers left (disposed) since they marked the lock.
        state_.store(0, std::memory_order_release);
        return;
    }
    // Not yet due: the lock is freed without its mark, so that the releasing
    // thread's next calls stay on the fast path while the signalled sleeper
    // is on its way; that sleeper marks the lock again if it has to sleep
    // again, and one that takes the lock marks it for those behind it.
    const bool due = std::chrono::steady_clock::now() - first_->since >= kFairnessBound;
    state_.store(due ? kHandedOver | kWaited : 0, std::memory_order_release);
    signal(*first_);
}

void SessionLock::close() {
    std::lock_guard guard(mutex_);
    closed_.store(true, std::memory_order_release);
    for (Sleeper* sleeper = first_; sleeper != nullptr; sleeper = sleeper->next) signal(*sleeper);
}

int SessionLock::queueLength() {
    std::lock_guard guard(mutex_);
    int length = 0;
    for (const Sleeper* sleeper = first_; sleeper != nullptr; sleeper = sleeper->next) ++length;
    return length;
}

}  // namespace ivistandin
