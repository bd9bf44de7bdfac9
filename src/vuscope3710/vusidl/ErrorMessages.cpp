// Error texts of the driver in the session's language.
#include "vusidl/ErrorMessages.h"

#include <cstring>

#include "support/status/LibraryIdentity.h"
#include "support/vumxl/Languages.h"
#include "support/vumxl/Translate.h"
#include "vuDavuvCommon/SessionLanguage.h"

namespace vusidl {

namespace {

constexpr ViAttr kPrimaryError = 1050101;
constexpr ViAttr kSecondaryError = 1050102;
constexpr ViAttr kErrorElaboration = 1050103;
constexpr uint32_t kMessageRenderFlags = 0x40000001;
// Longest composed text, without its NUL.
constexpr size_t kMaxErrorText = 1023;
// Parameter positions whose codes may stand in the secondary code.
constexpr ViInt32 kParameterPositions = 9;

}  // namespace

// On a failed read language keeps the caller's value, so callers can preset a fallback. A negative
// attribute value becomes a large unsigned number in the cast and is normalised to 0.
int32_t getSessionLanguage(ViSession session, int32_t& language) noexcept {
    ViInt32 value = 0;
    const ViStatus result =
        Ivi_GetAttributeViInt32(session, "", vuscopecommon::kLanguageAttribute, 0, &value);
    if (result >= 0) language = static_cast<int32_t>(vumxl::normalizeLanguage(
                         static_cast<uint32_t>(value)));
    return result;
}

int32_t getErrorMessage(int32_t code, int32_t language, vuhtl::String& text) noexcept {
    vuerr::Status status;
    // Code 0 sets nothing, and the untouched status is rendered as it is. For other codes the
    // translator data is begun only when the status accepted the code.
    if (code != 0 &&
        status.setCodeWithContext(code, vuerr::ErrorContext{__FILE__, __LINE__,
                                                            vuerr::libraryComponentName(),
                                                            "errorCode"})) {
        vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
    }
    text.clear();
    // Rendering reports into a status of its own, because the first one is the subject being
    // rendered and already holds an error.
    vuerr::Status rendering;
    vumxl::translateStatusToText(status, static_cast<uint32_t>(language), kMessageRenderFlags,
                                 text, rendering);
    // The code is copied out before the release, as the status is not to be read afterwards.
    const int32_t result = rendering.code;
    rendering.release();
    status.release();
    return result;
}

int32_t getErrorMessageForSession(ViSession session, int32_t code, vuhtl::String& text) noexcept {
    // Index 0 is the fallback: it stays in place when the session's language cannot be read, so a
    // message is still rendered.
    int32_t language = 0;
    getSessionLanguage(session, language);
    return getErrorMessage(code, language, text);
}

int32_t copyToBuffer(char* buffer, uint32_t size, const vuhtl::String& text) noexcept {
    const size_t needed = text.size() + 1;
    // The length is limited to INT32_MAX so that a huge text cannot turn into a negative result,
    // which callers would take for an error.
    const auto neededResult = static_cast<int32_t>(needed > INT32_MAX ? INT32_MAX : needed);
    // Size 0 must leave here, since size - 1 below would wrap to the largest unsigned value.
    if (size == 0 || buffer == nullptr) return neededResult;
    // Only the characters that fit and one NUL: a declared size beyond the
    // text writes nothing past it.
    const size_t copied = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.c_str(), copied);
    buffer[copied] = '\0';
    // With the text "abcdef" and size 4, the buffer gets "abc" and a NUL and the result is 7; with
    // size 7 everything fits and the result is 0.
    return size < needed ? neededResult : 0;
}

int32_t copyErrorMessage(ViSession session, int32_t code, int32_t language, int32_t size,
                         char* buffer) noexcept {
    vuhtl::String text;
    // A session overrides the language argument, which counts only when session is 0.
    const int32_t rendered = session != 0 ? getErrorMessageForSession(session, code, text)
                                          : getErrorMessage(code, language, text);
    if (rendered < 0) return rendered;
    // A negative size is replaced by the exact need, so the copy is never cut; the caller must
    // supply a buffer large enough for the whole text.
    const uint32_t bytes = size < 0 ? static_cast<uint32_t>(text.size() + 1)
                                    : static_cast<uint32_t>(size);
    return copyToBuffer(buffer, bytes, text);
}

int32_t appendErrorMessage(vuhtl::String& text, int32_t language, int32_t code) noexcept {
    vuhtl::String message;
    getErrorMessage(code, language, message);
    vuerr::Status status;
    text.append(message.begin(), message.end(), status);
    // The result reflects the append alone.
    const int32_t result = status.code;
    status.release();
    return result;
}

int32_t composeErrorText(ViSession session, int32_t language, int32_t* code, int32_t size,
                         char* buffer, ViBoolean fetchErrorInfo,
                         ViBoolean skipParameterPosition) noexcept {
    char elaboration[kMaxErrorText + 1] = {};
    // The elaboration is read before Ivi_GetErrorInfo, because that call clears the session's
    // error information. A positive result means the text was longer than the buffer and is
    // accepted as cut.
    ViStatus result = Ivi_GetAttributeViString(session, "", kErrorElaboration, 0,
                                               sizeof elaboration, elaboration);
    if (result < 0) return result;
    elaboration[kMaxErrorText] = '\0';

    ViStatus primary = 0;
    ViStatus secondary = 0;
    // Only a real fetch may clear the error information. With size 0 the codes are read as plain
    // attributes, so a caller can ask for the size first and still fetch the same error
    // afterwards.
    if (fetchErrorInfo && size != 0) {
        char ignored[256];
        result = Ivi_GetErrorInfo(session, &primary, &secondary, ignored);
        if (result < 0) return result;
    } else {
        result = Ivi_GetAttributeViInt32(session, "", kSecondaryError, 0, &secondary);
        if (result < 0) return result;
        result = Ivi_GetAttributeViInt32(session, "", kPrimaryError, 0, &primary);
        if (result < 0) return result;
    }
    bool showSecondary = secondary != 0;
    // The loop ends at the first match. If secondary equals Ivi_ParamPositionError(3),
    // showSecondary turns false at n = 3 and the secondary message is left out.
    for (ViInt32 n = 1; showSecondary && skipParameterPosition && n <= kParameterPositions; ++n)
        showSecondary = secondary != Ivi_ParamPositionError(n);

    vuhtl::String text;
    vuerr::Status status;
    // A primary code of 0 adds no text, so a secondary message or elaboration then starts with its
    // blank-line separator.
    if (primary != 0 && (result = appendErrorMessage(text, language, primary)) < 0) return result;
    if (showSecondary) {
        text.appendCString("\n\n", status);
        if (status.isError()) return status.code;
        if ((result = appendErrorMessage(text, language, secondary)) < 0) return result;
    }
    if (elaboration[0] != '\0') {
        text.appendCString("\n\n", status);
        text.appendCString(elaboration, status);
        if (status.isError()) return status.code;
    }
    // A text of 1500 bytes is cut to 1023, which makes needed 1024. The cut comes before needed is
    // computed, so size queries and copies agree.
    if (text.size() > kMaxErrorText) text.erase(kMaxErrorText, text.size());
    const auto needed = static_cast<uint32_t>(text.size() + 1);
    int32_t copied = static_cast<int32_t>(needed);
    // The size passed on is the smaller of size and needed: for a need of 40, size 100 copies all
    // and gives 0, while size 20 copies 19 bytes and gives 40. Size 0 skips both branches and
    // returns needed.
    if (size > 0)
        copied = copyToBuffer(buffer, static_cast<uint32_t>(size) < needed
                                          ? static_cast<uint32_t>(size)
                                          : needed,
                              text);
    else if (size < 0)
        copied = copyToBuffer(buffer, needed, text);
    // The primary code is delivered for size queries and cut texts too, but not after an early
    // error return.
    if (code != nullptr) *code = primary;
    return copied;
}

int32_t getErrorText(ViSession session, int32_t language, int32_t* code, int32_t size,
                     char* buffer, ViBoolean fetchErrorInfo,
                     ViBoolean skipParameterPosition) noexcept {
    if (size != 0 && buffer == nullptr) return IVI_ERROR_NULL_POINTER;
    int32_t sessionLanguage = language;
    // Only a clean 0 lets the session's language replace the argument; a warning or error keeps
    // the given one.
    if (session != 0 && getSessionLanguage(session, sessionLanguage) == 0)
        language = sessionLanguage;
    if (language == static_cast<int32_t>(vumxl::kUnknownLanguage)) language = 0;
    return composeErrorText(session, language, code, size, buffer, fetchErrorInfo,
                            skipParameterPosition);
}

ViBoolean isLanguageInList(int32_t language, const int32_t* list) noexcept {
    // A null list holds no language, and -1 can never be found because it ends the list.
    for (; list != nullptr && *list != -1; ++list)
        if (*list == language) return VI_TRUE;
    return VI_FALSE;
}

}  // namespace vusidl
