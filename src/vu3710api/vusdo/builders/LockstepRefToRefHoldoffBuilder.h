// The reference-to-reference holdoff that Lockstep synchronisation uses
// (attribute 8639): the trigger holdoff, raised to the time one synchronised
// record with its padding, the dead time and the ready time take.
#pragma once

#include <cstdint>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"

namespace vusdo {

class LockstepRefToRefHoldoffBuilder : public midt::BuilderBase {
  public:
    // What the builder reads and writes, in member order.
    struct Wiring {
        midt::CoercedReaderRecruiterInterface<double>& sampleRate;
        midt::CoercedReaderRecruiterInterface<double>& fpgaClockRate;
        midt::CoercedReaderRecruiterInterface<double>& triggerHoldoff;
        midt::CoercedReaderRecruiterInterface<unsigned long>& lockstepPretriggerSamples;
        midt::CoercedReaderRecruiterInterface<unsigned long>& lockstepPosttriggerSamples;
        midt::CoercedReaderRecruiterInterface<unsigned int>& readyForReferenceCycles;
        midt::CoercedReaderRecruiterInterface<unsigned int>& deadTimeCycles;
        midt::CoercedWriterAttributeRecruiterInterface<double>& lockstepHoldoff;
        midt::CoercedReaderRecruiterInterface<int>& samplesPerFpgaClockPerChannel;
        midt::CoercedReaderRecruiterInterface<unsigned int>& interleaveFactor;
    };

    LockstepRefToRefHoldoffBuilder(midt::Dependency& root, const Wiring& wiring,
                                   int32_t channelCount);

    void resolve() override;

  private:
    midt::CoercedReaderAccessor<double> sampleRate;
    midt::CoercedReaderAccessor<double> fpgaClockRate;
    midt::CoercedReaderAccessor<double> triggerHoldoff;
    midt::CoercedReaderAccessor<unsigned long> lockstepPretriggerSamples;
    midt::CoercedReaderAccessor<unsigned long> lockstepPosttriggerSamples;
    midt::CoercedReaderAccessor<unsigned int> readyForReferenceCycles;
    midt::CoercedReaderAccessor<unsigned int> deadTimeCycles;
    midt::AttributeCoercedWriterAccessor<double> lockstepHoldoff;
    int32_t channelCount;
    midt::CoercedReaderAccessor<int> samplesPerFpgaClockPerChannel;
    midt::CoercedReaderAccessor<unsigned int> interleaveFactor;
};

}  // namespace vusdo
