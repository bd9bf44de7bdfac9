/*
 * Finds the device's synchronisation blocks, builds a driver for each one present and forwards
 * calls to them. The constructor looks up the synchronisation subsystem and then its children,
 * leaving the pointer of an absent block null. Each forwarding method goes through an accessor
 * that checks this pointer, so an absent block shows up as a resource-not-found exception on first
 * use and not during construction.
 */
#include "vuHsaiKestrelSync/SyncResources.h"

#include "vuHsaiKestrelSync/KestrelAdjustmentPrimitive.h"

#include "clatterTDC/ClatterTDC.h"
#include "support/status/Exception.h"
#include "support/vuapal/ApalStatus.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"
#include "vuifw/Context.h"
#include "vusyncidl/BasicLockstepGenerator.h"
#include "vusyncidl/BasicSyncPulseGenerator.h"
#include "vusyncidl/BasicTriggerSync.h"

namespace vuHsaiKestrelSync {

namespace {

constexpr const char* kSource = "vuHsaiKestrelSync/SyncResources";

// The line comes from the accessor, so the error context tells which block was absent.
[[noreturn]] void raiseAbsent(uint32_t line) {
    vuerr::throwError(vuerr::kResourceNotFound,
                      vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(),
                                          "nVUAPALS100_tStatus_kResourceNotFound"});
}

// Returns a reference into the owning pointer, valid only as long as this object keeps the block.
template <typename T>
T& present(const std::unique_ptr<T>& block, uint32_t line) {
    if (!block) raiseAbsent(line);
    return *block;
}

// The space (type, instance) under parent, or null; a failed lookup is no error.
vuifw::Context* lookUp(vuifw::Context& parent, uint16_t type, uint8_t instance) {
    nVUAPALS100::tStatus status;
    vuifw::Context* found = parent.findSubsystem(type, instance, status);
    return status.isError() ? nullptr : found;
}

}  // namespace

// Supplies the production drivers. The constructor creates blocks only through these functions, so
// a caller can substitute its own implementations without changing the lookup logic.
SyncResources::Builders SyncResources::Builders::standard() {
    Builders builders;
    builders.tdc = [](const hsaiCommon::iHsaiSyncCalData& calibration, vuifw::Context& space,
                      vuifw::FIFORegBus& bus, double clockRate) {
        return std::make_unique<vuclattertdc::ClatterTDC>(calibration, space, bus, clockRate);
    };
    builders.syncPulseGenerator = [](vuifw::Context& space, vuifw::FIFORegBus& bus) {
        return std::make_unique<vusyncidl::BasicSyncPulseGenerator>(space, bus);
    };
    builders.lockstepGenerator = [](vuifw::Context& space, vuifw::FIFORegBus& bus) {
        return std::make_unique<vusyncidl::BasicLockstepGenerator>(space, bus);
    };
    builders.triggerSync = [](vuifw::Context& space, vuifw::FIFORegBus& bus) {
        return std::make_unique<vusyncidl::BasicTriggerSync>(space, bus);
    };
    builders.adjustmentPrimitive = [](vu3710API::HighLevelCommit& commit,
                                      const hsaiCommon::iHsaiSyncCalData& calibration,
                                      const hsaiKestrel::KestrelDevCaps& capabilities) {
        // The primitive keeps pointers to all three arguments, so they must outlive it.
        return std::make_unique<KestrelAdjustmentPrimitive>(commit, calibration, capabilities);
    };
    return builders;
}

SyncResources::SyncResources(vu3710API::HighLevelCommit& commit,
                             const hsaiCommon::iHsaiSyncCalData& calibration,
                             const hsaiKestrel::KestrelDevCaps& capabilities,
                             vuifw::FIFORegBus& bus, vuifw::Context& device,
                             const Builders& builders) {
    vuifw::Context* sync = lookUp(device, kSyncSubsystem, 0);
    // Without the synchronisation subsystem no block is built, and every accessor then throws.
    if (sync == nullptr) return;
    if (vuifw::Context* space = lookUp(*sync, vuclattertdc::ClatterTDC::getUid(), 0)) {
        // The builder takes a rate, so the clock period is inverted: a period of 1e-8 gives 1e8.
        tdc = builders.tdc(calibration, *space, bus, 1.0 / capabilities.getTdcClockPeriod());
    }
    if (vuifw::Context* space =
            lookUp(*sync, vusyncidl::BasicSyncPulseGenerator::getSubsystemId(), 0)) {
        syncPulseGenerator = builders.syncPulseGenerator(*space, bus);
    }
    if (vuifw::Context* space =
            lookUp(*sync, vusyncidl::BasicLockstepGenerator::getSubsystemId(), 0)) {
        lockstepGenerator = builders.lockstepGenerator(*space, bus);
    }
    if (vuifw::Context* space = lookUp(*sync, vusyncidl::BasicTriggerSync::getSubsystemId(), 0)) {
        triggerSync0 = builders.triggerSync(*space, bus);
    }
    // Both trigger sync blocks share one subsystem id and differ only in the instance number, 0 or
    // 1. Either may be present without the other.
    if (vuifw::Context* space = lookUp(*sync, vusyncidl::BasicTriggerSync::getSubsystemId(), 1)) {
        triggerSync1 = builders.triggerSync(*space, bus);
    }
    // Needs no register space of its own, because it works through the commit object; it is
    // therefore built whenever the synchronisation subsystem exists, even if no child block was
    // found.
    adjustmentPrimitive = builders.adjustmentPrimitive(commit, calibration, capabilities);
}

// The accessors hand out interface types, so callers do not depend on which driver the builders
// made.
vusyncidl::MeasurementPrimitiveInterface& SyncResources::getTdc() {
    return present(tdc, __LINE__);
}
vusyncidl::SyncPulseGeneratorInterface& SyncResources::getSyncPulseGenerator() {
    return present(syncPulseGenerator, __LINE__);
}
vusyncidl::LockstepGeneratorInterface& SyncResources::getLockstepGenerator() {
    return present(lockstepGenerator, __LINE__);
}
vusyncidl::TriggerSyncInterface& SyncResources::getTriggerSync0() {
    return present(triggerSync0, __LINE__);
}
vusyncidl::TriggerSyncInterface& SyncResources::getTriggerSync1() {
    return present(triggerSync1, __LINE__);
}
// Block 0 selects the first instance and any other number the second; there is no range check.
vusyncidl::TriggerSyncInterface& SyncResources::triggerSync(int block) {
    return block == 0 ? getTriggerSync0() : getTriggerSync1();
}
// The adjustment is absent only without the synchronisation subsystem; it is
// reported as the other blocks are.
vusyncidl::AdjustmentPrimitiveInterface& SyncResources::adjustment() {
    return present(adjustmentPrimitive, __LINE__);
}

// This and the following forwarders look the block up on each call, so the absence check runs
// before any argument reaches a driver.
double SyncResources::tdcFetchSeconds(int32_t timeoutMs) {
    return getTdc().fetchSeconds(timeoutMs);
}
void SyncResources::tdcStart() {
    getTdc().start();
}
void SyncResources::tdcReset() {
    getTdc().reset();
}
void SyncResources::tdcDisable() {
    getTdc().disable();
}
void SyncResources::lockstepSetEnabled(bool enabled) {
    getLockstepGenerator().setEnabled(enabled);
}
void SyncResources::lockstepReset() {
    getLockstepGenerator().reset();
}
void SyncResources::lockstepConfigure(uint32_t positive, uint32_t negative) {
    getLockstepGenerator().configure(positive, negative);
}
void SyncResources::lockstepAdjustCoarse(int32_t amount, int32_t timeoutMs) {
    getLockstepGenerator().adjustCoarse(amount, timeoutMs);
}
void SyncResources::sendSyncPulse() {
    getSyncPulseGenerator().sendPulse();
}
void SyncResources::triggerSyncSetEnabled(int block, bool enabled) {
    triggerSync(block).setEnabled(enabled);
}
void SyncResources::triggerSyncSetPolarities(int block, int32_t polarityA, int32_t polarityB) {
    triggerSync(block).setPolarities(polarityA, polarityB);
}

// The primitive reports the applied amount through two outputs with the same value, so the first
// is returned and the second, like the flag, is dropped. The locals also satisfy primitives that
// expect non-null outputs.
double SyncResources::applyFineAdjustment(bool absolute, double value) {
    double applied = 0.0;
    double appliedAgain = 0.0;
    bool flag = false;
    adjustment().applyFineAdjustment(absolute, &applied, &appliedAgain, &flag, value);
    return applied;
}

void SyncResources::applyCoarseAdjustment(int32_t steps) {
    int32_t applied = 0;
    int32_t appliedAgain = 0;
    bool flag = false;
    // Passes false for absolute, so the primitive's refusal of absolute coarse steps cannot occur
    // here. The reported step count is discarded, and a failure reaches the caller only as an
    // exception.
    adjustment().applyCoarseAdjustment(steps, false, &applied, &appliedAgain, &flag);
}

}  // namespace vuHsaiKestrelSync
