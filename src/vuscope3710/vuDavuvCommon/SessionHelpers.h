// Small helpers of the driver's session open, calibration entry and driver
// object: a value of the session's DriverSetup text, the auto-close word, a
// string attribute of any length, status to IVI error information, and the
// start of a calibration session.
#pragma once

#include <cstdint>

#include "ivi.h"
#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuscopecommon {

// The IVI inherent attribute that holds the session's DriverSetup text.
inline constexpr ViAttr kDriverSetupAttribute = 1050007;
// The hidden attribute that holds the driver object.
inline constexpr ViAttr kDriverObjectAttribute = 1100111;

// The value of key in the session's DriverSetup text ("key : value ;"), cut to
// bufferSize - 1 characters; an empty text when the key is absent. Keys match
// only at the start of an item. For "ParentResource" every '|' becomes ','.
// Returns 0, a warning of the attribute read, or the read's error (also given
// to the engine's error information).
ViStatus getDriverSetupValue(ViSession vi, const char* key, uint32_t bufferSize, char* buffer);

// The value of key in text, by the same rules (the search behind
// getDriverSetupValue); false when the key has no value.
bool findDriverSetupValue(const char* text, const char* key, vuhtl::String& value,
                          vuerr::Status& status);

// "Never" 0, "SameProcess" 1, "AnyProcess" 2 (any letter case), empty 1;
// anything else 1 with 0xBFFA004C.
int32_t parseAutoCloseBehavior(const vuhtl::String& word, vuerr::Status& status);

// The value of a string attribute in full, through the driver's string read
// with the read option (1 reads the desired value).
ViStatus getAttributeString(ViSession vi, const char* channel, ViAttr attribute,
                            ViInt32 options, vuhtl::String& out);

// Gives a status with a code to the engine's error information, rendered in
// language; false (nothing done) for a status without code.
bool setErrorInfoFromStatus(ViSession vi, const vuerr::Status& status, uint32_t language,
                            ViStatus* code);

// Starts a calibration session on the driver object of vi.
ViStatus startCalibrationSession(ViSession vi, const char* password);

}  // namespace vuscopecommon
