// Registration of an opening session in the session table.
#include "vuDavuvCommon/SessionRegistration.h"

#include "vuslid/SidlErrors.h"

namespace vuscopecommon {

tSessionRegistration::tSessionRegistration(const vuslid::ScopedLock& lockGuard,
                                           vuslid::SessionInformationManager& sessionManager,
                                           const SessionRegistrationRequest& request,
                                           vuerr::Status& status)
    : guard(&lockGuard), session(request.session), manager(&sessionManager) {
    vuslid::ProcessChecker checker;
    identity = checker.getCurrentProcessIdentity(status);
    if (status.isError()) return;
    manager->setCloseFunction(lockGuard, request.close, status);
    manager->reserve(lockGuard, request.device.identifier, identity,
                     request.errorCodeIfResourceReserved, request.kind, request.channelMask,
                     request.priority, 0, status);
    if (status.isError()) return;
    vuslid::SessionDescription description;
    description.session = request.session;
    description.parent = request.parentSession;
    description.coexistence = 0;
    description.autoClose = request.autoClose;
    description.kind = request.kind;
    description.channelMask = request.channelMask;
    description.channelCount = request.channelCount;
    description.priority = request.priority;
    description.tokens.low = request.tokens[0] | (uint64_t{request.tokens[1]} << 32);
    description.tokens.high = request.tokens[2] | (uint64_t{request.tokens[3]} << 32);
    description.resourceName = request.resourceName;
    description.parentResourceName = request.parentResourceName;
    manager->addSession(lockGuard, request.device.identifier, identity, description, status);
}

tSessionRegistration::~tSessionRegistration() {
    if (committed) return;
    vuslid::LocalStatus status;
    manager->removeSession(*guard, session, identity, status);
}

}  // namespace vuscopecommon
