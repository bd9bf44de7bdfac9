// Holds the acquisition state of one engine and is the single entry through
// which configuration, preparation, start, stop and reset reach the engine's
// parts: checks the state, pushes the current settings and traits before a
// commit, forwards the operation to every part in order, then moves the state.
#pragma once

#include <vector>

#include "vumrecacq/SettingInterfaces.h"
#include "vumrecacq/StateManagerInterface.h"
#include "vumrecacq/TraitInterfaces.h"
#include "vumrecacq/TransitionableInterface.h"

namespace vumrecacq {

class StateManager final : public StateManagerInterface, public TransitionableInterface {
  public:
    // Nothing is owned; every part outlives the state manager.
    StateManager(std::vector<TransitionableInterface*> transitionables,
                 SettingProviderInterface& settingProvider,
                 std::vector<SettingReceiverInterface*> settingReceivers,
                 HWTraitProviderInterface& traitProvider,
                 std::vector<HWTraitReceiverInterface*> traitReceivers);

    void checkAcquisitionState(int32_t required) override;
    void distributeHardwareTraits(const HWTraits& traits) override;

    void commitAllSettings(bool force) override;
    void commitRecordSettings(bool force) override;
    void commitSampleCounts(bool force) override;
    void commitImmediateTriggers(bool force) override;
    void commitMemoryArbitrationFlag(bool force) override;
    void commitReadGrantTime(bool force) override;
    void commitWriteGrantTime(bool force) override;
    void applyFetchFifoConfiguration() override;
    void prepare() override;
    void initiate() override;
    void unconfigure() override;
    void abort() override;

    int32_t acquisitionState() const noexcept { return acquisitionState_; }

  private:
    void pushSettingsAndTraits();
    template <typename Operation>
    void forward(Operation&& operation);
    template <typename Operation>
    void commit(bool force, Operation operation);
    void markCommitted(bool record, bool sampleCounts);

    std::vector<TransitionableInterface*> transitionables_;
    SettingProviderInterface* settingProvider_;
    std::vector<SettingReceiverInterface*> settingReceivers_;
    HWTraitProviderInterface* traitProvider_;
    std::vector<HWTraitReceiverInterface*> traitReceivers_;
    int32_t acquisitionState_ = kUnconfigured;
    bool recordSettingsCommitted_ = false;
    bool sampleCountsCommitted_ = false;
};

}  // namespace vumrecacq
