#include "SessionLock.h"

namespace ivistandin {

bool SessionLock::lock() {
    std::unique_lock guard(mutex_);
    const auto self = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    released_.wait(guard, [this] { return depth_ == 0 || closed_; });
    if (closed_) return false;
    owner_ = self;
    depth_ = 1;
    return true;
}

bool SessionLock::unlock() {
    std::lock_guard guard(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        released_.notify_one();
    }
    return true;
}

bool SessionLock::heldByCaller() const {
    std::lock_guard guard(mutex_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

void SessionLock::close() {
    std::lock_guard guard(mutex_);
    closed_ = true;
    released_.notify_all();
}

}  // namespace ivistandin
