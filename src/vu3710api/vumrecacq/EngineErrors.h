// The status codes of the acquisition engine and how its parts raise them.
#pragma once

#include <cstdint>

namespace vumrecacq_errors {

constexpr int32_t code(uint32_t value) noexcept { return static_cast<int32_t>(value); }

inline constexpr int32_t kErrorBothSamplesAndRecordsAreUnbounded = code(0xBFFA8100u);
inline constexpr int32_t kErrorTooFewRecords = code(0xBFFA8102u);
inline constexpr int32_t kErrorPretriggerSamplesInContinuousAcquisition = code(0xBFFA8103u);
inline constexpr int32_t kErrorInvalidSamplesInFiniteAcquisition = code(0xBFFA8104u);
inline constexpr int32_t kErrorTooManyPretriggerSamples = code(0xBFFA8105u);
inline constexpr int32_t kErrorTooFewSamplesInInfiniteRecordAcquisition = code(0xBFFA8106u);
inline constexpr int32_t kErrorRecordsInInfiniteRecordAcquisition = code(0xBFFA8107u);
inline constexpr int32_t kErrorRequestedAllocationTooLarge = code(0xBFFA8108u);
inline constexpr int32_t kErrorTooManyRecordSamples = code(0xBFFA811Au);
inline constexpr int32_t kErrorNoPretriggerSamplesAllowed = code(0xBFFA8122u);
inline constexpr int32_t kErrorTooFewPosttriggerSamples = code(0xBFFA8123u);
inline constexpr int32_t kErrorRequestedSamplesAndRecordsTooLarge = code(0xBFFA8128u);
inline constexpr int32_t kErrorFeatureDisabledOnFpga = code(0xBFFA812Eu);

// A code with the symbolic name its error context carries.
struct Code {
    int32_t value;
    const char* constant;
};

#define VUMRECACQ_CODE(name) (::vumrecacq_errors::Code{::vumrecacq_errors::name, "vumrecacq_errors::" #name})

// Raises code with the error context of source (a location inside the engine)
// and line, and the English message under key (by default "vumrecacq_debug").
[[noreturn]] void raise(Code code, const char* source, uint32_t line, const char* message,
                        const char* key = "vumrecacq_debug");

}  // namespace vumrecacq_errors

namespace vumrecacq_errors {

// Codes the command layer sets in a platform status.
inline constexpr int32_t kErrorEngineVersionTooOld = code(0xBFFA811Du);
inline constexpr int32_t kErrorEngineVersionTooNew = code(0xBFFA811Eu);
inline constexpr int32_t kErrorInvalidHardwareTraits = code(0xBFFA9189u);
inline constexpr int32_t kErrorDefaultRecordDoesNotFit = code(0xBFFA918Au);

}  // namespace vumrecacq_errors

namespace vumrecacq_errors {

inline constexpr int32_t kErrorAcquisitionUnconfigured = code(0xBFFA8101u);
inline constexpr int32_t kErrorInitiateNotCalled = code(0xBFFA810Bu);

}  // namespace vumrecacq_errors

namespace vumrecacq_errors {

// Raises a platform code (component of this library) with the English
// message under "vumrecacq_debug" and the given error constant.
[[noreturn]] inline void raisePlatform(int32_t platformCode, const char* constant,
                                       const char* source, uint32_t line, const char* message) {
    raise(Code{platformCode, constant}, source, line, message);
}

}  // namespace vumrecacq_errors

namespace vumrecacq_errors {

inline constexpr int32_t kErrorInvalidTimeout = code(0xBFFA810Du);
inline constexpr int32_t kErrorUnknownStatus = code(0xBFFA8110u);
inline constexpr int32_t kErrorTimeout = code(0xBFFA8112u);
inline constexpr int32_t kErrorDataOverwritten = code(0xBFFA8113u);
inline constexpr int32_t kErrorDataOverflow = code(0xBFFA8114u);
inline constexpr int32_t kErrorFailedToReceiveFpgaRequestStatus = code(0xBFFA8115u);
inline constexpr int32_t kErrorInvalidReferenceTriggerAdjustment = code(0xBFFA8126u);
inline constexpr int32_t kErrorArraySizeGreaterThanZero = code(0xBFFA812Du);

inline constexpr const char* kMessageDataOverwritten =
    "the requested data has been overwritten in memory. therefore, it is no longer available "
    "for fetching";

}  // namespace vumrecacq_errors

#include "support/vuapal/ApalStatus.h"

namespace vumrecacq_errors {

// Runs one FIFO or command call with a fresh platform status and throws its
// failure as vuerr::Exception (unless another exception is already unwinding).
template <typename Call>
void runChecked(Call&& call) {
    nVUAPALS100::tStatus status;
    call(status);
    nVUAPALS100::tStatus::throwOnError(status);
}

}  // namespace vumrecacq_errors

namespace vumrecacq_errors {

// Codes of the fetch side.
inline constexpr int32_t kErrorInvalidOffsetRelativeToFirstSample = code(0xBFFA8109u);
inline constexpr int32_t kErrorInvalidOffsetRelativeToMostRecentSample = code(0xBFFA810Au);
inline constexpr int32_t kErrorRelativeToIncorrect = code(0xBFFA810Cu);
inline constexpr int32_t kErrorInvalidRequest = code(0xBFFA810Eu);
inline constexpr int32_t kErrorInvalidOffset = code(0xBFFA810Fu);
inline constexpr int32_t kErrorRequestNotFound = code(0xBFFA8116u);
inline constexpr int32_t kErrorTimeoutError = code(0xBFFA8117u);
inline constexpr int32_t kErrorInvalidRecordNumber = code(0xBFFA8118u);
inline constexpr int32_t kErrorFetchSizeTooLarge = code(0xBFFA811Bu);
inline constexpr int32_t kErrorInvalidRecordsInFiniteAcquisition = code(0xBFFA8125u);

}  // namespace vumrecacq_errors
