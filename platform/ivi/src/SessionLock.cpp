#include "SessionLock.h"

namespace ivistandin {

bool SessionLock::lockFirst(std::uintptr_t self) {
    if (closed_.load(std::memory_order_acquire)) return false;
    std::uintptr_t free = 0;
    if (state_.compare_exchange_strong(free, self, std::memory_order_acquire, std::memory_order_relaxed)) {
        depth_ = 1;
        return true;
    }
    return lockSlow(self);
}

// A waiter takes a ticket and marks the held lock under the mutex before it
// sleeps, so the holder's release finds the mark and, under the same mutex,
// hands the lock to the waiter whose ticket is served next: no thread that
// comes later (the releasing one among them) can take it first. The waiter
// that takes the lock marks it again when others still wait.
bool SessionLock::lockSlow(std::uintptr_t self) {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    ++waiters_;
    while (!closed_.load(std::memory_order_relaxed)) {
        std::uintptr_t seen = state_.load(std::memory_order_relaxed);
        if (ticket == serving_ && (seen == 0 || seen == (kHandedOver | kWaited))) {
            // A free lock may still be taken by a thread that has not come
            // to wait yet; a handed-over one only here.
            if (takeAsFirstWaiter(seen, self)) return true;
            continue;
        }
        if (seen == 0) {
            // Released without a mark before the first waiter came to look:
            // that waiter is awake (only a marked lock is slept on) and takes it.
            released_.wait(guard);
            continue;
        }
        if ((seen & kWaited) == 0 &&
            !state_.compare_exchange_strong(seen, seen | kWaited, std::memory_order_relaxed))
            continue;
        released_.wait(guard);
    }
    // Disposed: the tickets no longer matter, every waiter leaves.
    --waiters_;
    return false;
}

bool SessionLock::takeAsFirstWaiter(std::uintptr_t seen, std::uintptr_t self) {
    const std::uintptr_t taken = self | (waiters_ > 1 ? kWaited : 0);
    if (!state_.compare_exchange_strong(seen, taken, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    --waiters_;
    ++serving_;
    depth_ = 1;
    return true;
}

void SessionLock::release(std::uintptr_t self) {
    std::uintptr_t held = self;
    if (state_.compare_exchange_strong(held, 0, std::memory_order_release, std::memory_order_relaxed)) return;
    {
        std::lock_guard guard(mutex_);
        state_.store(waiters_ > 0 ? kHandedOver | kWaited : 0, std::memory_order_release);
    }
    released_.notify_all();
}

void SessionLock::close() {
    {
        std::lock_guard guard(mutex_);
        closed_.store(true, std::memory_order_release);
    }
    released_.notify_all();
}

}  // namespace ivistandin
