/*
 * Raises the registry's invalid-handle error out of line, which keeps the status codes out of the
 * template header.
 */
#include "miivi/session/SessionRegistry.h"

#include "codes/AuxStatusCodes.h"

namespace miivi {

namespace {
constexpr const char* kSource = "miivi/session/SessionRegistry";
constexpr uint32_t kInvalidHandleLine = 64;
}  // namespace

void raiseInvalidSessionHandle() {
    vuerr::raise(auxcodes::kInvalidSessionHandle, kSource, kInvalidHandleLine);
}

}  // namespace miivi
