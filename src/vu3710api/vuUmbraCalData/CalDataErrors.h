// Status codes of the calibration data and of its records' revision checks,
// each with the symbolic text its error context carries, and the raise helper
// they share.
#pragma once

#include <cstdint>

#include "support/status/Exception.h"

namespace vuUmbraCalData {

struct CalDataError {
    int32_t code;
    const char* constant;
};

namespace calDataErrors {

inline constexpr CalDataError kTdcCalibrationInvalid{
    static_cast<int32_t>(0xBFFA830Fu), "hsaiCalDataErrors::kErrorTdcCalibrationInvalid"};
inline constexpr CalDataError kPhaseCalibrationInvalid{
    static_cast<int32_t>(0xBFFA8310u), "hsaiCalDataErrors::kErrorPhaseCalibrationInvalid"};
inline constexpr CalDataError kTimebaseCalibrationInvalid{
    static_cast<int32_t>(0xBFFA8311u), "hsaiCalDataErrors::kErrorTimebaseCalibrationInvalid"};
inline constexpr CalDataError kChannelConfigurationNotFound{
    static_cast<int32_t>(0xBFFA8313u), "hsaiCalDataErrors::kErrorChannelConfigurationNotFound"};
inline constexpr CalDataError kIocDataInvalid{static_cast<int32_t>(0xBFFA8314u),
                                              "hsaiCalDataErrors::kErrorIocDataInvalid"};
inline constexpr CalDataError kSoftwareFault{static_cast<int32_t>(0xBFFA9178u),
                                             "vumxl::kErrorSoftwareFault"};
// A range setting outside 1..9 where its front-end stage is needed.
inline constexpr CalDataError kInvalidValue{static_cast<int32_t>(0xBFFA8306u),
                                            "hsaiConfigErrors::kErrorInvalidValue"};

// Revision checks of the three records: stored map too old, stored map too new.
inline constexpr CalDataError kSoftwareTooNewForHardware{static_cast<int32_t>(0xBFFA902Cu),
                                                         "vumxl::kErrorSoftwareTooNewForHardware"};
inline constexpr CalDataError kHardwareTooNewForSoftware{static_cast<int32_t>(0xBFFA902Du),
                                                         "vumxl::kErrorHardwareTooNewForSoftware"};
inline constexpr CalDataError kSoftwareTooNewForExtCalibrationData{
    static_cast<int32_t>(0xBFFA9029u), "vumxl::kErrorSoftwareTooNewForExtCalibrationData"};
inline constexpr CalDataError kExtCalibrationDataTooNewForSoftware{
    static_cast<int32_t>(0xBFFA902Bu), "vumxl::kErrorExtCalibrationDataTooNewForSoftware"};
inline constexpr CalDataError kSoftwareTooNewForSelfCalibrationData{
    static_cast<int32_t>(0xBFFA9028u), "vumxl::kErrorSoftwareTooNewForSelfCalibrationData"};
inline constexpr CalDataError kSelfCalibrationDataTooNewForSoftware{
    static_cast<int32_t>(0xBFFA902Au), "vumxl::kErrorSelfCalibrationDataTooNewForSoftware"};

}  // namespace calDataErrors

// Raises error from line of source (a path without extension); the
// translator's ordered data holds text when it is not null, else nothing.
[[noreturn]] void raiseCalDataError(const CalDataError& error, const char* source, uint32_t line,
                                    const char* text = nullptr);

}  // namespace vuUmbraCalData
