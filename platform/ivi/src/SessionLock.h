// The lock of one session: recursive for the thread that holds it, blocking
// for every other thread, and released for good when the session is disposed.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ivistandin {

class SessionLock {
  public:
    // Takes the lock (again, for its holder). False when the session was
    // disposed before or while waiting.
    bool lock();
    // Releases one level; false when the calling thread does not hold it.
    bool unlock();
    bool heldByCaller() const;
    // Wakes every waiter; later lock calls fail.
    void close();

  private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    unsigned depth_ = 0;
    bool closed_ = false;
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
