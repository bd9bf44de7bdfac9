// The auto-close objects (two semaphores, the word memory's lock and memory
// files) that a process leaves when it dies without stopping its watchers, and
// their removal: only those whose recording process has ended (its liveness
// lock is free, whatever pid namespace it ran in) and whose session has no
// record left.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "vuslid/AutoCloseKey.h"

namespace vuslid {

// Whether a live session record names the key (the low 32 bits of its session
// and recording process id, and that process's instance, as the names carry
// them).
using AutoCloseRecordLookup = std::function<bool(const AutoCloseKey& key)>;

// Removes the objects under base (found by their lock files in the state
// folder) whose recording process instance has ended and for which recorded
// is false. Nothing a live process made is touched; failures leave the
// objects for a later call. Returns the recording instances of every object
// that stayed, judged alive or recorded at the listing (a process killed
// since keeps its objects until the next call) or with a semaphore that
// could not be removed (another user's, in the sticky /dev/shm): their
// liveness files must stay too, as the proof of their end for a later
// sweep; nothing (std::nullopt) where the objects could not all be listed
// and judged, when no liveness file may go.
std::optional<std::vector<uint64_t>> removeAbandonedAutoCloseObjects(
    const char* base, const AutoCloseRecordLookup& recorded) noexcept;

// True while the key's recording process instance runs, or may run
// (ProcessLiveness.h).
bool autoCloseRecorderAlive(const AutoCloseKey& key) noexcept;

}  // namespace vuslid
