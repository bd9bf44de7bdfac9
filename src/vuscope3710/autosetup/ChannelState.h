// What the vertical search knows of one channel while it looks for the range
// that holds the channel's signal.
#pragma once

#include "ivi.h"

namespace vuscopeautosetup {

struct ChannelState {
    double scaledMinRange;   // smallest range of rangeTable times the probe attenuation
    double scaledMaxRange;   // largest range times the probe attenuation
    double probeAttenuation;
    double range;            // current vertical range, probe-scaled volts
    ViBoolean resolved;      // the search for this channel is finished
    ViBoolean hasSignal;
    double minimum;          // smallest measured minimum of the current pass
    double maximum;          // largest measured maximum of the current pass
    double midpoint;         // middle of the signal of a channel with a signal, else 0
    double impedance;
    ViInt32 coupling;        // passed with every vertical configuration
    IviRangeTablePtr rangeTable;
    IviRangeTablePtr fractionTable;
    ViBoolean enabled;       // passed with every vertical configuration
};

}  // namespace vuscopeautosetup
