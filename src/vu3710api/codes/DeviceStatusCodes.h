// Every status code that the device library raises or reports (the hardware
// status conditions among them, warnings included), defined once with the
// error-constant text its error context carries, and the one helper that
// raises a code from this table.
#pragma once

#include <cstdint>
#include <utility>

#include "support/status/Exception.h"
#include "support/status/StatusCode.h"

namespace vucodes {

// A code and the symbolic text ("error_constant") of its error contexts, and
// raising it, as every library of the stack does.
using vuerr::StatusCode;
using vuerr::contextOf;
using vuerr::raise;

// The constant text of the framework's raise sites that raise the code their
// owner configured them with (a registry's, range's, policy's or enforcer's
// code), whichever code that is.
inline constexpr const char* kConfiguredCodeConstant = "errorCode";

// X(name, code, constant text), in the order of the codes. A code that is
// raised with more than one constant text has one entry per text.
#define VU_DEVICE_STATUS_CODES(X)                                                                  \
    X(kWarningClockingFault, 0x3FFA830Bu, "(0x3FFA0000L + 0x830B)")                                \
    X(kWarningStatusBit2, 0x3FFA830Cu, "(0x3FFA0000L + 0x830C)")                                   \
    X(kWarningOverload, 0x3FFA9000u, "(0x3FFA0000L + 0x9000)")                                     \
    X(kWarningStatusBit3, 0x3FFA9002u, "(0x3FFA0000L + 0x9002)")                                   \
    X(kAttributeNotFound, 0xBFFA000Cu, "errorAttributeNotFound")                                   \
    X(kAttributeNotSettable, 0xBFFA000Du, kConfiguredCodeConstant)                                 \
    X(kInvalidParameter, 0xBFFA000Fu, "(((-2147483647L-1) + 0x3FFA0000L) + 0x0F)")                 \
    X(kInvalidValue, 0xBFFA0010u, "(((-2147483647L-1) + 0x3FFA0000L) + 0x10)")                     \
    X(kNotSupported, 0xBFFA0011u, "(((-2147483647L-1) + 0x3FFA0000L) + 0x11)")                     \
    X(kWrongAttributeType, 0xBFFA0014u, "errorWrongAttributeType")                                 \
    X(kAttributeWrongType, 0xBFFA0014u, "(((-2147483647L-1) + 0x3FFA0000L) + 0x14)")               \
    X(kRecordTimestampsMissing, 0xBFFA2003u,                                                       \
      "((((-2147483647L-1) + 0x3FFA0000L) + 0x2000)+0x0003L)")                                     \
    X(kTriggerTimeUnavailable, 0xBFFA2003u, "((((-2147483647L-1) + 0x3FFA0000L) + 0x2000) + 3L)")  \
    X(kFetchChannelNotEnabled, 0xBFFA2004u, "((((-2147483647L-1) + 0x3FFA0000L) + 0x2000) + 4L)")  \
    X(kInvalidSessionHandle, 0xBFFA1190u, "0xBFFA1190")                                            \
    X(kInvalidSessionHandleError, 0xBFFA1190u, "Errors::invalidSessionHandleError")                \
    X(kInternalError, 0xBFFA4001u, "errorInternalError")                                           \
    X(kInternalSoftwareError, 0xBFFA4001u, "Errors::internalSoftwareError")                        \
    X(kRecordTooLarge, 0xBFFA4003u, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 3L)")          \
    X(kDeviceIsRunning, 0xBFFA4009u, "errorDeviceIsRunning")                                       \
    X(kNoDataAvailable, 0xBFFA4016u, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 22L)")        \
    X(kTriggerNotFinal, 0xBFFA4016u, "-1074118634")                                                \
    X(kNotInitiated, 0xBFFA402Au, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 42L)")           \
    X(kResourceAlreadyOpen, 0xBFFA402Eu, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 46L)")    \
    X(kCalledFromForkHandler, 0xBFFA403Au, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 58L)")  \
    X(kVerticalRangeTooLarge, 0xBFFA4074u, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 116L)") \
    X(kVerticalOffsetOutOfRange, 0xBFFA4075u,                                                      \
      "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 117L)")                                      \
    X(kLockstepTriggerClockSource, 0xBFFA40B8u,                                                    \
      "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 184L)")                                      \
    X(kSyncMeasurementTimedOut, 0xBFFA81C0u,                                                       \
      "vusyncidl_errors::kErrorSynchronizationMeasurementTimedOut")                                \
    X(kSyncMeasurementInvalid, 0xBFFA81C1u,                                                        \
      "vusyncidl_errors::kErrorSynchronizationMeasurementInvalid")                                 \
    X(kCoarseLockstepAdjustmentTimedOut, 0xBFFA81C2u,                                              \
      "vusyncidl_errors::kErrorCoarseLockstepAdjustmentTimedOut")                                  \
    X(kSynchronizationError, 0xBFFA81C3u, "vusyncidl_errors::kErrorSynchronizationError")          \
    X(kAddressSpaceTooOld, 0xBFFA8186u, "vuifw_errors:: kErrorAddressSpaceTooOld")                 \
    X(kAddressSpaceTooNew, 0xBFFA8187u, "vuifw_errors:: kErrorAddressSpaceTooNew")                 \
    X(kConfiguration, 0xBFFA8300u, "hsaiConfigErrors::kErrorConfiguration")                        \
    X(kMethodNotImplemented, 0xBFFA8301u, "hsaiConfigErrors::kErrorMethodNotImplemented")          \
    X(kOnboardPllUnlocked, 0xBFFA8302u, "hsaiConfigErrors::kErrorOnboardPllUnlocked")              \
    X(kFpgaPllUnlocked, 0xBFFA8303u, "hsaiConfigErrors::kErrorFpgaPllUnlocked")                    \
    X(kAdcConfig, 0xBFFA8305u, "hsaiConfigErrors::kErrorAdcConfig")                                \
    X(kConfigInvalidValue, 0xBFFA8306u, "hsaiConfigErrors::kErrorInvalidValue")                    \
    X(kDramFailed, 0xBFFA8308u, "hsaiConfigErrors::kErrorDram")                                    \
    X(kErrorClockingFault, 0xBFFA830Bu, "(((-2147483647L-1) + 0x3FFA0000L) + 0x830B)")             \
    X(kClockFault, 0xBFFA830Bu, "hsaiConfigErrors::kErrorClockFault")                              \
    X(kErrorStatusBit2, 0xBFFA830Cu, "(((-2147483647L-1) + 0x3FFA0000L) + 0x830C)")                \
    X(kDcPower, 0xBFFA830Cu, "hsaiConfigErrors::kErrorDcPower")                                    \
    X(kErrorStatusBit8, 0xBFFA830Du, "(((-2147483647L-1) + 0x3FFA0000L) + 0x830D)")                \
    X(kDeviceInitialization, 0xBFFA830Eu, "hsaiConfigErrors::kErrorDeviceInitialization")          \
    X(kTdcCalibrationInvalid, 0xBFFA830Fu, "hsaiCalDataErrors::kErrorTdcCalibrationInvalid")       \
    X(kPhaseCalibrationInvalid, 0xBFFA8310u, "hsaiCalDataErrors::kErrorPhaseCalibrationInvalid")   \
    X(kTimebaseCalibrationInvalid, 0xBFFA8311u,                                                    \
      "hsaiCalDataErrors::kErrorTimebaseCalibrationInvalid")                                       \
    X(kChannelConfigurationNotFound, 0xBFFA8313u,                                                  \
      "hsaiCalDataErrors::kErrorChannelConfigurationNotFound")                                     \
    X(kIocDataInvalid, 0xBFFA8314u, "hsaiCalDataErrors::kErrorIocDataInvalid")                     \
    X(kInvalidCouplingType, 0xBFFA8319u, "hsaiDevCapsErrors::kErrorInvalidCouplingType")           \
    X(kInvalidExportedClock, 0xBFFA831Au, "hsaiDevCapsErrors::kErrorInvalidExportedClock")         \
    X(kInvalidReferenceClockRate, 0xBFFA831Bu,                                                     \
      "hsaiDevCapsErrors::kErrorInvalidReferenceClockRate")                                        \
    X(kInvalidReferenceClockSource, 0xBFFA831Cu,                                                   \
      "hsaiDevCapsErrors::kErrorInvalidReferenceClockSource")                                      \
    X(kInvalidExternalSampleClockRate, 0xBFFA831Du,                                                \
      "hsaiDevCapsErrors::kErrorInvalidExternalSampleClockRate")                                   \
    X(kInvalidExternalSampleClockSource, 0xBFFA831Eu,                                              \
      "hsaiDevCapsErrors::kErrorInvalidExternalSampleClockSource")                                 \
    X(kInvalidBandwidthType, 0xBFFA831Fu, "hsaiDevCapsErrors::kErrorInvalidBandwidthType")         \
    X(kInvalidVerticalRange, 0xBFFA8320u, "hsaiDevCapsErrors::kErrorInvalidVerticalRange")         \
    X(kInvalidImpedance, 0xBFFA8321u, "hsaiDevCapsErrors::kErrorInvalidImpedance")                 \
    X(kInvalidChannel, 0xBFFA8322u, "hsaiDevCapsErrors::kErrorInvalidChannel")                     \
    X(kInvalidVerticalOffset, 0xBFFA8323u, "hsaiDevCapsErrors::kErrorInvalidVerticalOffset")       \
    X(kInvalidOutputTerminal, 0xBFFA8324u, "hsaiDevCapsErrors::kErrorInvalidOutputTerminal")       \
    X(kInvalidRangeAdjust, 0xBFFA8325u, "hsaiDevCapsErrors::kErrorInvalidRangeAdjust")             \
    X(kDevCapsInvalidValue, 0xBFFA8326u, "hsaiDevCapsErrors::kErrorInvalidValue")                  \
    X(kInvalidClockConfigForPhaseDac, 0xBFFA835Bu,                                                 \
      "hsaiConfigErrors::kErrorInvalidClockConfigForPhaseDac")                                     \
    X(kWritePositionBeyondEnd, 0xBFFA8601u, "error")                                               \
    X(kTooFewModifiers, 0xBFFA8602u, "error")                                                      \
    X(kNullPointer, 0xBFFA8604u, "error")                                                          \
    X(kUnsupportedSampleWidth, 0xBFFA8607u, "error")                                               \
    X(kNoChannels, 0xBFFA8611u, "error")                                                           \
    X(kSoftwareTooNewForSelfCalibrationData, 0xBFFA9028u,                                          \
      "vumxl::kErrorSoftwareTooNewForSelfCalibrationData")                                         \
    X(kSoftwareTooNewForExtCalibrationData, 0xBFFA9029u,                                           \
      "vumxl::kErrorSoftwareTooNewForExtCalibrationData")                                          \
    X(kSelfCalibrationDataTooNewForSoftware, 0xBFFA902Au,                                          \
      "vumxl::kErrorSelfCalibrationDataTooNewForSoftware")                                         \
    X(kExtCalibrationDataTooNewForSoftware, 0xBFFA902Bu,                                           \
      "vumxl::kErrorExtCalibrationDataTooNewForSoftware")                                          \
    X(kSoftwareTooNewForHardware, 0xBFFA902Cu, "vumxl::kErrorSoftwareTooNewForHardware")           \
    X(kHardwareTooNewForSoftware, 0xBFFA902Du, "vumxl::kErrorHardwareTooNewForSoftware")           \
    X(kSelfCalConstsInvalid, 0xBFFA9063u, "vumxl::kErrorSelfCalConstsInvalid")                     \
    X(kExtCalConstsInvalid, 0xBFFA9095u, "vumxl::kErrorExtCalConstsInvalid")                       \
    X(kCalibrationDataMissing, 0xBFFA9096u, "vumxl::kErrorCalibrationDataMissing")                 \
    X(kInvalidRefClkSrcGivenSampClkSrc, 0xBFFA90B1u,                                               \
      "vumxl::kErrorInvalidRefClkSrcGivenSampClkSrc")                                              \
    X(kErrorStatusBit3, 0xBFFA90E1u, "(((-2147483647L-1) + 0x3FFA0000L) + 0x90E1)")                \
    X(kErrorStatusBit4or5, 0xBFFA90E7u, "(((-2147483647L-1) + 0x3FFA0000L) + 0x90E7)")             \
    X(kSampleClockNotLocked, 0xBFFA90E8u, "vumxl::kErrorSampClkDCMLock")                           \
    X(kInvalidAttributeValue, 0xBFFA9126u, "vumxl::kErrorInvalidAttributeValue")                   \
    X(kDllFailedToLoad, 0xBFFA9170u, "vumxl::kErrorDllFailedToLoad")                               \
    X(kSoftwareFault, 0xBFFA9178u, "vumxl::kErrorSoftwareFault")                                   \
    X(kSupportForDeviceNotInstalled, 0xBFFA9184u, "vumxl::kErrorSupportForDeviceNotInstalled")     \
    X(kOutOfMemory, 0xBFFF003Cu, "Errors::outOfMemoryError")                                      \
    X(kApalSoftwareFault, 0xFFFF34DDu, "vuapalerr_softwareFaultAPALInternalUseOnly")                \
    X(kApalInvalidParameter, 0xFFFF34DBu, "vuapalerr_invalidParameter")

// The table holds unsigned literals, and those with the top bit set do not fit into int32_t, so
// the cast is spelled out; braces would reject the narrowing. The bit pattern is kept: 0xBFFA4016
// becomes -1074118634, the very number that kTriggerNotFinal has as its text. The warnings at the
// head of the table lack the top bit and stay positive: 0x3FFA830B is 1073382155, while its error
// counterpart 0xBFFA830B is -1074101493.
#define VU_DEVICE_STATUS_CODE(name, value, text) \
    inline constexpr StatusCode name{static_cast<int32_t>(value), text};
// Turns each row into one constant, so a new row is at once available both by name and to
// findStatusCode. Names must be unique, since a second use would redefine the constant, but values
// may repeat. kConfiguredCodeConstant has to be declared above this line because a row uses it as
// its text. As inline variables the constants are the same objects in every translation unit, so
// their addresses can be compared across the library.
VU_DEVICE_STATUS_CODES(VU_DEVICE_STATUS_CODE)
#undef VU_DEVICE_STATUS_CODE

// Codes that the FPGA access sets in platform statuses (named in vuifw::FpgaError).
inline constexpr int32_t kFpgaDiscoverySignatureInvalid = static_cast<int32_t>(0xBFFA8183u);
// Like the other plain constants in this group, this is a bare number without a constant text. It
// has no row in the table, so findStatusCode returns nullptr for it, and a caller of the lookup
// must be ready for that. As int32_t it is -1074101884 and compares directly with a signed status
// code.
inline constexpr int32_t kFpgaDiscoveryAccessTimedOut = static_cast<int32_t>(0xBFFA8184u);
// The next two values up, 0xBFFA8186 and 0xBFFA8187, are table rows, so this group and the table
// share one stretch of numbers. Check a new code against both places, because the compiler does
// not report a value used twice.
inline constexpr int32_t kFpgaSubsystemNotFound = static_cast<int32_t>(0xBFFA8185u);
// Follows the table rows 0xBFFA8186 and 0xBFFA8187 with a gap at 0xBFFA8188, so the values in this
// group are not consecutive and cannot be tested as one range without taking in table codes.
inline constexpr int32_t kFpgaInstructionFailed = static_cast<int32_t>(0xBFFA8189u);
// As int32_t this is -1074101877, one below the constant that follows; the cast keeps the order of
// the hexadecimal values among codes that have the top bit set.
inline constexpr int32_t kFpgaDiscoveryVersionTooOld = static_cast<int32_t>(0xBFFA818Bu);
inline constexpr int32_t kFpgaDiscoveryVersionTooNew = static_cast<int32_t>(0xBFFA818Cu);
// A value of its own, five above kFpgaInstructionFailed, so a comparison with that constant alone
// does not match this one.
inline constexpr int32_t kFpgaInstructionFailedUnknown = static_cast<int32_t>(0xBFFA818Eu);

// The first entry of the table with code (the one whose text a code raised
// with several texts reports by default), or nullptr when code is not in it.
inline const StatusCode* findStatusCode(int32_t code) noexcept {
// The same macro name gets a second body here, which is allowed only because the first was
// undefined after use. Just the name is needed: the comparison uses the signed code already stored
// in the constant, so no cast is repeated. The returned address refers to a constant with static
// storage, so it stays valid for the whole run and the caller must not free it.
#define VU_DEVICE_STATUS_CODE(name, value, text) \
    if (code == name.code) return &name;
    // Expands to one comparison per row in table order, and the first match wins, so the order of
    // rows that share a value decides the text. For 0xBFFA0014 the result is kWrongAttributeType
    // and not kAttributeWrongType; for 0xBFFA830B it is kErrorClockingFault and not kClockFault.
    // Swapping such rows changes what a lookup reports, although the constants themselves stay the
    // same. The search is linear, and a code without a row passes through all comparisons to the
    // nullptr below.
    VU_DEVICE_STATUS_CODES(VU_DEVICE_STATUS_CODE)
#undef VU_DEVICE_STATUS_CODE
    return nullptr;
}

// Raises code from line of source with text under key as the only entry of
// its context (no translator entries), as the platform primitives report.
[[noreturn]] void raiseWithDebugText(const StatusCode& code, const char* source, uint32_t line,
                                     const char* key, const char* text);

}  // namespace vucodes
