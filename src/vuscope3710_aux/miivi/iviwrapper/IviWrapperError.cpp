/*
 * Turns engine statuses into raised errors or into warnings recorded on a session, and checks the
 * wrapper's operation counts at compile time.
 */
#include "miivi/iviwrapper/IviWrapperError.h"

#include "codes/AuxStatusCodes.h"
#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace miivi {

// The checking and pass-through operations add up to the total: 208 + 24 = 232.
static_assert(kIviWrapperOperationCount == 232, "the wrapper offers 232 engine operations");
static_assert(kIviWrapperCheckingOperationCount == 208);
static_assert(kIviWrapperPassThroughOperationCount == 24);
static_assert(kIviWrapperSessionlessOperationCount == 42);

namespace {
constexpr const char* kSource = "miivi/iviwrapper/IviWrapper";
}  // namespace

void raiseEngineStatus(ViStatus status, uint32_t line) {
    vuerr::raise(vuerr::StatusCode{status, auxcodes::kEngineErrorConstant}, kSource, line);
}

// VI_FALSE asks the engine not to overwrite error information already present; a failure to record
// is ignored.
void recordEngineWarning(ViSession session, ViStatus warning) noexcept {
    (void)Ivi_SetErrorInfo(session, VI_FALSE, warning, 0, nullptr);
}

}  // namespace miivi
