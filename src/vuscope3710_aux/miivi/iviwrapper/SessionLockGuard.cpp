/*
 * Pairs one lockSession with one unlockSession; the destructor catches library and standard
 * exceptions, since one that left it would terminate the process.
 */
#include "miivi/iviwrapper/SessionLockGuard.h"

#include <exception>

#include "support/status/Exception.h"

namespace miivi {

SessionLockGuard::SessionLockGuard(IviWrapperInterface& wrapper) : wrapper_(wrapper) {
    wrapper_.lockSession(nullptr, 0);
}

SessionLockGuard::~SessionLockGuard() {
    try {
        wrapper_.unlockSession(nullptr, 0);
    } catch (const vuerr::ExceptionBase&) {
    } catch (const std::exception&) {
    }
}

}  // namespace miivi
