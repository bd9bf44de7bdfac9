// The verify builder of a channel's actual input range: the interval that the
// hardware's scaling of the channel's codes covers at the coerced vertical
// settings, widened by the probe attenuation.
#pragma once

#include <cstdint>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/Interval.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

class HardwareInterface;

class ActualRangeBuilder : public midt::BuilderBase {
  public:
    // The channel's coerced settings, its probe attenuation and the
    // time-interleaved-sampling factor it reads, and the node it writes.
    struct Wiring {
        midt::CoercedReaderRecruiterInterface<double>& impedance;
        midt::CoercedReaderRecruiterInterface<double>& verticalRange;
        midt::CoercedReaderRecruiterInterface<double>& verticalOffset;
        midt::CoercedReaderRecruiterInterface<double>& bandwidth;
        midt::CoercedReaderRecruiterInterface<VerticalCoupling>& coupling;
        midt::CoercedReaderRecruiterInterface<bool>& digitalCorrectionEnabled;
        midt::CoercedReaderRecruiterInterface<double>& digitalRangeAdjust;
        midt::CoercedReaderRecruiterInterface<double>& probeAttenuation;
        midt::CoercedReaderRecruiterInterface<unsigned int>& tisFactor;
        midt::CoercedWriterRecruiterInterface<Interval>& actualRange;
    };

    // The hardware is not owned and must outlive the builder.
    ActualRangeBuilder(midt::Dependency& root, int32_t channel, HardwareInterface& hardware,
                       const Wiring& wiring);

    // Asks the hardware for the gain and offset of the channel's codes
    // (1.0 and 0.0 unless it says otherwise) and writes
    // (offset - gain, offset + gain), both scaled by the probe attenuation.
    void resolve() override;

  private:
    int32_t channel;
    HardwareInterface* hardware;
    midt::CoercedReaderAccessor<double> impedance;
    midt::CoercedReaderAccessor<double> verticalRange;
    midt::CoercedReaderAccessor<double> verticalOffset;
    midt::CoercedReaderAccessor<double> bandwidth;
    midt::CoercedReaderAccessor<VerticalCoupling> coupling;
    midt::CoercedReaderAccessor<bool> digitalCorrectionEnabled;
    midt::CoercedReaderAccessor<double> digitalRangeAdjust;
    midt::CoercedReaderAccessor<double> probeAttenuation;
    midt::CoercedReaderAccessor<unsigned int> tisFactor;
    midt::CoercedWriterAccessor<Interval> actualRange;
};

}  // namespace vusdo
