/*
 * Guards the constructors of the primitives by comparing the subsystem's identifier first and its
 * map version second.
 */
#include "vusyncidl/SubsystemCheck.h"

#include "support/vuapal/ApalStatus.h"
#include "vuifw/Context.h"

namespace vusyncidl {

void checkSubsystem(vuifw::Context& subsystem, uint16_t id, uint16_t mapVersion,
                    uint16_t mapOldestCompatible, const char* source, const char* mismatchText,
                    uint32_t mismatchLine) {
    // Only the low 16 bits count: an identity of 0x000102BD passes for 701 (0x2BD).
    if ((subsystem.getIdentity() & 0xFFFFu) != id) {
        raiseSyncError(vucodes::kApalSoftwareFault, source, mismatchLine, mismatchText);
    }
    nVUAPALS100::tStatus status;
    subsystem.checkVersion(mapVersion, mapOldestCompatible, true, nullptr, nullptr, status);
    nVUAPALS100::tStatus::throwOnError(status);
}

}  // namespace vusyncidl
