// The IVI inherent queries of the driver: error query, revision query, the
// self-test result text and calibration followed by a reset. Query texts go
// into caller buffers of kQueryBufferSize bytes. The driver object's
// error_query, revision_query and calibrate operations run these; the device
// layer's self test reports through setSelfTestResult.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

class cvuDavuvBase;

inline constexpr ViInt32 kQueryBufferSize = 256;
// IVI inherent attributes the revision query reads.
inline constexpr ViAttr kDriverRevisionAttribute = 1050551;
inline constexpr ViAttr kFirmwareRevisionAttribute = 1050510;

// Under the session lock: code receives 0 and message the translated text
// that the device reports no error; the result is the lock's warning, else
// the warning 0x3FFC0104 (also recorded). Null outputs give 0xBFFA000F.
ViStatus error_query(ViSession vi, ViInt32* code, ViChar* message);

// Under the session lock: copies the driver and firmware revision texts.
// Null outputs give 0xBFFA000F; a text longer than 255 characters gives
// 0xBFFA0059 (recorded); engine errors pass on. The first warning, else 0.
ViStatus revision_query(ViSession vi, ViChar* driverRevision, ViChar* firmwareRevision);

// The self-test outcome for the caller: result 0 and the "passed" text, or 1
// and the "failed" text. A text that cannot be translated gives 0xBFFA4001
// (recorded); null outputs give 0xBFFA000F.
ViStatus setSelfTestResult(ViSession vi, ViBoolean passed, ViInt16* result, ViChar* message);

// Under the session lock: the driver object's self-calibration of
// channelList, then its reset. Option 1 is refused with 0xBFFA0010; value is
// not used. A failing self-calibration skips the reset.
ViStatus calibrate(cvuDavuvBase& driver, ViSession vi, ViConstString channelList, ViInt32 option,
                   ViReal64 value);

}  // namespace vuscopecommon
