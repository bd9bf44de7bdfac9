/*
 * Builds texts for status codes, copies them into caller buffers and records failures met on the
 * way as error information. The message functions take a translated text from vusidl. errorHandler
 * puts a translated heading first and then adds the session's error text through getErrorInfoText
 * or, without a valid session, the code's own message through errorMessage. The global language is
 * an atomic shared by all threads and stands in where no session supplies a language.
 */
#include "vuDavuvCommon/ErrorReporting.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "entrypoints/HostRuntime.h"
#include "support/vumxl/Languages.h"
#include "vusidl/ErrorMessages.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/NoSessionError.h"
#include "vuDavuvCommon/SessionTurns.h"

namespace vuscopecommon {

namespace {

constexpr int32_t kErrorWord = 3191;
constexpr int32_t kWarningWord = 3192;
constexpr int32_t kOccurredAt = 3194;
constexpr int32_t kDescriptionHeading = 3195;

std::atomic<int32_t> globalLanguage{0};

// The stored value is unchecked, so it is normalized at each use here, while getGlobalLanguage
// returns it raw.
int32_t normalizedGlobalLanguage() noexcept {
    return static_cast<int32_t>(vumxl::normalizeLanguage(static_cast<uint32_t>(globalLanguage.load())));
}

// Locks a session for the scope (not session 0), ignoring the lock's status.
class SessionLock {
  public:
    explicit SessionLock(ViSession vi) noexcept : vi_(vi) {
        if (vi_ != 0) lockIviSession(vi_, VI_NULL);
    }
    ~SessionLock() {
        if (vi_ != 0) unlockIviSession(vi_, VI_NULL);
    }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

  private:
    ViSession vi_;
};

// Appends text to a fixed buffer holding length characters, keeping a NUL
// within capacity bytes; false when the text had to be cut.
bool appendBounded(ViChar* buffer, size_t capacity, size_t& length, const char* text) {
    const size_t wanted = std::strlen(text);
    // length must be at most capacity - 1, or this unsigned subtraction wraps. With capacity 642
    // and length 40 the room is 601: a text of 700 characters is cut to 601, length becomes 641,
    // the NUL lands at index 641 and the result is false.
    const size_t room = capacity - 1 - length;
    const size_t copied = wanted < room ? wanted : room;
    std::memcpy(buffer + length, text, copied);
    length += copied;
    buffer[length] = '\0';
    return copied == wanted;
}

// The handler's heading in language; false when a text cannot be made.
bool composeHeading(ViStatus code, const char* source, int32_t language, vuhtl::String& out) {
    vuerr::Status status;
    vuhtl::String word;
    bool ok = vusidl::getErrorMessage(code < 0 ? kErrorWord : kWarningWord, language, word) >= 0;
    char number[24];
    // The code is widened with its sign before printing, so a negative one shows leading Fs:
    // 0xBFFA000F prints as FFFFFFFFBFFA000F. Sixteen digits and the NUL fit the 24 bytes.
    std::snprintf(number, sizeof number, "%" PRIX64, static_cast<uint64_t>(static_cast<int64_t>(code)));
    out.appendCString(word.c_str(), status).pushBack(' ', status).appendCString(number, status);
    if (ok && source != nullptr && source[0] != '\0') {
        vuhtl::String occurred;
        ok = vusidl::getErrorMessage(kOccurredAt, language, occurred) >= 0;
        out.pushBack(' ', status).appendCString(occurred.c_str(), status).pushBack(' ', status)
            .appendCString(source, status);
    }
    vuhtl::String heading;
    // Once a lookup has failed, the later ones are skipped but the appends still run, so out may
    // hold a partial heading. The caller must use it only when the result is true.
    ok = ok && vusidl::getErrorMessage(kDescriptionHeading, language, heading) >= 0;
    out.appendCString(".\n\n", status).appendCString(heading.c_str(), status).appendCString("  \n", status);
    ok = ok && !status.isError();
    status.release();
    return ok;
}

}  // namespace

int32_t getGlobalLanguage() noexcept {
    return globalLanguage.load();
}

void setGlobalLanguage(int32_t language) noexcept {
    globalLanguage.store(language);
}

int32_t validateLanguage(int32_t language) noexcept {
    static constexpr int32_t kAccepted[] = {0, 3, 1, 2, 6, -1};
    return vusidl::isLanguageInList(language, kAccepted) ? language : 0;
}

int32_t hostLanguage() noexcept {
    return validateLanguage(vuscopews::hostRuntime().hostLanguageIndex());
}

ViStatus getErrorMessageWithLanguage(ViSession vi, ViStatus code, ViInt32 size, ViChar* buffer,
                                     int32_t language) noexcept {
    SessionLock lock(vi);
    return vusidl::copyErrorMessage(vi, code, language, size, buffer);
}

ViStatus errorMessage(ViSession vi, ViStatus code, ViChar* message) noexcept {
    SessionLock lock(vi);
    vuhtl::String text;
    const ViStatus status = vi != 0 ? vusidl::getErrorMessageForSession(vi, code, text)
                                    : vusidl::getErrorMessage(code, normalizedGlobalLanguage(), text);
    // A positive status is recorded too but does not stop the copy. Only a negative one returns,
    // before message is touched.
    if (status != 0) recordOnSessionOrNone(vi, status);
    if (status < 0) return status;
    if (message != nullptr) {
        // The count includes the NUL. A text of 255 characters gives 256 bytes and fits whole; one
        // of 300 is also limited to 256 bytes, and the last of them is then replaced by the NUL.
        // That last byte is written for short texts as well, so message must always have the full
        // size.
        const size_t copied = text.size() + 1 < kErrorMessageSize ? text.size() + 1 : kErrorMessageSize;
        std::memcpy(message, text.c_str(), copied);
        message[kErrorMessageSize - 1] = '\0';
    }
    return status;
}

ViStatus getElaborationString(ViSession vi, ViStatus code, ViInt32 size, ViChar* buffer) noexcept {
    // The null check comes before the size check, so a null buffer with size 0 reports this error
    // and not the one below.
    if (buffer == nullptr) return recordOnSessionOrNone(vi, kInternalError);
    if (size == 0) {
        // No room even for the NUL: refused rather than written before the buffer.
        return recordOnSessionOrNone(vi, kNullPointer, Ivi_ParamPositionError(3));
    }
    vuhtl::String text;
    const ViStatus status = vusidl::getErrorMessageForSession(vi, code, text);
    if (status != 0) recordOnSessionOrNone(vi, status);
    if (status < 0) return status;
    // Size 0 was refused above, so capacity is at least 1 and capacity - 1 cannot wrap. For a text
    // of 10 characters, size -1 gives capacity 11 and copies all 10; size 5 copies 4 and puts the
    // NUL at index 4.
    const size_t capacity = size < 0 ? text.size() + 1 : static_cast<size_t>(size);
    const size_t copied = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(buffer, text.c_str(), copied);
    buffer[copied] = '\0';
    return status;
}

ViStatus getErrorInfoText(ViSession vi, ViStatus* code, ViInt32 size, ViChar* description,
                          int32_t language) noexcept {
    ViBoolean callerHasLock = VI_FALSE;
    ViStatus result = vi != 0 ? lockIviSession(vi, &callerHasLock) : 0;
    if (result == IVI_ERROR_INVALID_SESSION_HANDLE) {
        // No open session under vi (closed meanwhile): the calls on it left
        // their errors with no session, that is the thread's.
        vi = VI_NULL;
        result = VI_SUCCESS;
    }
    // Any other negative lock status skips the read and is returned as it is, leaving code and
    // description unwritten.
    if (result >= 0) {
        result = vusidl::getErrorText(vi, language, code, size, description, VI_TRUE, VI_TRUE);
    }
    unlockIviSession(vi, &callerHasLock);
    return result;
}

ViStatus errorHandler(ViSession vi, ViStatus code, const char* source, ViChar* errorMessage) noexcept {
    SessionLock lock(vi);
    int32_t language = normalizedGlobalLanguage();
    if (vi != 0) {
        int32_t sessionLanguage = 0;
        if (vusidl::getSessionLanguage(vi, sessionLanguage) >= 0) language = sessionLanguage;
    }
    if (errorMessage == nullptr) return recordOnSessionOrNone(vi, kNullPointer);
    // Stored before the early returns below, so the buffer holds a terminated string for code 0
    // and when no heading can be made.
    errorMessage[0] = '\0';
    if (code == 0) return 0;
    vuhtl::String heading;
    size_t length = 0;
    if (composeHeading(code, source, language, heading)) {
        appendBounded(errorMessage, kErrorHandlerMessageSize, length, heading.c_str());
    }
    const size_t room = kErrorHandlerMessageSize - 1 - length;
    if (Ivi_ValidateSession(vi) < 0) {
        ViChar message[kErrorMessageSize] = {};
        // The qualified name is needed because the parameter errorMessage hides the function.
        const ViStatus status = vuscopecommon::errorMessage(0, code, message);
        const size_t messageLength = std::strlen(message);
        // The message goes in whole or not at all, and only when strictly shorter than room. The
        // session's text further down is cut to fit instead.
        if (messageLength > 0 && messageLength < room) {
            appendBounded(errorMessage, kErrorHandlerMessageSize, length, message);
        }
        return status;
    }
    ViStatus primary = 0;
    // The first of two calls: size 0 asks for the needed size and leaves the error information in
    // place, and the second call reads the text. The lock taken at the top spans both, so a thread
    // that respects it cannot change the text in between.
    const ViStatus needed = getErrorInfoText(vi, &primary, 0, VI_NULL, 0);
    if (needed < 0) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kInternalError, 0, VI_NULL);
        return kInternalError;
    }
    const size_t size = needed > 0 ? static_cast<size_t>(needed) : 1;
    // The function is noexcept, so a throwing new would end the process. The nothrow form yields
    // null, which is reported below.
    std::unique_ptr<ViChar[]> text(new (std::nothrow) ViChar[size]);
    if (text == nullptr) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kOutOfMemory, 0, VI_NULL);
        return kOutOfMemory;
    }
    // Keeps the append below valid if the read fails without writing anything.
    text[0] = '\0';
    const ViStatus status = getErrorInfoText(vi, &primary, static_cast<ViInt32>(size), text.get(), 0);
    appendBounded(errorMessage, kErrorHandlerMessageSize, length, text.get());
    return status;
}

}  // namespace vuscopecommon
