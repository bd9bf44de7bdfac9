// Liveness of the driver's processes that every pid namespace sees alike.
// A process that records sessions holds, for its whole life, a write lock
// (an open-file-description lock) on its own lock file
// "<sharedstatedir>/vu-davuv/live/<instance>", named by a random 64-bit
// instance number drawn at its first use (process ids and start times are
// counted per namespace, and two namespaces can hold the same pair). Another
// process judges it alive while that lock is held; a reader of the file
// cannot take it. The lock's descriptor is close-on-exec and is closed, never
// unlocked, in a forked child at the fork: no child keeps its parent alive,
// and a child that records sessions draws its own instance.
//
// A lock file whose lock is free is an ended process's, also where that
// process replaced its image by exec() (the new image has its id and start
// time, not its lock). A lock file that has gone (removed while its process
// ran) proves nothing: such a process counts as ended only when its end is
// certain, that is when the checker runs in the pid namespace it recorded and
// its process id is gone (the system answers no process of that id: a /proc
// that hides other users' processes proves nothing), or names a process of
// another start time. A lock
// file put back under its name after a removal, unlocked, therefore ends its
// process for the others: the state folder's files must be left alone while
// programs run.
#pragma once

#include <cstdint>
#include <vector>

#include "support/status/Status.h"
#include "vuslid/ProcessChecker.h"

namespace vuslid {

// This process's identity. The first call draws its instance and takes its
// lock in the state folder; a later call takes it again where the state
// folder has changed or the lock file has gone. {} with -52008 (0xBFFA40C0
// for a state folder that must not be used) when the lock cannot be taken.
ProcessIdentity currentProcessIdentity(vuerr::Status& status);

// This process's identity when it has made its lock, {} otherwise (a process
// without one has recorded no session); makes nothing.
ProcessIdentity recordedProcessIdentity() noexcept;

// Whether the process runs: true while its lock is held, and whenever its
// end is not certain (a failed check never declares a process dead).
// Instance 0 never runs.
bool processAlive(const ProcessIdentity& process) noexcept;

// Removes the lock files of ended processes (and of those that died while
// making theirs) but for the instances in kept; files of live processes are
// never touched, nor anything that is not a regular file. Call after the
// records and auto-close objects of ended processes have gone, with kept
// naming every instance that one left still names (as the same listing
// judged them): a record or object whose lock file has gone counts as alive
// unless its end is certain, which an object's name alone never makes it.
void removeEndedProcessLocks(const std::vector<uint64_t>& kept = {}) noexcept;

// Whether this process may have records in the session table: a process
// without any removes its lock file when it ends (exit() or a return from
// main); one with some leaves it for removeEndedProcessLocks.
void noteOwnRecords(bool present) noexcept;

// The fork handlers' part (ForkHandlers.cpp): the state of this process's
// lock is held across a fork; the child closes the parent's lock descriptor
// and starts without an instance.
void holdLivenessForFork() noexcept;
void releaseLivenessAfterFork() noexcept;
void renewLivenessInChild() noexcept;

}  // namespace vuslid
