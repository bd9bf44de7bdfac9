// The command layer as an engine part: forwards the command interface
// unchanged to the wrapped command control, and runs the engine-wide
// operations on it with a fresh platform status, throwing a failure as
// vuerr::Exception (dropped when an exception is already in flight).
#pragma once

#include "vumrecacq/CommandControlInterface.h"
#include "vumrecacq/TransitionableInterface.h"

namespace vumrecacq {

// Carries two families of methods that partly share names. Those taking a Status& hand the call
// and the caller's status to wrapped_, so errors stay with the caller; those without one are the
// TransitionableInterface side, whose commands go through checked and throw. Both reach the same
// wrapped object, which must outlive this one.
class TransitionableCommandControl final : public CommandControlInterface,
                                           public TransitionableInterface {
  public:
    // The wrapped object is not owned.
    explicit TransitionableCommandControl(CommandControlInterface& wrapped) : wrapped_(&wrapped) {}

    void getHardwareTraits(HWTraits& out, bool refresh, Status& status) override {
        wrapped_->getHardwareTraits(out, refresh, status);
    }
    void refreshSamplingTraits(Status& status) override { wrapped_->refreshSamplingTraits(status); }
    void refreshSampleFormatTraits(Status& status) override {
        wrapped_->refreshSampleFormatTraits(status);
    }
    void setSettings(const HWSettings& settings, Status& status) override {
        wrapped_->setSettings(settings, status);
    }
    void setRecordSettings(const RecordSettings& settings, Status& status) override {
        wrapped_->setRecordSettings(settings, status);
    }
    void setSampleCounts(const SampleCountSettings& settings, Status& status) override {
        wrapped_->setSampleCounts(settings, status);
    }
    void setImmediateTriggers(const ImmediateTriggerSettings& settings, Status& status) override {
        wrapped_->setImmediateTriggers(settings, status);
    }
    void setMemoryArbitrationFlag(const bool& flag, Status& status) override {
        wrapped_->setMemoryArbitrationFlag(flag, status);
    }
    void setReadGrantTime(uint32_t clocks, Status& status) override {
        wrapped_->setReadGrantTime(clocks, status);
    }
    void setWriteGrantTime(uint32_t clocks, Status& status) override {
        wrapped_->setWriteGrantTime(clocks, status);
    }
    void invalidateSampleCounts(Status& status) override { wrapped_->invalidateSampleCounts(status); }
    void commitAll(bool force, Status& status) override { wrapped_->commitAll(force, status); }
    // Differs from the one-argument overload below only by the status: a call with a Status&
    // reports through it, a call without one throws.
    void commitRecordSettings(bool force, Status& status) override {
        wrapped_->commitRecordSettings(force, status);
    }
    void commitSampleCounts(bool force, Status& status) override {
        wrapped_->commitSampleCounts(force, status);
    }
    void commitImmediateTriggers(bool force, Status& status) override {
        wrapped_->commitImmediateTriggers(force, status);
    }
    void commitMemoryArbitrationFlag(bool force, Status& status) override {
        wrapped_->commitMemoryArbitrationFlag(force, status);
    }
    void commitReadGrantTime(bool force, Status& status) override {
        wrapped_->commitReadGrantTime(force, status);
    }
    void commitWriteGrantTime(bool force, Status& status) override {
        wrapped_->commitWriteGrantTime(force, status);
    }
    void startAcquisition(Status& status) override { wrapped_->startAcquisition(status); }
    void resetEngine(Status& status) override { wrapped_->resetEngine(status); }
    void stopAcquisition(Status& status) override { wrapped_->stopAcquisition(status); }
    void requestStatusUpdate(Status& status) override { wrapped_->requestStatusUpdate(status); }
    void requestRecordData(const RecordDataRequest& request, Status& status) override {
        wrapped_->requestRecordData(request, status);
    }
    // The return value and out are separate results; both come straight from the wrapped object.
    bool readStatusBit0(bool& out, Status& status) override {
        return wrapped_->readStatusBit0(out, status);
    }
    bool readStatusBit2(bool& out, Status& status) override {
        return wrapped_->readStatusBit2(out, status);
    }

    // Maps to commitAll, the one commit whose name differs between the two interfaces. When a
    // StateManager makes the call, a throw here ends its pass over the parts before the state is
    // moved.
    void commitAllSettings(bool force) override { checked(&CommandControlInterface::commitAll, force); }
    // The member pointer names the interface's Status& form and is called on wrapped_, so the
    // forwarding overload above is not involved.
    void commitRecordSettings(bool force) override {
        checked(&CommandControlInterface::commitRecordSettings, force);
    }
    void commitSampleCounts(bool force) override {
        checked(&CommandControlInterface::commitSampleCounts, force);
    }
    void commitImmediateTriggers(bool force) override {
        checked(&CommandControlInterface::commitImmediateTriggers, force);
    }
    void commitMemoryArbitrationFlag(bool force) override {
        checked(&CommandControlInterface::commitMemoryArbitrationFlag, force);
    }
    void commitReadGrantTime(bool force) override {
        checked(&CommandControlInterface::commitReadGrantTime, force);
    }
    void commitWriteGrantTime(bool force) override {
        checked(&CommandControlInterface::commitWriteGrantTime, force);
    }
    // The command layer sends nothing for this step or for prepare; the empty bodies let the state
    // manager forward both to every part alike.
    void applyFetchFifoConfiguration() override {}
    void prepare() override {}
    // The start command goes out at this part's turn in the state manager's list, so parts listed
    // ahead of it are initiated before the command and later ones after it.
    void initiate() override { checked(&CommandControlInterface::startAcquisition); }
    void unconfigure() override { checked(&CommandControlInterface::resetEngine); }
    // Sends a stop, not the reset that unconfigure sends.
    void abort() override { checked(&CommandControlInterface::stopAcquisition); }

  private:
    // Passes args first and the status last, the order the wrapped commands share; for start, stop
    // and reset args is empty. A value returned by the operation would be discarded, so only
    // commands that report through their status belong here.
    template <typename Operation, typename... Args>
    void checked(Operation operation, Args... args) {
        // Made anew for each call, so an error from an earlier command cannot carry over into this
        // one.
        Status status;
        (wrapped_->*operation)(args..., status);
        Status::throwOnError(status);
    }

    CommandControlInterface* wrapped_;
};

}  // namespace vumrecacq
