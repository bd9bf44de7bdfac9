// Liveness of the driver's processes that every pid namespace sees alike.
// A process that records sessions holds, for its whole life, an exclusive
// lock on its own lock file "<sharedstatedir>/vu-davuv/live/<instance>", named
// by a random 64-bit instance number drawn at its first use (process ids and
// start times are counted per namespace, and two namespaces can hold the same
// pair). Another process judges it alive exactly while it cannot take a
// shared lock on that file. The lock's descriptor is close-on-exec and is
// closed, never unlocked, in a forked child at the fork: no child keeps its
// parent alive, and a child that records sessions draws its own instance.
#pragma once

#include <cstdint>

#include "support/status/Status.h"

namespace vuslid {

// This process's instance number. The first call draws it and takes its lock
// in the state folder; a later call takes it again where the state folder
// has changed or the lock file has gone. 0 with -52008 when the lock cannot
// be taken.
uint64_t currentProcessInstance(vuerr::Status& status);

// Whether the process instance runs: true while its lock is held, and when the
// check itself fails (a failed check never declares a process dead). The lock
// file of an instance found ended is removed. Instance 0 never runs.
bool processInstanceAlive(uint64_t instance) noexcept;

// Removes the lock files of ended processes (and of those that died while
// making theirs); files of live processes are never touched.
void removeEndedProcessLocks() noexcept;

}  // namespace vuslid
