// The auto-close objects (two semaphores, the word memory's lock and memory
// files) that a process leaves when it dies without stopping its watchers, and
// their removal: only those whose recording process is gone, or is another
// process under the same id, and whose session has no record left.
#pragma once

#include <functional>

#include "vuslid/AutoCloseKey.h"

namespace vuslid {

// Whether a live session record names the key (its session, recording process
// id and the low 32 bits of that process's start time, as the names carry them).
using AutoCloseRecordLookup = std::function<bool(const AutoCloseKey& key)>;

// Removes the objects under base (found by their lock files in the state
// folder) whose recording process is not running with the start time the
// name carries and for which recorded is false. Nothing a live process made
// is touched; failures leave the objects for a later call.
void removeAbandonedAutoCloseObjects(const char* base,
                                     const AutoCloseRecordLookup& recorded) noexcept;

// True when the key's recording process runs with the start time the names
// carry (its low 32 bits).
bool autoCloseRecorderAlive(const AutoCloseKey& key) noexcept;

}  // namespace vuslid
