/*
 * Keeps one process-wide set of hardware factories behind a mutex. The set starts out as the
 * built-in one; readers take a copy under the lock, so they call the factories without holding it
 * and a later override leaves their copy alone. An override swaps its set in and puts back the one
 * it displaced, so overlapping overrides must end in the reverse order of their creation.
 */
#include "vu3710API/hardware/UmbraHardwareParts.h"

#include <mutex>
#include <new>
#include <utility>

#include "support/vuapal/ForkOrderMutex.h"
#include "support/vuapal/NeverDestroyed.h"
#include "support/vuapal/RenewHeldInChild.h"
#include "vu3710API/hardware/MultirecordAcquisitionEngine.h"
#include "vu3710API/hardware/UmbraScopeFpgaSubsystems.h"
#include "vuHsaiKestrelSync/SyncResources.h"
#include "vuUmbraHLConfig/UmbraHLCommitHardware.h"
#include "vuUmbraHLConfig/UmbraHLVerifyBase.h"

namespace vu3710API {

namespace {

nVUAPAL000::ForkOrderMutex<std::mutex>& partsMutex() {
    static nVUAPAL000::ForkOrderMutex<std::mutex> mutex;
    return mutex;
}

// Both pointers are dereferenced here, so calibration and capabilities must be non-null by the
// time the synchronisation part is made.
std::unique_ptr<SynchronizationBlocks> makeSyncResources(HighLevelCommit& commit,
                                                         const CalibrationData& calibration,
                                                         const DeviceCapabilities& capabilities,
                                                         vuifw::FIFORegBus& bus,
                                                         vuifw::Context& board) {
    return std::make_unique<vuHsaiKestrelSync::SyncResources>(commit, *calibration, *capabilities,
                                                              bus, board);
}

// The parts this build has: every one (the high-level verify and commit, the
// acquisition engine, the synchronisation blocks and the scope FPGA blocks).
UmbraHardwareParts builtParts() {
    UmbraHardwareParts parts;
    parts.makeVerify = &vuUmbraHLConfig::makeUmbraHLVerify;
    parts.makeCommit = &vuUmbraHLConfig::makeUmbraHLCommit;
    parts.makeEngine = &makeMultirecordAcquisitionEngine;
    parts.makeSync = &makeSyncResources;
    parts.makeScope = &makeUmbraScopeFpgaSubsystems;
    return parts;
}

// Hands out a bare reference without locking: the caller must hold partsMutex() for as long as it
// uses the result.
UmbraHardwareParts& installed() {
    static nVUAPAL000::NeverDestroyed<UmbraHardwareParts> parts(builtParts());
    return *parts;
}

}  // namespace

UmbraHardwareParts installedUmbraHardwareParts() {
    std::lock_guard lock(partsMutex());
    // The returned copy is made before the guard is destroyed, so it cannot mix two sets.
    return installed();
}

UmbraHardwarePartsOverride::UmbraHardwarePartsOverride(UmbraHardwareParts parts) {
    std::lock_guard lock(partsMutex());
    previous_ = std::exchange(installed(), std::move(parts));
}

UmbraHardwarePartsOverride::~UmbraHardwarePartsOverride() {
    std::lock_guard lock(partsMutex());
    installed() = std::move(previous_);
}

nVUAPAL000::tForkSteps umbraHardwarePartsForkSteps() noexcept {
    // Lock and unlock happen in separate steps, so no scoped guard can span them.
    return {[]() noexcept { partsMutex().raw().lock(); },
            []() noexcept { partsMutex().raw().unlock(); },
            []() noexcept { nVUAPAL000::renewHeldInChild(partsMutex().raw()); }};
}

}  // namespace vu3710API
