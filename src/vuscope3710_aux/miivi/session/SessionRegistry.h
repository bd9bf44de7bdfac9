// Process-wide map from IVI session handles to per-session objects, each held
// by one shared reference of the registry. Any thread may call anything.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "ivi.h"
#include "miivi/session/ReadWriteLock.h"

namespace miivi {

template <typename T>
class SessionRegistryInterface {
  public:
    virtual ~SessionRegistryInterface() = default;
    // Stores session under key unless key is present (then nothing changes).
    virtual void add(ViSession key, std::shared_ptr<T> session) = 0;
    // Drops the entry of key; an absent key does nothing.
    virtual void erase(ViSession key) = 0;
    // The session of key; an absent key raises 0xBFFA1190.
    virtual std::shared_ptr<T> get(ViSession key) = 0;
    // The session of key, or empty.
    virtual std::shared_ptr<T> find(ViSession key) = 0;
};

// Raises 0xBFFA1190 (invalid session handle) from the registry's source.
[[noreturn]] void raiseInvalidSessionHandle();

template <typename T>
class SessionRegistry : public SessionRegistryInterface<T> {
  public:
    // Raises the failure to make the lock (unless an exception is unwinding).
    SessionRegistry() { nVUAPALS100::tStatus::throwOnError(lock_.creationStatus()); }

    void add(ViSession key, std::shared_ptr<T> session) override {
        const WriteLock lock(lock_);
        sessions_.emplace(key, std::move(session));
    }

    // The session goes once the lock is released: its destruction may call
    // the driver, and no thread waits for that inside the lock.
    void erase(ViSession key) override {
        std::shared_ptr<T> erased;
        {
            const WriteLock lock(lock_);
            const auto found = sessions_.find(key);
            if (found == sessions_.end()) return;
            erased = std::move(found->second);
            sessions_.erase(found);
        }
    }

    std::shared_ptr<T> get(ViSession key) override {
        std::shared_ptr<T> session;
        {
            const ReadLock lock(lock_);
            session = this->find(key);
        }
        if (!session) raiseInvalidSessionHandle();
        return session;
    }

    std::shared_ptr<T> find(ViSession key) override {
        const ReadLock lock(lock_);
        const auto found = sessions_.lower_bound(key);
        if (found == sessions_.end() || found->first != key) return {};
        return found->second;
    }

  private:
    // Destroyed after the lock: the sessions are dropped last.
    std::map<ViSession, std::shared_ptr<T>> sessions_;
    ReadWriteLock lock_;
};

}  // namespace miivi
