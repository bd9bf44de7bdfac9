/*
 * Emits a sync pulse by writing one field of the register map over the bus. The constructor first
 * checks the subsystem and map version, so no object exists for a mismatched block.
 */
#include "vusyncidl/BasicSyncPulseGenerator.h"

#include "support/vuapal/ApalStatus.h"
#include "vuifw/Context.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vusyncidl/SubsystemCheck.h"

namespace vusyncidl {

// access comes before map in the class because the map is constructed with its address.
BasicSyncPulseGenerator::BasicSyncPulseGenerator(vuifw::Context& subsystem,
                                                 vuifw::FIFORegBus& bus)
    : access(&bus, &subsystem, true), map(&access) {
    checkSubsystem(subsystem, getSubsystemId(), Map::getVersionNumber(),
                   Map::getOldestCompatibleVersionNumber(), "vusyncidl/BasicSyncPulseGenerator",
                   "Basic Sync Pulse Generator context and UID mismatch");
}

void BasicSyncPulseGenerator::sendPulse() {
    nVUAPALS100::tStatus status;
    map.setAndWrite(Map::kSyncPulse_pulse, 1, false, status);
    nVUAPALS100::tStatus::throwOnError(status);
}

}  // namespace vusyncidl
