// The process-wide registry of open sessions: gives out handles, refuses a
// second open of a resource, and lends a counted reference to the session of
// a handle for the length of a call.
#pragma once

#include <cctype>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "atat/session/Session.h"
#include "support/vuapal/ForkOrderMutex.h"
#include "support/vuapal/RenewHeldInChild.h"

namespace atat {

// Equal length and equal characters after mapping both to upper case.
inline bool resourceNameEquals(const char* a, const char* b) noexcept {
    const size_t length = std::strlen(a);
    if (length != std::strlen(b)) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

template <typename Handle, typename S>
class SessionManager {
  public:
    // A lock of the library's fork order: its holds count in the thread's.
    using Mutex = nVUAPAL000::ForkOrderMutex<std::recursive_mutex>;

    using Ref = SessionRef<S>;

    SessionManager() = default;
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;
    // Sessions still registered are neither closed nor destroyed.
    ~SessionManager() = default;

    // Held for a whole open, the search and erase of a close and each lookup.
    Mutex& mutex() noexcept { return mutex_; }

    // A counted reference to the session of handle, or null.
    void find(Handle handle, Ref& out) {
        std::lock_guard<Mutex> lock(mutex_);
        for (const auto& entry : entries_) {
            if (entry.handle == handle && entry.session != nullptr) {
                out = Ref::share(entry.session);
                return;
            }
        }
        out.reset();
    }

    // True when a session that this process opened has the resource open;
    // the sessions a forked child inherited do not count. The caller holds
    // the mutex.
    bool isResourceOpen(const char* resourceName) const {
        for (const auto& entry : entries_) {
            if (!entry.inherited &&
                resourceNameEquals(entry.session->getResourceName(), resourceName))
                return true;
        }
        return false;
    }

    // The fork handlers of a process-wide manager. Before the fork: waits
    // until no other thread holds the mutex (an open under way ends first),
    // so that the child finds the entries whole. In the parent afterwards:
    // releases it.
    void holdForFork() { mutex_.raw().lock(); }
    void releaseAfterFork() noexcept { mutex_.raw().unlock(); }
    // In the child, which runs one thread: the mutex starts unheld (the
    // forking thread's hold is recorded under a thread id the child does not
    // have: RenewHeldInChild.h), and every entry becomes its parent's: still
    // found by its handle and never destroyed here, but no longer counted as
    // open, so that the child may open the resource itself.
    void disownAfterForkInChild() noexcept {
        nVUAPAL000::renewHeldInChild(mutex_.raw());
        for (auto& entry : entries_) entry.inherited = true;
    }

    // Registers the session under the next free handle and takes the
    // manager's reference; 0 when its resource is already registered. The
    // caller holds the mutex.
    Handle add(const Ref& session) {
        if (isResourceOpen(session->getResourceName())) return 0;
        entries_.push_back(Entry{nextHandle_, session.get(), false});
        session->addReference();
        const Handle handle = nextHandle_;
        do {
            ++nextHandle_;
            if (nextHandle_ == 0) nextHandle_ = 1;
        } while (contains(nextHandle_));
        return handle;
    }

    // Erases the entry of handle and hands over the manager's reference as a
    // counted reference; null when the handle is unknown. The entry of a
    // session inherited at a fork is erased too, but its session is the
    // parent's: it is neither handed over nor destroyed (inherited tells),
    // so that nothing of it is closed from here.
    Ref remove(Handle handle, bool& inherited) {
        std::lock_guard<Mutex> lock(mutex_);
        inherited = false;
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->handle != handle) continue;
            inherited = it->inherited;
            // The manager's own reference passes to the caller, or stays
            // with the parent's session, which is kept (reachable, as the
            // process-wide objects are) but no longer found.
            if (inherited) {
                forgotten_.push_back(it->session);
                entries_.erase(it);
                return Ref();
            }
            Ref ref = Ref::adopt(it->session);
            entries_.erase(it);
            return ref;
        }
        return Ref();
    }

    size_t size() {
        std::lock_guard<Mutex> lock(mutex_);
        return entries_.size();
    }

  private:
    bool contains(Handle handle) const noexcept {
        for (const auto& entry : entries_) {
            if (entry.handle == handle) return true;
        }
        return false;
    }

    struct Entry {
        Handle handle;
        S* session;
        bool inherited;  // registered by the process this one was forked from
    };

    Handle nextHandle_ = 1;
    std::vector<Entry> entries_;
    // The parent's sessions that a forked child closed.
    std::vector<S*> forgotten_;
    Mutex mutex_;
};

}  // namespace atat
