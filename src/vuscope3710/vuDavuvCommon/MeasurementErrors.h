// Error information of the waveform measurements: a measurement library status
// reported as 0xBFFA2002 with the library's text, and statuses recorded bare.
#pragma once

#include <cstdint>

#include "ivi.h"

namespace vuscopecommon {

// The message whose text explains libraryStatus (3037 for unknown ones).
int measurementErrorMessage(int32_t libraryStatus) noexcept;

// Records 0xBFFA2002 with the text of libraryStatus in the session's language,
// replacing error information recorded before, and returns 0xBFFA2002. A
// failed processing step (from 1, in the order added; 0: none) is named after
// it, its number first, with the settings it runs with; when the other
// channel's step partnerFailedStep (from 1) failed it, that step is named as
// the other channel's; when the other channel's settings as they are now
// refused its record (partnerSettings), the setting named is that channel's.
ViStatus reportMeasurementFailure(ViSession vi, int32_t libraryStatus, uint32_t failedStep = 0,
                                  uint32_t partnerFailedStep = 0,
                                  bool partnerSettings = false) noexcept;

// Records 0xBFFA2001 with a text that names otherChannel, the other channel
// of a two-channel measurement or processing step, as the channel not
// enabled (replacing error information recorded before), and returns
// 0xBFFA2001.
ViStatus reportOtherChannelNotEnabled(ViSession vi, const char* otherChannel) noexcept;

// Records a non-zero status without a text (information already pending
// stays) and returns it.
ViStatus recordBare(ViSession vi, ViStatus status) noexcept;

}  // namespace vuscopecommon
