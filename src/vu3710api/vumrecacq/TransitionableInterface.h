// The engine-wide operations the state manager forwards to every engine part
// that takes part in commits and acquisition transitions.
#pragma once

namespace vumrecacq {

class TransitionableInterface {
  public:
    virtual void commitAllSettings(bool force) = 0;
    virtual void commitRecordSettings(bool force) = 0;
    virtual void commitSampleCounts(bool force) = 0;
    virtual void commitImmediateTriggers(bool force) = 0;
    virtual void commitMemoryArbitrationFlag(bool force) = 0;
    virtual void commitReadGrantTime(bool force) = 0;
    virtual void commitWriteGrantTime(bool force) = 0;
    virtual void applyFetchFifoConfiguration() = 0;
    virtual void prepare() = 0;
    virtual void initiate() = 0;
    virtual void unconfigure() = 0;
    virtual void abort() = 0;
    virtual ~TransitionableInterface() = default;
};

}  // namespace vumrecacq
