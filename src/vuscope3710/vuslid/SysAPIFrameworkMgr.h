// The one framework object of the system-configuration library in this
// process: created on a thread of its own at the first lookup, then shared by
// every lookup (a failed creation is reported by all of them, never retried).
#pragma once

#include "support/status/Status.h"
#include "vusysapi.h"

namespace vuslid {

// Creates the framework instance for the experts and starts its creation
// thread, once per process.
void ensureSystemFramework(const wchar_t* expertList, vuerr::Status& status);

// The framework (no reference added), after waiting for its creation; null with
// the creation's error, or -52003 before any ensureSystemFramework.
vusys::IFramework* getSystemFramework(vuerr::Status& status);

// The one hardware resource of the local system that name stands for (one
// reference for the caller), or null: nothing found leaves status clean, an
// ambiguous name gives 0x80040375, other failures their own code.
void findHardwareResource(const wchar_t* name, vusys::IResource** resource, vuerr::Status& status);

// The fork handlers' part (ForkHandlers.cpp): the manager's and the
// framework's locks are held across a fork; the child drops what the
// parent's creation thread left unfinished.
void holdSystemFrameworkForFork() noexcept;
void releaseSystemFrameworkAfterFork() noexcept;
void renewSystemFrameworkInChild() noexcept;

}  // namespace vuslid
