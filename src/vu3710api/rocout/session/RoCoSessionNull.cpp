/*
 * Defines the simulated session's operations that do more than return a fixed value: two draw ids
 * from the shared counter, and three throw.
 */
#include "rocout/session/RoCoSessionNull.h"

#include "support/status/Exception.h"

namespace rocout {

namespace {

// Being noreturn, it lets callers with a return type end without a return statement.
[[noreturn]] void throwNotAvailable() {
    vuerr::throwError(vuerr::kInvalidParameter, VUERR_CONTEXT_CODE("-52005"));
}

}  // namespace

int32_t RoCoSessionNull::calculateRoute(const std::string&, const std::string&, Handle) {
    // Increments first, so zero is not the first id. A route, a reset terminal and another route
    // get 1, 2 and 3.
    return static_cast<int32_t>(++counter);
}

uint32_t RoCoSessionNull::calculateResetTerminal(const std::string&, const std::string&) {
    return ++counter;
}

std::string RoCoSessionNull::getTerminalStringAttribute(Handle, Handle, const std::string&) {
    throwNotAvailable();
}

int32_t RoCoSessionNull::getTerminalBoolAttribute(Handle, Handle, const std::string&) {
    throwNotAvailable();
}

uint32_t RoCoSessionNull::areTerminalURIsEqual(const std::string&, const std::string&) {
    throwNotAvailable();
}

}  // namespace rocout
