/*
 * Translates the driver's numbered messages into the session's language and stores them as IVI
 * error information. translateElaboration does the work for the other functions:
 * getElaborationString hands its text back, setErrorInfo records it with the two error codes, and
 * reportNullArgument builds on setErrorInfo. Each function releases the status objects it declares
 * after their last use.
 */
#include "vuDavuvCommon/Elaborations.h"

#include "support/status/LibraryIdentity.h"
#include "support/vumxl/Translate.h"
#include "vuDavuvCommon/SessionLanguage.h"

namespace vumxlDavuvElaborations {

namespace {

constexpr uint32_t kElaborationRenderFlags = 0x40000001;

}  // namespace

void translateElaboration(ViSession vi, int elaborationCode, vuhtl::String& text,
                          vuerr::Status& status) noexcept {
    vuerr::Status request;
    const uint32_t language = vuscopecommon::getSessionLanguage(vi);
    // With code 0 nothing is set on request, yet it still goes through the translator below, so
    // both cases share one path.
    if (elaborationCode != 0 &&
        request.setCodeWithContext(elaborationCode,
                                   vuerr::ErrorContext{"elaborations_mxl", 25,
                                                       vuerr::libraryComponentName(),
                                                       "stringCode"})) {
        vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), request);
    }
    vumxl::translateStatusToText(request, language, kElaborationRenderFlags, text, status);
    request.release();
}

ViStatus getElaborationString(ViSession vi, int elaborationCode, vuhtl::String& text) noexcept {
    text.clear();
    vuerr::Status translation;
    translateElaboration(vi, elaborationCode, text, translation);
    const ViStatus result = translation.code;
    translation.release();
    return result;
}

ViStatus setErrorInfo(ViSession vi, ViBoolean overwrite, ViStatus primaryError,
                      ViStatus secondaryError, int elaborationCode) noexcept {
    vuhtl::String text;
    vuerr::Status translation;
    translateElaboration(vi, elaborationCode, text, translation);
    // A negative translation code gives an empty elaboration, but the two error codes are still
    // recorded. A positive code keeps the text. The pointer refers to text's own storage, so text
    // must outlive the engine call.
    const char* elaboration = translation.code < 0 ? "" : text.c_str();
    // A handle that names no open session has no error information: the
    // error goes to that of no session, where GetError finds it.
    const ViSession holder = Ivi_ValidateSession(vi) < 0 ? VI_NULL : vi;
    const ViStatus result =
        Ivi_SetErrorInfo(holder, overwrite, primaryError, secondaryError, elaboration);
    translation.release();
    return result;
}

ViStatus reportNullArgument(ViSession vi, ViInt32 position, int elaborationCode) noexcept {
    // The engine's status is dropped here, so the caller gets the null-pointer error even when the
    // record could not be made.
    setErrorInfo(vi, VI_FALSE, IVI_ERROR_NULL_POINTER, Ivi_ParamPositionError(position),
                 elaborationCode);
    return IVI_ERROR_NULL_POINTER;
}

}  // namespace vumxlDavuvElaborations
