// All sessions of the process by handle. Callers keep a session alive through
// its shared pointer while they use it, also when it is disposed meanwhile.
// Every removal counts a generation, so that a thread may remember the session
// it used last (SessionUse) and trust it while the generation stays the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "Session.h"

namespace ivistandin {

class SessionRegistry {
  public:
    // Never destroyed: a thread of the process (a driver's auto-close
    // watcher closing its session, say) may still use sessions while the
    // process's exit handlers run, and sessions left open at exit stay
    // reachable.
    static SessionRegistry& instance() noexcept {
        static SessionRegistry& registry = *new SessionRegistry;
        return registry;
    }

    // A new session under a handle that no session uses.
    std::shared_ptr<Session> create();
    // The session of the handle, made (bare) when there is none.
    std::shared_ptr<Session> findOrCreate(ViSession vi);
    // Null for a handle that names no session.
    std::shared_ptr<Session> find(ViSession vi) const;
    // As find, with the generation the registry had when the session was found.
    std::shared_ptr<Session> find(ViSession vi, std::uint64_t& generation) const;
    // As find; an unknown handle fails with IVI_ERROR_INVALID_SESSION_HANDLE.
    std::shared_ptr<Session> get(ViSession vi) const;
    // Takes the session out of the registry; false when there was none.
    bool remove(ViSession vi);
    void clear();
    std::size_t size() const;
    // Changes with every removal of a session.
    static std::uint64_t generation() noexcept {
        return generation_.load(std::memory_order_acquire);
    }
    // Test hook: run with the registry's lock held by every creation and
    // removal of a session (null: none).
    static void setHook(void (*hook)(void)) noexcept {
        hook_.store(hook, std::memory_order_release);
    }
    // Test hook: run with the registry's lock held by every look-up of a
    // session (null: none).
    static void setFindHook(void (*hook)(void)) noexcept {
        findHook_.store(hook, std::memory_order_release);
    }
    // The registry's lock, for the engine's fork handlers (ForkHandlers.cpp).
    std::mutex& mutexForFork() const noexcept { return mutex_; }

  private:
    mutable std::mutex mutex_;
    std::map<ViSession, std::shared_ptr<Session>> sessions_;
    ViSession next_ = 1000;
    // Read without the instance, so that a call finds it in one load.
    static inline constinit std::atomic<std::uint64_t> generation_{0};
    static inline constinit std::atomic<void (*)(void)> hook_{nullptr};
    static inline constinit std::atomic<void (*)(void)> findHook_{nullptr};
    static void runHook() {
        if (void (*hook)(void) = hook_.load(std::memory_order_acquire); hook != nullptr) hook();
    }
    static void runFindHook() {
        if (void (*hook)(void) = findHook_.load(std::memory_order_acquire); hook != nullptr)
            hook();
    }
};

}  // namespace ivistandin
