// Registration of an opening session in the session table.
#include "vuDavuvCommon/SessionRegistration.h"

#include "vuslid/SidlErrors.h"

namespace vuscopecommon {

// Reserves the device and then records the session while constructing, and removes the record on
// destruction unless commit() ran in between. Failures are reported through status, so an early
// return still leaves a constructed object whose destructor calls removeSession. The lock guard is
// kept by address and used again there, so it must outlive this object.
tSessionRegistration::tSessionRegistration(const vuslid::ScopedLock& lockGuard,
                                           vuslid::SessionInformationManager& sessionManager,
                                           const SessionRegistrationRequest& request,
                                           vuerr::Status& status)
    : guard(&lockGuard),
      session(static_cast<uint32_t>(request.session.session)),
      manager(&sessionManager) {
    vuslid::ProcessChecker checker;
    identity = checker.getCurrentProcessIdentity(status);
    if (status.isError()) return;
    manager->setCloseFunction(lockGuard, request.close, status);
    {
        // What crashed processes left is cleared on the way; it never fails an open.
        vuslid::LocalStatus sweep;
        manager->removeAbandonedAutoCloseObjects(lockGuard, sweep);
    }
    manager->reserve(lockGuard, request.device.identifier, identity,
                     request.errorCodeIfResourceReserved, request.session.kind,
                     request.session.channelMask, request.session.priority, 0, request.spared,
                     status);
    if (status.isError()) return;
    // The request is const, so coexistence is zeroed in a copy, whatever value the caller set.
    vuslid::SessionDescription description = request.session;
    description.coexistence = 0;
    manager->addSession(lockGuard, request.device.identifier, identity, description, status);
}

tSessionRegistration::~tSessionRegistration() {
    if (committed) return;
    // A destructor has no caller to report to, so the removal's outcome stays in this local
    // status.
    vuslid::LocalStatus status;
    manager->removeSession(*guard, session, identity, status);
}

}  // namespace vuscopecommon
