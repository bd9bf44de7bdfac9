// Statuses the driver object and its helpers return (IVI codes).
#pragma once

#include "ivi.h"

namespace vuscopecommon {

inline constexpr ViStatus kNullPointer = IVI_ERROR_NULL_POINTER;                   // 0xBFFA000F
inline constexpr ViStatus kInvalidValue = IVI_ERROR_INVALID_VALUE;                 // 0xBFFA0010
inline constexpr ViStatus kFunctionNotSupported = IVI_ERROR_FUNCTION_NOT_SUPPORTED;  // 0xBFFA0011
inline constexpr ViStatus kConfigurationListNotSupported = static_cast<ViStatus>(0xBFFA40B0);
inline constexpr ViStatus kUnknownCachedSampleType = static_cast<ViStatus>(0xBFFA4027);
inline constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFF003C);
// Something the driver itself should have set up is missing.
inline constexpr ViStatus kInternalError = static_cast<ViStatus>(0xBFFA4001);
// Statuses of the dispatching exports.
inline constexpr ViStatus kNoDriverObject = IVI_ERROR_INVALID_SESSION_HANDLE;       // 0xBFFA1190
// An export called from a fork handler while the driver is held for the fork
// (PlatformCallGate.h): refused at its entry.
inline constexpr ViStatus kCalledFromForkHandler = static_cast<ViStatus>(0xBFFA4039);
inline constexpr ViStatus kTooManyWaveforms = static_cast<ViStatus>(0xBFFA402B);
// A single-waveform generic fetch whose list and fetch attributes select
// several waveforms, outside the acquisition type 1002.
inline constexpr ViStatus kSingleFetchOfSeveralWaveforms = static_cast<ViStatus>(0xBFFA4036);
// An acquisition that did not finish within the wait's maximum time.
inline constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003);
// A finite/continuous selector other than 0 and 1 (the code of kInternalError).
inline constexpr ViStatus kInvalidSelector = static_cast<ViStatus>(0xBFFA4001);
// A trigger holdoff and a trigger delay both positive.
inline constexpr ViStatus kHoldoffAndDelay = static_cast<ViStatus>(0xBFFA402C);
// The immediate trigger source together with the digital trigger type.
inline constexpr ViStatus kImmediateDigitalTrigger = static_cast<ViStatus>(0xBFFA4076);
// A channel index above the session's channel count.
inline constexpr ViStatus kChannelIndexTooLarge = static_cast<ViStatus>(0xBFFA0051);
// An inherent query text that does not fit the caller's 256-byte buffer.
inline constexpr ViStatus kQueryTextTooLong = static_cast<ViStatus>(0xBFFA0059);
// A channel list naming no channel of the session.
inline constexpr ViStatus kUnknownChannelName = static_cast<ViStatus>(0xBFFA0020);
// A fetch naming a channel that is not enabled.
inline constexpr ViStatus kChannelNotEnabled = static_cast<ViStatus>(0xBFFA2001);
// The device library's refusal of a fetch-selected channel that is not
// enabled (its fetch's and its points available's), which the driver gives
// as kChannelNotEnabled.
inline constexpr ViStatus kDeviceChannelNotEnabled = static_cast<ViStatus>(0xBFFA2004);
// An output pointer the operation needs is null.
inline constexpr ViStatus kNullOutput = static_cast<ViStatus>(0xBFFA0058);
// Warning of an error query: the instrument keeps no error queue to ask.
inline constexpr ViStatus kErrorQueryNotSupported = static_cast<ViStatus>(0x3FFC0104);
// Waveform measurements: the measurement library refused (its status is in the
// error information), a measurement function the operation does not take, a
// fetch position relative to a point the measurements cannot use.
inline constexpr ViStatus kMeasurementFailed = static_cast<ViStatus>(0xBFFA2002);
inline constexpr ViStatus kInvalidMeasurementFunction = static_cast<ViStatus>(0xBFFA4014);
inline constexpr ViStatus kMeasurementFetchPosition = static_cast<ViStatus>(0xBFFA4017);
// A clock configuration the generic library refuses as not applying to the
// device; the auto-setup's reset goes on after it.
inline constexpr ViStatus kClockConfigurationNotApplicable = static_cast<ViStatus>(0xBFFA8BF3);
// Warning of an auto-setup that found no trigger channel or no usable timebase.
inline constexpr ViStatus kAutoSetupNoSignalFound = static_cast<ViStatus>(0x3FFA4004);
// Session open and the simulate flag.
inline constexpr ViStatus kModelNotFound = static_cast<ViStatus>(0xBFFA402F);
inline constexpr ViStatus kNotAnAccessory = static_cast<ViStatus>(0xBFFA0007);
inline constexpr ViStatus kAccessoryChannelsRefused = static_cast<ViStatus>(0xBFFA4037);
inline constexpr ViStatus kFifthParameter = static_cast<ViStatus>(0xBFFC0005);
inline constexpr ViStatus kBadOptionValue = static_cast<ViStatus>(0xBFFA004C);
inline constexpr ViStatus kSimulationStateFixed = static_cast<ViStatus>(0xBFFA0062);
// A second IVI initialisation of a session that is initialised already.
inline constexpr ViStatus kSessionAlreadyInitialised = static_cast<ViStatus>(0xBFFA4038);
// A list read whose members hold different values.
inline constexpr ViStatus kValuesDiffer = static_cast<ViStatus>(0xBFFA4028);
// A real-device open whose FPGA bitfile (the VUBitfile entry of DriverSetup,
// else the model's default) is not there or is no regular file.
inline constexpr ViStatus kBitfileNotFound = static_cast<ViStatus>(0xBFFA9186);
// An attribute that may not be written.
inline constexpr ViStatus kAttributeNotWritable = static_cast<ViStatus>(0xBFFA000D);
// The engine's answer to a callback asked for in another value type than the
// attribute's.
inline constexpr ViStatus kCallbackTypeDiffers = static_cast<ViStatus>(0xBFFA0015);
// The system-configuration library found no such resource.
inline constexpr ViStatus kResourceNotFound = static_cast<ViStatus>(0xBFFF0011);

}  // namespace vuscopecommon
