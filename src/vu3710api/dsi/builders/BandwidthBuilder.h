// Coerces a channel's maximum input frequency to a bandwidth the channel
// offers: 0 selects the default bandwidth, -1 the largest, any other value up
// to the largest is rounded up to the next allowed bandwidth.
#pragma once

#include <vector>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"

namespace dsi {

class BandwidthBuilder : public midt::BuilderBase {
  public:
    BandwidthBuilder(midt::Dependency& root,
                     midt::CoercedWriterAttributeRecruiterInterface<double>& maxInputFrequency,
                     midt::CoercedReaderRecruiterInterface<std::vector<double>>& allowedBandwidths,
                     midt::CoercedReaderRecruiterInterface<double>& defaultBandwidth);

    // Any other value fails with 0xBFFA9126.
    void resolve() override;

  private:
    midt::AttributeCoercedWriterAccessor<double> maxInputFrequency;
    midt::CoercedReaderAccessor<std::vector<double>> allowedBandwidths;
    midt::CoercedReaderAccessor<double> defaultBandwidth;
};

}  // namespace dsi
