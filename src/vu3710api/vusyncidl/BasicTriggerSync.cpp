/*
 * Controls a trigger sync block whose enable and two polarities share one control register. Each
 * setter changes its own fields in the map's shadow and then calls writeControl(), so the write
 * also carries the other setter's last values.
 */
#include "vusyncidl/BasicTriggerSync.h"

#include "support/vuapal/ApalStatus.h"
#include "vuifw/Context.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vusyncidl/SubsystemCheck.h"

namespace vusyncidl {

namespace {

constexpr const char* kSource = "vusyncidl/BasicTriggerSync";
constexpr uint32_t kPolarityLine = 64;

using Status = nVUAPALS100::tStatus;

}  // namespace

BasicTriggerSync::BasicTriggerSync(vuifw::Context& subsystem, vuifw::FIFORegBus& bus)
    : access(&bus, &subsystem, true), map(&access) {
    checkSubsystem(subsystem, getSubsystemId(), Map::getVersionNumber(),
                   Map::getOldestCompatibleVersionNumber(), kSource,
                   "Basic Trigger Sync context and UID mismatch");
}

uint64_t BasicTriggerSync::toPolarityBit(int32_t polarity) {
    if (polarity != 0 && polarity != 1) {
        raiseSyncError(vucodes::kApalInvalidParameter, kSource, kPolarityLine,
                       "Invalid trigger synchronization polarity");
    }
    // The field is the inverse of the code, so code 0 sets the bit and code 1 clears it.
    return polarity == 0 ? 1 : 0;
}

void BasicTriggerSync::setEnabled(bool enable) {
    Status status;
    map.set(Map::kTriggerSyncControl_enable, enable ? 1 : 0, status);
    Status::throwOnError(status);
    writeControl();
}

void BasicTriggerSync::setPolarities(int32_t polarityA, int32_t polarityB) {
    Status status;
    // An invalid code throws from toPolarityBit(), before the control register is written.
    map.set(Map::kTriggerSyncControl_polarityA, toPolarityBit(polarityA), status);
    map.set(Map::kTriggerSyncControl_polarityB, toPolarityBit(polarityB), status);
    Status::throwOnError(status);
    writeControl();
}

void BasicTriggerSync::writeControl() {
    Status status;
    // The true argument forces the write, so the register is refreshed even when the requested
    // values equal the shadow.
    map.write(Map::kTriggerSyncControl, true, status);
    Status::throwOnError(status);
}

}  // namespace vusyncidl
