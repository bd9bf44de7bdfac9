// The base of every device session: the session mutex that serialises the
// session's operations, and the count of references that keep the session
// alive while calls use it.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <utility>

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
    // Returns once no one but the caller holds the session: polls every 5 ms
    // without a time limit (sleeping outside the library's fork gate), tracing
    // that it seems stuck after every 1001 polls.
    void waitUntilRefCountIsOne() const;

    // Locks the session mutex, retrying an interrupted lock; another failure
    // raises boost::lock_error. A wait for another call's hold is made outside
    // the library's fork gate.
    void lockSession();
    // Unlocks, retrying an interrupted unlock; returns the final result (0).
    int unlockSession() noexcept;

  protected:
    friend void releaseSession(Session* session) noexcept;
    // One per session, not held across a fork: a forked child closes the
    // sessions it inherited without taking it (see the device library's fork
    // order).
    pthread_mutex_t mutex;
    std::atomic<int32_t> referenceCount{0};
};

// Drops one reference and destroys the session when it was the last.
void releaseSession(Session* session) noexcept;

// A counted reference: holds one unit of the session's reference count and
// releases it when replaced or destroyed.
template <typename S>
class SessionRef {
  public:
    SessionRef() noexcept = default;
    // Adopts one reference the caller already holds.
    static SessionRef adopt(S* session) noexcept {
        SessionRef ref;
        ref.session_ = session;
        return ref;
    }
    // Takes a new reference.
    static SessionRef share(S* session) noexcept {
        if (session != nullptr) session->addReference();
        return adopt(session);
    }
    SessionRef(const SessionRef& other) noexcept : SessionRef(share(other.session_)) {}
    SessionRef(SessionRef&& other) noexcept : session_(other.session_) { other.session_ = nullptr; }
    SessionRef& operator=(SessionRef other) noexcept {
        std::swap(session_, other.session_);
        return *this;
    }
    ~SessionRef() { reset(); }
    void reset() noexcept {
        releaseSession(session_);
        session_ = nullptr;
    }
    S* get() const noexcept { return session_; }
    S* operator->() const noexcept { return session_; }
    S& operator*() const noexcept { return *session_; }
    explicit operator bool() const noexcept { return session_ != nullptr; }

  private:
    S* session_ = nullptr;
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
