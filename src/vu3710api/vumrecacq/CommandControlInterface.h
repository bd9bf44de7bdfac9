// The command layer over the acquisition engine's register window. Every
// operation reports through the platform status passed last and does nothing
// when it already holds an error (stopAcquisition and resetEngine excepted).
#pragma once

#include "support/vuapal/ApalStatus.h"
#include "vumrecacq/HWSettings.h"
#include "vumrecacq/HWTraits.h"
#include "vumrecacq/RecordDataRequest.h"

namespace vumrecacq {

// Declares the operations through which the engine is configured, started, stopped and asked for
// record data. Configuration takes two steps: a setter receives the values, and the matching
// commit receives only a force flag, so an implementation has to keep the values between the two
// calls; commitAll is the counterpart of setSettings. The fetch manager holds a reference to this
// interface and uses it to send record requests, turning a failed status into an exception.
class CommandControlInterface {
  public:
    using Status = nVUAPALS100::tStatus;

    virtual void getHardwareTraits(HWTraits& out, bool refresh, Status& status) = 0;
    virtual void refreshSamplingTraits(Status& status) = 0;
    virtual void refreshSampleFormatTraits(Status& status) = 0;
    virtual void setSettings(const HWSettings& settings, Status& status) = 0;
    virtual void setRecordSettings(const RecordSettings& settings, Status& status) = 0;
    virtual void setSampleCounts(const SampleCountSettings& settings, Status& status) = 0;
    virtual void setImmediateTriggers(const ImmediateTriggerSettings& settings,
                                      Status& status) = 0;
    virtual void setMemoryArbitrationFlag(const bool& flag, Status& status) = 0;
    virtual void setReadGrantTime(uint32_t clocks, Status& status) = 0;
    virtual void setWriteGrantTime(uint32_t clocks, Status& status) = 0;
    virtual void invalidateSampleCounts(Status& status) = 0;
    virtual void commitAll(bool force, Status& status) = 0;
    virtual void commitRecordSettings(bool force, Status& status) = 0;
    virtual void commitSampleCounts(bool force, Status& status) = 0;
    virtual void commitImmediateTriggers(bool force, Status& status) = 0;
    virtual void commitMemoryArbitrationFlag(bool force, Status& status) = 0;
    virtual void commitReadGrantTime(bool force, Status& status) = 0;
    virtual void commitWriteGrantTime(bool force, Status& status) = 0;
    virtual void startAcquisition(Status& status) = 0;
    virtual void resetEngine(Status& status) = 0;
    virtual void stopAcquisition(Status& status) = 0;
    virtual void requestStatusUpdate(Status& status) = 0;
    // The caller passes a fresh status and checks it before it queues the request, so a failure
    // has to be left in the status to keep the request out of the queues.
    virtual void requestRecordData(const RecordDataRequest& request, Status& status) = 0;
    virtual bool readStatusBit0(bool& out, Status& status) = 0;
    virtual bool readStatusBit2(bool& out, Status& status) = 0;
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~CommandControlInterface() = default;
};

}  // namespace vumrecacq
