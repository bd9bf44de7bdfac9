// The process-wide registry of open sessions: gives out handles, refuses a
// second open of a resource, and lends a counted reference to the session of
// a handle for the length of a call.
#pragma once

#include <cctype>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "atat/session/Session.h"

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
    using Ref = SessionRef<S>;

    SessionManager() = default;
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;
    // Sessions still registered are neither closed nor destroyed.
    ~SessionManager() = default;

    // Held for a whole open, the search and erase of a close and each lookup.
    std::recursive_mutex& mutex() noexcept { return mutex_; }

    // A counted reference to the session of handle, or null.
    void find(Handle handle, Ref& out) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& entry : entries_) {
            if (entry.first == handle && entry.second != nullptr) {
                out = Ref::share(entry.second);
                return;
            }
        }
        out.reset();
    }

    // The caller holds the mutex.
    bool isResourceOpen(const char* resourceName) const {
        for (const auto& entry : entries_) {
            if (resourceNameEquals(entry.second->getResourceName(), resourceName)) return true;
        }
        return false;
    }

    // Registers the session under the next free handle and takes the
    // manager's reference; 0 when its resource is already registered. The
    // caller holds the mutex.
    Handle add(const Ref& session) {
        if (isResourceOpen(session->getResourceName())) return 0;
        entries_.emplace_back(nextHandle_, session.get());
        session->addReference();
        const Handle handle = nextHandle_;
        do {
            ++nextHandle_;
            if (nextHandle_ == 0) nextHandle_ = 1;
        } while (contains(nextHandle_));
        return handle;
    }

    // Erases the entry of handle and hands over the manager's reference as a
    // counted reference; null when the handle is unknown.
    Ref remove(Handle handle) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first != handle) continue;
            // The manager's own reference passes to the caller.
            Ref ref = Ref::adopt(it->second);
            entries_.erase(it);
            return ref;
        }
        return Ref();
    }

    size_t size() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return entries_.size();
    }

  private:
    bool contains(Handle handle) const noexcept {
        for (const auto& entry : entries_) {
            if (entry.first == handle) return true;
        }
        return false;
    }

    Handle nextHandle_ = 1;
    std::vector<std::pair<Handle, S*>> entries_;
    std::recursive_mutex mutex_;
};

}  // namespace atat
