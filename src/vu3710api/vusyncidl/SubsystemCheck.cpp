#include "vusyncidl/SubsystemCheck.h"

#include "support/vuapal/ApalStatus.h"
#include "vuifw/Context.h"

namespace vusyncidl {

namespace {

constexpr uint32_t kMismatchLine = 25;

}  // namespace

void checkSubsystem(vuifw::Context& subsystem, uint16_t id, uint16_t mapVersion,
                    uint16_t mapOldestCompatible, const char* source, const char* mismatchText) {
    if ((subsystem.getIdentity() & 0xFFFFu) != id) {
        raiseSyncError(vucodes::kApalSoftwareFault, source, kMismatchLine, mismatchText);
    }
    nVUAPALS100::tStatus status;
    subsystem.checkVersion(mapVersion, mapOldestCompatible, true, nullptr, nullptr, status);
    nVUAPALS100::tStatus::throwOnError(status);
}

}  // namespace vusyncidl
