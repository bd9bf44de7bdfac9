/*
 * Maps handles to shared sessions, with one mutex around every access to the map. A removal takes
 * the entry out and raises the generation under that mutex, then closes the session's lock outside
 * it, so threads waiting for that session wake and fail without the registry being held.
 */
#include "SessionRegistry.h"

#include "EngineError.h"
#include "InherentAttributes.h"

namespace ivistandin {

// Handles count up from 1000, passing over 0 and those findOrCreate has taken: with 1000 in use,
// the new session gets 1001.
std::shared_ptr<Session> SessionRegistry::create() {
    std::lock_guard guard(mutex_);
    runHook();
    while (next_ == 0 || sessions_.count(next_) != 0) ++next_;
    auto session = std::make_shared<Session>(next_++);
    sessions_.emplace(session->handle(), session);
    return session;
}

std::shared_ptr<Session> SessionRegistry::findOrCreate(ViSession vi) {
    std::lock_guard guard(mutex_);
    auto& slot = sessions_[vi];
    if (!slot) {
        auto session = std::make_shared<Session>(vi);
        addInherentAttributes(*session, "", SessionOptions{});
        slot = std::move(session);
    }
    return slot;
}

std::shared_ptr<Session> SessionRegistry::find(ViSession vi) const {
    std::lock_guard guard(mutex_);
    runFindHook();
    const auto found = sessions_.find(vi);
    return found == sessions_.end() ? nullptr : found->second;
}

std::shared_ptr<Session> SessionRegistry::find(ViSession vi, std::uint64_t& generation) const {
    std::lock_guard guard(mutex_);
    runFindHook();
    // Removals raise the count under this same mutex, so a relaxed load is enough and any removal
    // after this look-up changes the number.
    generation = generation_.load(std::memory_order_relaxed);
    const auto found = sessions_.find(vi);
    return found == sessions_.end() ? nullptr : found->second;
}

std::shared_ptr<Session> SessionRegistry::get(ViSession vi) const {
    auto session = find(vi);
    if (!session) throw EngineError(IVI_ERROR_INVALID_SESSION_HANDLE, false);
    return session;
}

bool SessionRegistry::remove(ViSession vi) {
    // Outlives the locked block, so a last reference is dropped only after the mutex is free.
    std::shared_ptr<Session> removed;
    {
        std::lock_guard guard(mutex_);
        const auto found = sessions_.find(vi);
        if (found == sessions_.end()) return false;
        runHook();
        removed = std::move(found->second);
        sessions_.erase(found);
        generation_.fetch_add(1, std::memory_order_release);
    }
    removed->lock().close();
    return true;
}

void SessionRegistry::clear() {
    std::map<ViSession, std::shared_ptr<Session>> removed;
    {
        std::lock_guard guard(mutex_);
        removed.swap(sessions_);
        next_ = 1000;
        // Numbering restarts, so handle 1000 may name a new session; the raised count outdates
        // remembered ones.
        generation_.fetch_add(1, std::memory_order_release);
    }
    for (auto& [vi, session] : removed) session->lock().close();
}

std::size_t SessionRegistry::size() const {
    std::lock_guard guard(mutex_);
    return sessions_.size();
}

}  // namespace ivistandin
