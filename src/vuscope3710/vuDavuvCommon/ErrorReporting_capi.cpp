// The driver's error-reporting exports.
#include "entrypoints/ExportBodies.h"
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
    // Positions count from one with vi as the first, so code is 2 and description, after the size,
    // is 4. The final 0 means no numbered message goes with the error.
    if (code == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 2, 0);
    if (description == nullptr) return vumxlDavuvElaborations::reportNullArgument(vi, 4, 0);
    return VI_SUCCESS;
}

}  // namespace

int32_t vuexportbodies::getGlobalLanguage(void) {
    // Must stay qualified: inside this body the plain name finds the export itself and would
    // recurse without end. The same holds for setGlobalLanguage and errorHandler.
    return vuscopecommon::getGlobalLanguage();
}

void vuexportbodies::setGlobalLanguage(int32_t language) {
    vuscopecommon::setGlobalLanguage(language);
}

ViStatus vuexportbodies::GetErrorMessageWithLanguage(ViSession vi, ViStatus code,
                                                     ViInt32 bufferSize, ViChar* buffer,
                                                     int32_t language) {
    // The caller's language is passed on without validateLanguage, unlike the host's language in
    // WSGetErrorMessage.
    return getErrorMessageWithLanguage(vi, code, bufferSize, buffer, language);
}

ViStatus vuexportbodies::GetErrorMessage(ViSession vi, ViStatus code, ViInt32 bufferSize,
                                         ViChar* buffer) {
    // The fixed 0 counts only when vi is 0, since a session brings its own language. The global
    // language that error_message uses in that case is not consulted here.
    return getErrorMessageWithLanguage(vi, code, bufferSize, buffer, 0);
}

ViStatus vuexportbodies::WSGetErrorMessage(ViSession vi, ViStatus code, ViInt32 bufferSize,
                                           ViChar* buffer) {
    return getErrorMessageWithLanguage(vi, code, bufferSize, buffer, hostLanguage());
}

ViStatus vuexportbodies::error_message(ViSession vi, ViStatus code, ViChar message[]) {
    return errorMessage(vi, code, message);
}

ViStatus vuexportbodies::GetElaborationString(ViSession vi, ViStatus code, ViInt32 bufferSize,
                                              ViChar* buffer) {
    return getElaborationString(vi, code, bufferSize, buffer);
}

ViStatus vuexportbodies::GetError(ViSession vi, ViStatus* code, ViInt32 bufferSize,
                                  ViChar* description) {
    // Any non-zero status ends the call before the error text is read. This matters because a read
    // with a buffer clears the error information, and a caller with a null output would lose it
    // without having received it.
    if (const ViStatus refused = refuseNullErrorOutputs(vi, code, bufferSize, description))
        return refused;
    return getErrorInfoText(vi, code, bufferSize, description, 0);
}

ViStatus vuexportbodies::WSGetError(ViSession vi, ViStatus* code, ViInt32 bufferSize,
                                    ViChar* description) {
    if (const ViStatus refused = refuseNullErrorOutputs(vi, code, bufferSize, description))
        return refused;
    // Differs from GetError only in the language, which is the graphical environment's instead of
    // 0.
    return getErrorInfoText(vi, code, bufferSize, description, hostLanguage());
}

ViStatus vuexportbodies::GetErrorInfo(ViSession vi, ViStatus* primaryError,
                                      ViStatus* secondaryError, ViChar errorElaboration[]) {
    // Hands out the two codes and the elaboration separately, straight from the engine, where
    // GetError gives one composed text. The pointers are passed on as they come.
    return Ivi_GetErrorInfo(vi, primaryError, secondaryError, errorElaboration);
}

ViStatus vuexportbodies::ClearErrorInfo(ViSession vi) {
    return Ivi_ClearErrorInfo(vi);
}

ViStatus vuexportbodies::ClearError(ViSession vi) {
    // Makes the same engine call as ClearErrorInfo, so a change to one export should be weighed
    // for the other.
    return Ivi_ClearErrorInfo(vi);
}

ViStatus vuexportbodies::errorHandler(ViSession vi, ViStatus code, const char* source,
                                      ViChar errorMessage[]) {
    return vuscopecommon::errorHandler(vi, code, source, errorMessage);
}
