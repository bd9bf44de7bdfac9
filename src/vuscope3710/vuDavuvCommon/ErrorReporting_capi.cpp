// The driver's error-reporting exports.
#include "ivi.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/ErrorReporting.h"
#include "vuStatus.h"

using namespace vuscopecommon;

namespace {

// GetError's outputs, both needed unless the size is 0 (a size query, which
// may pass them null and leaves the code unwritten). 0xBFFA000F naming the
// first null one, else 0.
ViStatus refuseNullErrorOutputs(ViSession vi, const ViStatus* code, ViInt32 size,
                                const ViChar* description) noexcept {
    if (size == 0) return VI_SUCCESS;
    if (code == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 2, 0);
    if (description == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 4, 0);
    return VI_SUCCESS;
}

}  // namespace

extern "C" {

VU_EXPORT int32_t vuDavuv3710_getGlobalLanguage(void) {
    return getGlobalLanguage();
}

VU_EXPORT void vuDavuv3710_setGlobalLanguage(int32_t language) {
    setGlobalLanguage(language);
}

VU_EXPORT ViStatus vuDavuv3710_GetErrorMessageWithLanguage(ViSession vi, ViStatus code,
                                                           ViInt32 bufferSize, ViChar* buffer,
                                                           int32_t language) {
    return getErrorMessageWithLanguage(vi, code, bufferSize, buffer, language);
}

VU_EXPORT ViStatus vuDavuv3710_GetErrorMessage(ViSession vi, ViStatus code, ViInt32 bufferSize,
                                               ViChar* buffer) {
    return getErrorMessageWithLanguage(vi, code, bufferSize, buffer, 0);
}

VU_EXPORT ViStatus vuDavuv3710_WSGetErrorMessage(ViSession vi, ViStatus code, ViInt32 bufferSize,
                                                 ViChar* buffer) {
    return getErrorMessageWithLanguage(vi, code, bufferSize, buffer, hostLanguage());
}

VU_EXPORT ViStatus vuDavuv3710_error_message(ViSession vi, ViStatus code, ViChar message[]) {
    return errorMessage(vi, code, message);
}

VU_EXPORT ViStatus vuDavuv3710_GetElaborationString(ViSession vi, ViStatus code,
                                                    ViInt32 bufferSize, ViChar* buffer) {
    return getElaborationString(vi, code, bufferSize, buffer);
}

VU_EXPORT ViStatus vuDavuv3710_GetError(ViSession vi, ViStatus* code, ViInt32 bufferSize,
                                        ViChar* description) {
    if (const ViStatus refused = refuseNullErrorOutputs(vi, code, bufferSize, description))
        return refused;
    return getErrorInfoText(vi, code, bufferSize, description, 0);
}

VU_EXPORT ViStatus vuDavuv3710_WSGetError(ViSession vi, ViStatus* code, ViInt32 bufferSize,
                                          ViChar* description) {
    if (const ViStatus refused = refuseNullErrorOutputs(vi, code, bufferSize, description))
        return refused;
    return getErrorInfoText(vi, code, bufferSize, description, hostLanguage());
}

VU_EXPORT ViStatus vuDavuv3710_GetErrorInfo(ViSession vi, ViStatus* primaryError,
                                            ViStatus* secondaryError, ViChar errorElaboration[]) {
    return Ivi_GetErrorInfo(vi, primaryError, secondaryError, errorElaboration);
}

VU_EXPORT ViStatus vuDavuv3710_ClearErrorInfo(ViSession vi) {
    return Ivi_ClearErrorInfo(vi);
}

VU_EXPORT ViStatus vuDavuv3710_ClearError(ViSession vi) {
    return Ivi_ClearErrorInfo(vi);
}

VU_EXPORT ViStatus vuDavuv3710_errorHandler(ViSession vi, ViStatus code, const char* source,
                                            ViChar errorMessage[]) {
    return errorHandler(vi, code, source, errorMessage);
}

}  // extern "C"
