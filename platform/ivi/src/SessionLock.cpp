#include "SessionLock.h"

#include <immintrin.h>

#include <algorithm>

namespace ivistandin {

namespace {

using Clock = std::chrono::steady_clock;

// The spin time and head's wait every lock uses (test hook: zero means the
// defaults); process-wide, never destroyed.
std::atomic<std::int64_t> spinNanos{0};
std::atomic<std::int64_t> headWaitNanos{0};

Clock::duration chosen(const std::atomic<std::int64_t>& nanos, Clock::duration fallback) {
    const std::int64_t set = nanos.load(std::memory_order_relaxed);
    return set > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(set))
                   : fallback;
}

}  // namespace

void SessionLock::setSpinTimes(std::chrono::nanoseconds spin, std::chrono::nanoseconds headWait) {
    spinNanos.store(spin.count(), std::memory_order_relaxed);
    headWaitNanos.store(headWait.count(), std::memory_order_relaxed);
}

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

// Only the first spinner (or one whose turn has passed) looks at the lock
// word; the others watch the turn, on a cache line of its own, so that the
// holder's lock word is not pulled from it by every spinner at every step.
// The first spinner leaves the lock to whoever takes it for kHeadWait (a
// thread that frees it and comes back at once for its next call keeps the
// session's data in its own cache), then takes it, or claims it and takes it
// as soon as it is freed. A running first spinner has thus claimed the lock
// kHeadWait after its turn came (unless the lock is handed to a sleeper) and
// takes it as soon as it is freed; a lock unclaimed, or freed for a claim and
// not taken, after kHeadWait and kTurnTime means that the first place's
// spinner is not running (or is not there: a forked child's line holds its
// parent's spinners), and the second spinner drops the claim and moves the
// turn on; the third does after another kTurnTime, and so on up to the fifth
// and those behind it, all before they would give up. A spinner that
// leaves the line before its turn marks its place, which the turn then passes
// at once; the line is never longer than the marks. Taking the lock is the
// exchange on state_ whoever takes it: the line only decides which thread
// tries, so a wrong guess costs time, never the lock's safety.
bool SessionLock::spinToTake(std::uintptr_t self) {
    // A line as long as the marks go sleeps at once.
    std::uint32_t place = nextPlace_.load(std::memory_order_relaxed);
    do {
        if (static_cast<std::int32_t>(place - turn_.load(std::memory_order_relaxed)) >=
            static_cast<std::int32_t>(kLeftMarks))
            return false;
    } while (!nextPlace_.compare_exchange_weak(place, place + 1, std::memory_order_relaxed));
    const Clock::duration spinTime = chosen(spinNanos, kSpinTime);
    const Clock::duration headWait = chosen(headWaitNanos, kHeadWait);
    std::uint32_t lastTurn = turn_.load(std::memory_order_relaxed);
    Clock::time_point lastMove = Clock::now();
    bool first = false;
    for (;;) {
        if (closed_.load(std::memory_order_relaxed)) break;
        std::uint32_t turn = turn_.load(std::memory_order_relaxed);
        const Clock::time_point now = Clock::now();
        if (turn != lastTurn) {
            lastTurn = turn;
            lastMove = now;
        }
        const auto ahead = static_cast<std::int32_t>(place - turn);
        if (ahead <= 0) {
            if (!first) {
                first = true;
                lastMove = now;
            }
            // Until it has waited kHeadWait, the lock is whoever's takes it.
            if (now - lastMove >= headWait) {
                std::uintptr_t seen = state_.load(std::memory_order_relaxed);
                if (isFreeForHead(seen)) {
                    // A free lock keeps its mark, if any: the sleepers are still there.
                    if (state_.compare_exchange_strong(seen, self | (seen & kWaited),
                                                       std::memory_order_acquire,
                                                       std::memory_order_relaxed))
                        break;
                    continue;
                }
                // Held by a thread (not handed to a sleeper) and not yet claimed.
                if ((seen & (kClaimed | kHandedOver)) == 0)
                    state_.compare_exchange_strong(seen, seen | kClaimed,
                                                   std::memory_order_relaxed);
                if (now - lastMove >= spinTime) break;
            }
        } else {
            if (now - lastMove >= headWait + std::min(ahead, 4) * kTurnTime) {
                std::uintptr_t seen = state_.load(std::memory_order_relaxed);
                const bool claimedHeld = (seen & kClaimed) != 0 && holderOf(seen) != 0;
                if ((seen & kHandedOver) == 0 && !claimedHeld &&
                    ((seen & kClaimed) == 0 ||
                     state_.compare_exchange_strong(seen, seen & kWaited,
                                                    std::memory_order_relaxed))) {
                    passTurn(turn);
                    continue;
                }
            }
            if (now - lastMove >= spinTime + 2 * headWait) break;
        }
        _mm_pause();
    }
    const bool taken = holder() == self;
    if (taken) {
        depth_ = 1;
    } else if (first) {
        dropClaim();
    } else {
        leftEarly_[place % kLeftMarks].store(place + 1, std::memory_order_seq_cst);
    }
    passTurn(place);
    return taken;
}

// A lock it freed for this spinner becomes free for all; the caller then
// takes it under the sleepers' mutex, or leaves it to whoever comes.
void SessionLock::dropClaim() noexcept {
    std::uintptr_t seen = state_.load(std::memory_order_relaxed);
    while ((seen & kClaimed) != 0 &&
           !state_.compare_exchange_weak(seen, seen & ~kClaimed, std::memory_order_relaxed)) {
    }
}

// The turn then passes every place whose spinner left before it came.
void SessionLock::passTurn(std::uint32_t place) noexcept {
    while (turn_.compare_exchange_strong(place, place + 1, std::memory_order_seq_cst) &&
           leftEarly_[(place + 1) % kLeftMarks].load(std::memory_order_seq_cst) == place + 2)
        ++place;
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
    std::uintptr_t seen = self;
    if (state_.compare_exchange_strong(seen, 0, std::memory_order_release,
                                       std::memory_order_relaxed))
        return;
    // Claimed by the first spinner, and no sleeper: freed for that spinner
    // (for all, when it dropped its claim meanwhile).
    while ((seen & kWaited) == 0) {
        if (state_.compare_exchange_weak(seen, seen & kClaimed, std::memory_order_release,
                                         std::memory_order_relaxed))
            return;
    }
    std::lock_guard guard(mutex_);
    const std::uintptr_t claim = state_.load(std::memory_order_relaxed) & kClaimed;
    if (first_ == nullptr) {
        // The sleepers left (disposed) since they marked the lock.
        state_.store(claim, std::memory_order_release);
        return;
    }
    // Not yet due: the lock is freed without its mark, so that the releasing
    // thread's next calls stay on the fast path while the signalled sleeper
    // is on its way; that sleeper marks the lock again if it has to sleep
    // again, and one that takes the lock marks it for those behind it. Due:
    // the first sleeper's claim comes before a spinner's.
    const bool due = std::chrono::steady_clock::now() - first_->since >= kFairnessBound;
    state_.store(due ? kHandedOver | kWaited : claim, std::memory_order_release);
    signal(*first_);
}

void SessionLock::close() {
    std::lock_guard guard(mutex_);
    closed_.store(true, std::memory_order_release);
    for (Sleeper* sleeper = first_; sleeper != nullptr; sleeper = sleeper->next) signal(*sleeper);
}

int SessionLock::spinLineLength() const noexcept {
    return static_cast<int>(static_cast<std::int32_t>(nextPlace_.load(std::memory_order_relaxed) -
                                                      turn_.load(std::memory_order_relaxed)));
}

int SessionLock::queueLength() {
    std::lock_guard guard(mutex_);
    int length = 0;
    for (const Sleeper* sleeper = first_; sleeper != nullptr; sleeper = sleeper->next) ++length;
    return length;
}

}  // namespace ivistandin
