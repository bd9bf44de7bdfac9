// The acquisition start time as an attribute of its own: the callbacks turn it
// into the trigger delay and reference position that really configure the
// record, and back.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

// A start time after the trigger (value > 0) becomes a trigger delay with the
// reference position 0; a start time at or before the trigger becomes a
// reference position of -value / time per record x 100 percent with no delay.
// Marks the specified initial X in use first. A pretrigger start time with a
// time per record that is not positive is refused with 0xBFFA0010.
ViStatus writeAcquisitionStartTime(ViSession vi, ViSession io, ViConstString channelName,
                                   ViAttr attributeId, ViReal64 value);
// position / -100 x minimum points / sample rate + trigger delay. A sample
// rate that is not positive is refused with 0xBFFA0010.
ViStatus readAcquisitionStartTime(ViSession vi, ViSession io, ViConstString channelName,
                                  ViAttr attributeId, ViReal64* value);

}  // namespace vuscopecommon
