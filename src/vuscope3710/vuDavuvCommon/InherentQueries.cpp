// Error and revision queries, the self-test text and calibration.
#include "vuDavuvCommon/InherentQueries.h"

#include <string_view>
#include <utility>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/SessionLock.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuslid/utilities/parserStringUtils.h"

namespace vuscopecommon {

namespace {

using vumxlDavuvElaborations::reportNullArgument;

// Numbered messages of the queries.
constexpr int kNullErrorCode = 3093;
constexpr int kNullErrorMessage = 3094;
constexpr int kNoErrorText = 3095;
constexpr int kNullFirmwareRevision = 3096;
constexpr int kNullDriverRevision = 3097;
constexpr int kSelfTestPassed = 3098;
constexpr int kSelfTestFailed = 3099;

// Returns the code it records, so a caller can record and return in one statement. It takes
// warnings as well as errors.
ViStatus record(ViSession vi, ViStatus code) noexcept {
    Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, nullptr);
    return code;
}

// The translated text of message into a query buffer: at most
// kQueryBufferSize bytes, the last of them a NUL. The fetch's status.
ViStatus copyMessage(ViSession vi, int message, ViChar* out) {
    // The text goes through a temporary and is copied only on a status of exactly 0. On a warning
    // or an error out stays untouched, so callers put an empty text there first.
    vuhtl::String text;
    const ViStatus fetched = vumxlDavuvElaborations::getElaborationString(vi, message, text);
    if (fetched == 0)
        vuslid::copyToFixedBuffer(std::string_view(text.c_str(), text.size()), out,
                                  kQueryBufferSize);
    return fetched;
}

// One revision text into a query buffer; the read's warning, or an error.
ViStatus readRevision(ViSession vi, ViAttr attribute, ViChar* out) {
    // A size of 0 with a null buffer asks the engine for the size needed, so a positive result is
    // a byte count here and not a warning.
    const ViStatus needed = Ivi_GetAttributeViString(vi, nullptr, attribute, 0, 0, nullptr);
    if (needed < 0) return needed;
    // The size includes the closing NUL: 255 characters need 256 bytes and fit, 256 characters
    // need 257 and are refused.
    if (needed > kQueryBufferSize) return record(vi, kQueryTextTooLong);
    return Ivi_GetAttributeViString(vi, nullptr, attribute, 0, kQueryBufferSize, out);
}

}  // namespace

ViStatus error_query(ViSession vi, ViInt32* code, ViChar* message) {
    return underSessionLock(vi, [&](ViStatus locked) {
        if (code == nullptr) return reportNullArgument(vi, 2, kNullErrorCode);
        if (message == nullptr) return reportNullArgument(vi, 3, kNullErrorMessage);
        *code = 0;
        message[0] = '\0';
        // The status is dropped on purpose: if the text cannot be fetched, message stays empty and
        // the query's result is the same.
        copyMessage(vi, kNoErrorText, message);
        // Recorded after the text fetch, so this is the last code written to the session's error
        // information.
        record(vi, kErrorQueryNotSupported);
        return locked > 0 ? locked : kErrorQueryNotSupported;
    });
}

ViStatus revision_query(ViSession vi, ViChar* driverRevision, ViChar* firmwareRevision) {
    return underSessionLock(vi, [&](ViStatus locked) {
        if (driverRevision == nullptr) return reportNullArgument(vi, 2, kNullDriverRevision);
        if (firmwareRevision == nullptr) return reportNullArgument(vi, 3, kNullFirmwareRevision);
        // Both are emptied before the first read, so when reading the driver revision fails, the
        // firmware text is still a valid empty string.
        driverRevision[0] = '\0';
        firmwareRevision[0] = '\0';
        ViStatus warning = locked;
        for (const auto& [attribute, out] :
             {std::pair{kDriverRevisionAttribute, driverRevision},
              std::pair{kFirmwareRevisionAttribute, firmwareRevision}}) {
            const ViStatus read = readRevision(vi, attribute, out);
            if (read < 0) return read;
            // The first warning wins: the lock's, then the driver revision's, then the firmware's.
            if (warning == 0) warning = read;
        }
        return warning;
    });
}

ViStatus setSelfTestResult(ViSession vi, ViBoolean passed, ViInt16* result, ViChar* message) {
    if (result == nullptr) return reportNullArgument(vi, 2, 0);
    if (message == nullptr) return reportNullArgument(vi, 3, 0);
    *result = passed ? 0 : 1;
    message[0] = '\0';
    // A warning counts as failure too. The result has already been stored by then, and message is
    // empty.
    if (copyMessage(vi, passed ? kSelfTestPassed : kSelfTestFailed, message) != 0)
        return record(vi, kInternalError);
    return 0;
}

ViStatus calibrate(cvuDavuvBase& driver, ViSession vi, ViConstString channelList, ViInt32 option,
                   ViReal64 value) {
    (void)value;
    return underSessionLock(vi, [&](ViStatus locked) {
        // Refused before the driver is touched: neither calibration nor reset runs.
        if (option == 1) return record(vi, kInvalidValue);
        ViStatus warning = locked;
        const ViStatus calibrated = driver.calSelfCalibrate(vi, channelList, option);
        // Warnings are recorded as well as errors, but only an error skips the reset.
        if (calibrated != 0) record(vi, calibrated);
        if (calibrated < 0) return calibrated;
        if (warning == 0) warning = calibrated;
        const ViStatus reset = driver.reset(vi);
        // A failed reset outranks an earlier warning. With no earlier warning the reset's own
        // status is returned; otherwise the earlier one is, and a warning from the reset is
        // dropped.
        if (reset < 0 || warning == 0) return reset;
        return warning;
    });
}

// The driver object's operations.

ViStatus cvuDavuvBasicImpl::error_query(ViSession vi, ViInt32* code, ViChar* message) {
    // The namespace must be spelled out: inside the member, the bare name finds the member itself
    // and would call it without end.
    return vuscopecommon::error_query(vi, code, message);
}

ViStatus cvuDavuvBasicImpl::revision_query(ViSession vi, ViChar* driverRevision,
                                           ViChar* firmwareRevision) {
    return vuscopecommon::revision_query(vi, driverRevision, firmwareRevision);
}

ViStatus cvuDavuvBasicImpl::calibrate(ViSession vi, ViConstString channelList, ViInt32 option,
                                      ViReal64 value) {
    // Passes this object along, since the free function needs its calSelfCalibrate and reset.
    return vuscopecommon::calibrate(*this, vi, channelList, option, value);
}

}  // namespace vuscopecommon
