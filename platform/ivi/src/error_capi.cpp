// Exported error information functions: per session, and per thread for
// session 0; the texts of status codes.
#include <cstdio>
#include <string>

#include "EngineCall.h"
#include "ErrorMessages.h"
#include "StringBuffer.h"

using namespace ivistandin;

namespace {

// Runs body(errorInfo) on the session's information, or the thread's for 0.
template <typename Body>
ViStatus errorInfoCall(const char* function, const CallInfo& info, Body&& body) {
    if (info.vi == 0) {
        return engineCall(function, info, [&] { return body(threadErrorInfo()); });
    }
    return sessionCall(function, info, [&](Session& session) { return body(session.errorInfo()); });
}

std::string messageText(ViStatus status) {
    if (const char* text = engineMessage(status)) return text;
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, "Unknown status code 0x%08X.", static_cast<unsigned>(status));
    return fallback;
}

}  // namespace

extern "C" {

ViStatus Ivi_SetErrorInfo(ViSession vi, ViBoolean overwrite, ViStatus primaryError, ViStatus secondaryError,
                          ViConstString errorElaboration) {
    return errorInfoCall(__func__, {vi, 0, overwrite, nullptr, logged(primaryError)}, [&](ErrorInfo& info) {
        info.set(overwrite != VI_FALSE, primaryError, secondaryError, errorElaboration);
        return VI_SUCCESS;
    });
}

// Reads and clears the error information. The elaboration is cut to fit
// IVI_MAX_MESSAGE_BUF_SIZE bytes; every output may be null.
ViStatus Ivi_GetErrorInfo(ViSession vi, ViStatus* primaryError, ViStatus* secondaryError,
                          ViChar errorElaboration[]) {
    return errorInfoCall(__func__, {vi, 0, 0, nullptr, {}}, [&](ErrorInfo& info) {
        if (primaryError != nullptr) *primaryError = info.primary();
        if (secondaryError != nullptr) *secondaryError = info.secondary();
        copyBounded(info.elaboration(), errorElaboration, IVI_MAX_MESSAGE_BUF_SIZE);
        info.clear();
        return VI_SUCCESS;
    });
}

ViStatus Ivi_ClearErrorInfo(ViSession vi) {
    return errorInfoCall(__func__, {vi, 0, 0, nullptr, {}}, [&](ErrorInfo& info) {
        info.clear();
        return VI_SUCCESS;
    });
}

// Fills a buffer of IVI_MAX_MESSAGE_BUF_SIZE bytes.
ViStatus Ivi_GetErrorMessage(ViStatus statusCode, ViChar messageBuf[]) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(statusCode)}, [&] {
        requirePointer(messageBuf);
        copyBounded(messageText(statusCode), messageBuf, IVI_MAX_MESSAGE_BUF_SIZE);
        return VI_SUCCESS;
    });
}

// The engine's texts are English whatever the language.
ViStatus Ivi_GetErrorMessageLocalized(ViStatus statusCode, ViInt32, ViInt32 bufferSize, ViChar messageBuf[]) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(statusCode)},
                      [&] { return copyToBuffer(messageText(statusCode), bufferSize, messageBuf); });
}

ViStatus Ivi_ParamPositionError(ViInt32 parameterPosition) {
    return engineCall(__func__, {0, 0, parameterPosition, nullptr, {}},
                      [&] { return parameterPositionError(parameterPosition); });
}

}  // extern "C"
