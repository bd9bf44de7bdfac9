// Test scopes for sessions that take part in synchronisation: the IVI engine
// the session lock is loaded from, and the default synchronisation client
// factory, each put back at the end of the scope.
#pragma once

#include "vusdo/lockStep/clientLockController.h"
#include "vusdo/session/SyncSessionClient.h"

namespace session_test {

// Chooses the IVI engine the session lock is loaded from (null: none that
// loads) and unloads it again at the end. An engine an earlier session bound
// (a session of a test that chose none, which finds the synchronisation
// library a test kept loaded) is let go first.
class ScopedIviEngine {
  public:
    explicit ScopedIviEngine(const char* path) {
        vusdo::lockStep::releaseIviLibraryAtExit(&vusdo::lockStep::clientLockOnce());
        vusdo::lockStep::setIviLibraryForTesting(path != nullptr ? path : "/nonexistent/libivi.so");
    }
    ~ScopedIviEngine() {
        vusdo::lockStep::releaseIviLibraryAtExit(&vusdo::lockStep::clientLockOnce());
        vusdo::lockStep::setIviLibraryForTesting(nullptr);
    }
    ScopedIviEngine(const ScopedIviEngine&) = delete;
    ScopedIviEngine& operator=(const ScopedIviEngine&) = delete;
};

// The default factory installed for the test, whatever another test left.
class ScopedDefaultFactory {
  public:
    ScopedDefaultFactory() : previous_(vusdo::replaceSyncSessionClientFactory(nullptr)) {}
    ~ScopedDefaultFactory() { vusdo::replaceSyncSessionClientFactory(previous_); }
    ScopedDefaultFactory(const ScopedDefaultFactory&) = delete;
    ScopedDefaultFactory& operator=(const ScopedDefaultFactory&) = delete;

  private:
    vusdo::SyncSessionClientFactory previous_;
};

}  // namespace session_test
