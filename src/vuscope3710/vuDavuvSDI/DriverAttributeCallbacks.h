// Attribute callbacks of the driver object with rules of their own: the
// horizontal pair that resets its twin when the user set it, the trigger
// source that takes channel names in their coerced form, and the read of
// attributes this device does not support.
#pragma once

#include "ivi.h"

namespace vuscopesdi {

inline constexpr ViAttr kAttrMinSampleRate = 1150009;  // VUSCOPE_ATTR_MIN_SAMPLE_RATE
inline constexpr ViAttr kAttrTimePerRecord = 1250007;  // VUSCOPE_ATTR_HORZ_TIME_PER_RECORD

// Write callback of the time per record: when the user set the minimum sample
// rate on the channel, the driver's resetAttribute resets it first; then the
// device write (its error recorded as error information). The first error,
// else the first warning.
ViStatus writeTimePerRecordCallback(ViSession vi, ViSession io, ViConstString channelName,
                                    ViAttr attributeId, ViReal64 value);
// The same for the minimum sample rate, resetting the time per record.
ViStatus writeMinSampleRateCallback(ViSession vi, ViSession io, ViConstString channelName,
                                    ViAttr attributeId, ViReal64 value);

// Write callback of the trigger source: a channel name is written in its
// coerced form; a text that is no channel name (a terminal) is written
// unchanged and leaves no error information. Another coercion error is
// returned and nothing is written.
ViStatus writeTriggerSourceCallback(ViSession vi, ViSession io, ViConstString channelName,
                                    ViAttr attributeId, ViConstString value);

// Read callback of an attribute this device does not support: 0xBFFA0012 with
// the attribute identifier as usage elaboration, recorded as error information.
ViStatus notSupportedAttributeCallback(ViSession vi, ViSession io, ViConstString channelName,
                                       ViAttr attributeId, ViReal64* value);

}  // namespace vuscopesdi
