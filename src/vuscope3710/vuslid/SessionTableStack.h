// Everything a process uses of the session table under one name: the table
// in growable shared memory, the auto-close mutex, factories and manager, and
// the manager over them, built in that order and destroyed in reverse after
// every watcher has been stopped and joined (the manager purges this process's
// records). In a process forked from the one that built them, destroying them
// only closes the inherited descriptors: no lock, purge, stop or unlink.
#pragma once

#include <memory>

#include "vuslid/SessionInformationManager.h"

namespace vuslid {

class SessionTableStack {
  public:
    // name must outlive the object.
    explicit SessionTableStack(const char* name) noexcept
        : name_(name),
          objects(name, kAutoCloseWordMemorySize),
          watchers(objects),
          signallers(objects) {}
    SessionTableStack(const SessionTableStack&) = delete;
    SessionTableStack& operator=(const SessionTableStack&) = delete;
    ~SessionTableStack() { reset(); }

    // Builds the objects, purges once and removes the auto-close objects
    // and then the liveness locks of ended processes; a failure gives -52000
    // "nVUAPALS100_tStatus_kMemoryFull" unless an error came first, and
    // leaves nothing built.
    void build(vuerr::Status& status);
    // Stops the watchers, then destroys the objects; call without holding the
    // table's lock (a watcher's close takes it).
    void reset() noexcept;

    ProcessChecker checker;

  private:
    const char* name_;

  public:
    CrossProcessAutoCloseSharedObjectsFactory objects;
    CrossProcessAutoCloseThreadFactory watchers;
    CrossProcessAutoCloseThreadSignallerFactory signallers;
    std::unique_ptr<SessionInformationTable> table;
    std::unique_ptr<MutexCrossProcess> autoCloseMutex;
    std::unique_ptr<AutoCloseManager> autoClose;
    std::unique_ptr<SessionInformationManager> manager;
};

}  // namespace vuslid
