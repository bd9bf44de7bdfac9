#include "vusdo/session/LockstepSessionClient.h"

#include <memory>

#include "quorin_wrapper/QUORINClientInterfaceWrapperImpl.h"
#include "support/status/Exception.h"
#include "vusdo/session/DavuvSession.h"

namespace vusdo {

namespace {

ClientLockFunctions loadedLockFunctions() noexcept {
    ClientLockFunctions record;
    vusdo::lockStep::loadClientLockFunctions(record);
    return record;
}

}  // namespace

LockstepSessionClient::LockstepSessionClient(DavuvSession& session,
                                             quorin_wrapper::QUORINClientInterfaceWrapper* wrapper)
    : adjustment_(&session.hardware(), &session.registry()),
      attributeController_(&session.registry(), &session.aliases()),
      controller_(&session.stateMachine(), &session.hardwareIsDone(), &session.fetchCacheInvalid(),
                  &session.timeCoordinator()),
      driverClient_(&session),
      timestampAdjuster_(&session),
      lockFunctions_(loadedLockFunctions()),
      client_(&adjustment_, &attributeController_, &controller_, &driverClient_, nullptr, nullptr,
              &timestampAdjuster_, &lockFunctions_.functions, session.syncSessionIdentifier(),
              wrapper, true) {}

void LockstepSessionClient::registerSession(uint32_t sessionIdentifier) {
    client_.registerSession(sessionIdentifier);
}

void LockstepSessionClient::unregisterSession(uint32_t sessionIdentifier) {
    // A synchronisation run holds the session's lock from its first callback
    // to its last: unregistered under that lock, the session leaves between
    // runs, and its callback records are never freed under a running one.
    // The lock is recursive, so a close that holds it already goes on.
    const quorinch::ClientLockPair& pair = lockFunctions_.functions;
    bool handled = false;
    if (lockFunctions_.available && pair.lock != nullptr) {
        vuerr::ScopedStatus locking;
        pair.lock(sessionIdentifier, &handled, &locking);
        handled = handled && locking.code >= 0;
    }
    client_.unregisterSession();
    if (handled && pair.unlock != nullptr) {
        vuerr::ScopedStatus unlocking;
        pair.unlock(sessionIdentifier, &unlocking);
    }
}

bool LockstepSessionClient::getRefTimestamp(uint32_t masterIdentifier, uint32_t record,
                                            uint64_t& numerator, uint64_t& denominator) {
    // Only the answer's low byte tells whether both words were written.
    return (client_.getRefTimestamp(masterIdentifier, record, &numerator, &denominator) & 0xFFu) !=
           0;
}

std::unique_ptr<SyncSessionClientInterface> makeLockstepSessionClient(DavuvSession& session) {
    auto wrapper = std::make_unique<quorin_wrapper::QUORINClientInterfaceWrapperImpl>();
    if (!wrapper->isLibraryLoaded()) return nullptr;
    auto client = std::make_unique<LockstepSessionClient>(session, wrapper.get());
    wrapper.release();  // the library client owns it now
    return client;
}

}  // namespace vusdo
