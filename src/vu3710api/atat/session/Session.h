// The base of every device session: the session mutex that serialises the
// session's operations, and the count of references that keep the session
// alive while calls use it.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace atat {

class Session {
  public:
    // A mutex that cannot be created raises boost::thread_resource_error.
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session();
    // The resource name the session was opened with.
    virtual const char* getResourceName() const = 0;

    void addReference() noexcept { referenceCount.fetch_add(1); }
    // Never destroys the session.
    void dropReference() noexcept { referenceCount.fetch_sub(1); }
    int32_t references() const noexcept { return referenceCount.load(); }

    // Locks the session mutex, retrying an interrupted lock; another failure
    // raises boost::lock_error.
    void lockSession();
    // Unlocks, retrying an interrupted unlock; returns the final result (0).
    int unlockSession() noexcept;

  protected:
    pthread_mutex_t mutex;
    std::atomic<int32_t> referenceCount{0};
};

// Holds the session mutex for a scope.
class SessionLock {
  public:
    explicit SessionLock(Session& session) : session_(session) { session_.lockSession(); }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;
    ~SessionLock() { session_.unlockSession(); }

  private:
    Session& session_;
};

}  // namespace atat
