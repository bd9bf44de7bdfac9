// A builder's readers of one channel's coerced front-end settings (impedance,
// vertical range and offset, bandwidth, coupling, digital correction and
// range adjustment), the inputs of every rule that asks the hardware about
// or commits a channel's front end.
#pragma once

#include "midt/CoercedReaderAccessor.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

struct ChannelAcquisitionNodes;

// One channel's front-end settings as read.
struct ChannelFrontEnd {
    double impedance = 0.0;
    double verticalRange = 0.0;
    double verticalOffset = 0.0;
    double bandwidth = 0.0;
    VerticalCoupling coupling{};
    bool digitalCorrectionEnabled = false;
    double digitalRangeAdjust = 0.0;
};

class ChannelFrontEndReaders {
  public:
    // Links builder to each of the channel's seven settings, in member order.
    ChannelFrontEndReaders(midt::DependencyEnabledInterface& builder,
                           ChannelAcquisitionNodes& settings);

    ChannelFrontEnd read() const;

  private:
    midt::CoercedReaderAccessor<double> impedance;
    midt::CoercedReaderAccessor<double> verticalRange;
    midt::CoercedReaderAccessor<double> verticalOffset;
    midt::CoercedReaderAccessor<double> bandwidth;
    midt::CoercedReaderAccessor<VerticalCoupling> coupling;
    midt::CoercedReaderAccessor<bool> digitalCorrectionEnabled;
    midt::CoercedReaderAccessor<double> digitalRangeAdjust;
};

}  // namespace vusdo
