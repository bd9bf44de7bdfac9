// The session-wide measurement reference levels: writing one copies the value
// into the per-channel level of every channel.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

// Write callbacks of VUSCOPE_ATTR_MEAS_LOW_REF, _MID_REF and _HIGH_REF: set
// VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL (_MID_, _HIGH_) on every channel. A
// failed lookup of the channel attribute object is recorded and returned.
ViStatus writeMeasLowRef(ViSession vi, ViSession io, ViConstString channelName, ViAttr attributeId,
                         ViReal64 value);
ViStatus writeMeasMidRef(ViSession vi, ViSession io, ViConstString channelName, ViAttr attributeId,
                         ViReal64 value);
ViStatus writeMeasHighRef(ViSession vi, ViSession io, ViConstString channelName, ViAttr attributeId,
                          ViReal64 value);

}  // namespace vuscopecommon
