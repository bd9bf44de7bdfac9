#include "SessionLock.h"

namespace ivistandin {

bool SessionLock::tryTake(const void* self) noexcept {
    const void* free = nullptr;
    if (!owner_.compare_exchange_strong(free, self, std::memory_order_seq_cst)) return false;
    depth_ = 1;
    return true;
}

bool SessionLock::lockFirst(const void* self) {
    if (closed_.load(std::memory_order_acquire)) return false;
    if (tryTake(self)) return true;
    return lockSlow(self);
}

// A waiter counts itself before its last try, and a release frees the lock
// before it reads the count: either the try succeeds or the release sees the
// waiter and wakes it under the mutex, after the waiter has begun to wait.
bool SessionLock::lockSlow(const void* self) {
    std::unique_lock guard(mutex_);
    waiters_.fetch_add(1, std::memory_order_seq_cst);
    bool taken = false;
    while (!closed_.load(std::memory_order_seq_cst) && !(taken = tryTake(self))) released_.wait(guard);
    waiters_.fetch_sub(1, std::memory_order_seq_cst);
    return taken;
}

void SessionLock::release() {
    owner_.store(nullptr, std::memory_order_seq_cst);
    if (waiters_.load(std::memory_order_seq_cst) != 0) {
        { std::lock_guard guard(mutex_); }
        released_.notify_all();
    }
}

void SessionLock::close() {
    {
        std::lock_guard guard(mutex_);
        closed_.store(true, std::memory_order_seq_cst);
    }
    released_.notify_all();
}

}  // namespace ivistandin
