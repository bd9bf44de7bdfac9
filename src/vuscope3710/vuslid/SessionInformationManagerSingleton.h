// The process's one session-table manager, built at its first use with the
// shared memory "vuDavuvSessionInformation", the auto-close machinery and a
// first purge; a failure to build it is remembered and reported by every
// later call.
#pragma once

#include "vuslid/SessionInformationManager.h"

namespace vuslid {

inline constexpr const char kSessionInformationName[] = "vuDavuvSessionInformation";

class SessionInformationManagerSingleton {
  public:
    // The manager, or null with the error in status.
    static SessionInformationManager* getInstance(vuerr::Status& status);

    // Has this process's auto-close watchers stopped and joined, and its
    // records dropped, when the process ends (exit() or a return from main),
    // before the statics a watcher's close uses are destroyed. Exit handlers
    // run in reverse order of registration: call this once an open of a
    // watched session has made everything its close uses. The handler is
    // registered once for opens of devices the system configuration simulates
    // and once for hardware, whose closes use different platform objects.
    // It acts only in the process that registered it: a process forked from
    // that one (which inherits the registration) ends without touching the
    // watchers or records of its parent.
    static void stopWatchersAtExitAfterOpen(bool simulated) noexcept;

    // The fork handlers' part (ForkHandlers.cpp): the manager's process lock
    // (held while the table is built) is held across a fork and made afresh
    // in the child, which finds the manager built or not built.
    static void holdForFork() noexcept;
    static void releaseAfterFork() noexcept;
    static void renewInChild() noexcept;
};

}  // namespace vuslid
