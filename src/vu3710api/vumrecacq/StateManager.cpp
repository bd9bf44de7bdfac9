/*
 * Drives the engine's parts through the states unconfigured, configured, prepared and initiated. A
 * commit first pushes the current settings and traits to the receivers, then runs one operation on
 * the parts in list order; only afterwards may the state move. An exception from a part therefore
 * skips the remaining parts and leaves the state as it was. prepare and initiate check the state
 * first, whereas the commits, unconfigure and abort run from any state.
 */
#include "vumrecacq/StateManager.h"

#include <utility>

#include "support/status/Status.h"
#include "vumrecacq/EngineErrors.h"

namespace vumrecacq {

namespace {

constexpr const char* kSource = "vumrecacq/StateManager";

}  // namespace

StateManager::StateManager(std::vector<TransitionableInterface*> transitionables,
                           SettingProviderInterface& settingProvider,
                           std::vector<SettingReceiverInterface*> settingReceivers,
                           HWTraitProviderInterface& traitProvider,
                           std::vector<HWTraitReceiverInterface*> traitReceivers)
    : transitionables_(std::move(transitionables)),
      settingProvider_(&settingProvider),
      settingReceivers_(std::move(settingReceivers)),
      traitProvider_(&traitProvider),
      traitReceivers_(std::move(traitReceivers)) {}

void StateManager::checkAcquisitionState(int32_t required) {
    using vumrecacq_errors::raise;
    switch (required) {
        case kUnconfigured:
            return;
        case kConfigured:
            // Later states count as configured too, so prepare may be called again after initiate,
            // which takes the state back to kPrepared.
            if (acquisitionState_ >= kConfigured && acquisitionState_ <= kInitiated) return;
            raise(VUMRECACQ_CODE(kErrorAcquisitionUnconfigured), kSource, __LINE__,
                  "acquisition must be configured");
        case kPrepared:
            if (acquisitionState_ == kPrepared || acquisitionState_ == kInitiated) return;
            raise(VUMRECACQ_CODE(kErrorInitiateNotCalled), kSource, __LINE__,
                  "acquisition is not prepared for initiate");
        case kInitiated:
            if (acquisitionState_ == kInitiated) return;
            raise(VUMRECACQ_CODE(kErrorInitiateNotCalled), kSource, __LINE__,
                  "acquisition is not initiated");
        default:
            raise(vumrecacq_errors::Code{vuerr::kInvalidParameter, "vuapalerr_invalidParameter"},
                  kSource, __LINE__, "illegal acquisitionState value");
    }
}

void StateManager::distributeHardwareTraits(const HWTraits& traits) {
    for (HWTraitReceiverInterface* receiver : traitReceivers_) receiver->receiveHardwareTraits(traits);
}

void StateManager::pushSettingsAndTraits() {
    HWSettingsExtended settings{};
    settingProvider_->getSettingsExtended(settings);
    for (SettingReceiverInterface* receiver : settingReceivers_)
        receiver->receiveSettingsExtended(settings);
    HWTraits traits{};
    traitProvider_->getHardwareTraits(traits, false);
    distributeHardwareTraits(traits);
}

template <typename Operation>
void StateManager::forward(Operation&& operation) {
    for (TransitionableInterface* part : transitionables_) operation(*part);
}

template <typename Operation>
void StateManager::commit(bool force, Operation operation) {
    // Must come before the forwarding: a part that works from a received copy would otherwise
    // commit the previous values.
    pushSettingsAndTraits();
    // Calling through the member pointer still dispatches virtually, so each part runs its own
    // override.
    forward([&](TransitionableInterface& part) { (part.*operation)(force); });
}

// The engine counts as configured once record settings and sample counts have both been committed,
// in either order. Since the flags last until unconfigure, a later commit of just one of them also
// sets kConfigured, so an initiated engine must then be prepared again before initiate.
void StateManager::markCommitted(bool record, bool sampleCounts) {
    recordSettingsCommitted_ = recordSettingsCommitted_ || record;
    sampleCountsCommitted_ = sampleCountsCommitted_ || sampleCounts;
    if ((record || sampleCounts) && recordSettingsCommitted_ && sampleCountsCommitted_)
        acquisitionState_ = kConfigured;
}

void StateManager::commitAllSettings(bool force) {
    commit(force, &TransitionableInterface::commitAllSettings);
    markCommitted(true, true);
}

void StateManager::commitRecordSettings(bool force) {
    commit(force, &TransitionableInterface::commitRecordSettings);
    markCommitted(true, false);
}

void StateManager::commitSampleCounts(bool force) {
    commit(force, &TransitionableInterface::commitSampleCounts);
    markCommitted(false, true);
}

// Like the arbitration and grant time commits below, this leaves the state alone: it neither makes
// an engine configured nor undoes a prepare.
void StateManager::commitImmediateTriggers(bool force) {
    commit(force, &TransitionableInterface::commitImmediateTriggers);
}

void StateManager::commitMemoryArbitrationFlag(bool force) {
    commit(force, &TransitionableInterface::commitMemoryArbitrationFlag);
}

void StateManager::commitReadGrantTime(bool force) {
    commit(force, &TransitionableInterface::commitReadGrantTime);
}

void StateManager::commitWriteGrantTime(bool force) {
    commit(force, &TransitionableInterface::commitWriteGrantTime);
}

void StateManager::applyFetchFifoConfiguration() {
    forward([](TransitionableInterface& part) { part.applyFetchFifoConfiguration(); });
}

void StateManager::prepare() {
    checkAcquisitionState(kConfigured);
    forward([](TransitionableInterface& part) { part.prepare(); });
    acquisitionState_ = kPrepared;
}

void StateManager::initiate() {
    checkAcquisitionState(kPrepared);
    forward([](TransitionableInterface& part) { part.initiate(); });
    acquisitionState_ = kInitiated;
}

// The flags are cleared along with the state, so both commits are needed again before prepare is
// accepted.
void StateManager::unconfigure() {
    forward([](TransitionableInterface& part) { part.unconfigure(); });
    recordSettingsCommitted_ = false;
    sampleCountsCommitted_ = false;
    acquisitionState_ = kUnconfigured;
}

// Leaves the state alone: once an initiated acquisition is aborted, initiate passes its check
// without another prepare.
void StateManager::abort() {
    forward([](TransitionableInterface& part) { part.abort(); });
}

}  // namespace vumrecacq
