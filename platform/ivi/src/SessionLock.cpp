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

// A waiter marks the held lock under the mutex before it sleeps, so the
// holder's release finds the mark and wakes it under the same mutex, after
// the waiter has begun to wait. A waiter that takes the lock marks it again
// when others still wait.
bool SessionLock::lockSlow(std::uintptr_t self) {
    std::unique_lock guard(mutex_);
    ++waiters_;
    while (!closed_.load(std::memory_order_relaxed)) {
        std::uintptr_t seen = state_.load(std::memory_order_relaxed);
        if (seen == 0) {
            const std::uintptr_t taken = self | (waiters_ > 1 ? kWaited : 0);
            if (state_.compare_exchange_strong(seen, taken, std::memory_order_acquire, std::memory_order_relaxed)) {
                --waiters_;
                depth_ = 1;
                return true;
            }
            continue;
        }
        if ((seen & kWaited) == 0 &&
            !state_.compare_exchange_strong(seen, seen | kWaited, std::memory_order_relaxed))
            continue;
        released_.wait(guard);
    }
    --waiters_;
    return false;
}

void SessionLock::release(std::uintptr_t self) {
    std::uintptr_t held = self;
    if (state_.compare_exchange_strong(held, 0, std::memory_order_release, std::memory_order_relaxed)) return;
    {
        std::lock_guard guard(mutex_);
        state_.store(0, std::memory_order_release);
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
