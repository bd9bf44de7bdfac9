// The verify builder of a channel's actual input range: the interval that the
// hardware's scaling of the channel's codes covers at the coerced front-end
// settings, widened by the probe attenuation.
#pragma once

#include <cstdint>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/ChannelFrontEndReaders.h"
#include "vusdo/builders/Interval.h"

namespace vusdo {

class HardwareInterface;

class ActualRangeBuilder : public midt::BuilderBase {
  public:
    // Reads the channel's front-end settings, its probe attenuation and the
    // time-interleaved-sampling factor, and writes actualRange. The hardware
    // is not owned and must outlive the builder.
    ActualRangeBuilder(midt::Dependency& root, int32_t channel, HardwareInterface& hardware,
                       ChannelAcquisitionNodes& settings,
                       midt::CoercedReaderRecruiterInterface<double>& probeAttenuation,
                       midt::CoercedReaderRecruiterInterface<unsigned int>& tisFactor,
                       midt::CoercedWriterRecruiterInterface<Interval>& actualRange);

    // Asks the hardware for the gain and offset of the channel's codes
    // (1.0 and 0.0 unless it says otherwise) and writes
    // (offset - gain, offset + gain), both scaled by the probe attenuation.
    void resolve() override;

  private:
    int32_t channel;
    HardwareInterface* hardware;
    ChannelFrontEndReaders frontEnd;
    midt::CoercedReaderAccessor<double> probeAttenuation;
    midt::CoercedReaderAccessor<unsigned int> tisFactor;
    midt::CoercedWriterAccessor<Interval> actualRange;
};

}  // namespace vusdo
