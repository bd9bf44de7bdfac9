// The translation cascade.
#include "support/vumxl/Translate.h"

#include "support/status/Exception.h"
#include "support/vuxlator/Session.h"
#include "support/vuxlator/json1/Formatting.h"

namespace vumxl {

namespace {

using vuxlator::json1::kNestedErrors;
using vuxlator::json1::kStaticDescription;

// Run between attempts: the same status is handed to the next rendering, and the isError() test
// after that must tell of that rendering alone.
void clearStatus(vuerr::Status& status) noexcept {
    status.code = 0;
    if (status.json != nullptr) status.resetJson("{}");
}

// The code alone, with a fresh context that names no translator, so that the
// default translator describes it.
void renderCodeOnly(vuxlator::Session& session, int32_t code, uint32_t langAde, vuhtl::String& text,
                    vuerr::Status& status) noexcept {
    // This status owns a context of its own, apart from the one that reports failures, and is
    // released by hand once the text is made.
    vuerr::Status codeOnly;
    codeOnly.setCodeWithContext(code, VUERR_CONTEXT_CODE("statusin.code"));
    vuxlator::json1::translateErrStatusToRawText(session, codeOnly, langAde, kStaticDescription,
                                                 text, status);
    codeOnly.release();
}

// Up to four attempts, each simpler than the full rendering and tried only while status holds an
// error: all flags, the flags without kNestedErrors, kStaticDescription alone, then the bare code.
// The error of the last attempt made is the one left in status.
void renderWithFallbacks(const vuStatus& errorStatus, uint32_t langAde, uint32_t flags,
                         vuhtl::String& text, vuerr::Status& status) noexcept {
    vuxlator::Session* session = vuxlator::createSession(status);
    if (session == nullptr) return;
    vuxlator::json1::translateErrStatusToRawText(*session, errorStatus, langAde, flags, text,
                                                 status);
    // Without kNestedErrors in flags this retry would repeat the first call unchanged, so it is
    // skipped.
    if (status.isError() && (flags & kNestedErrors) != 0) {
        clearStatus(status);
        // A failed attempt may have left part of its text, which must not run into the next one.
        text.clear();
        vuxlator::json1::translateErrStatusToRawText(*session, errorStatus, langAde,
                                                     flags & ~kNestedErrors, text, status);
    }
    // A caller that did not ask for kStaticDescription gets neither this fallback nor the
    // code-only one; the error then stays in status.
    if (status.isError() && (flags & kStaticDescription) != 0) {
        clearStatus(status);
        text.clear();
        vuxlator::json1::translateErrStatusToRawText(*session, errorStatus, langAde,
                                                     kStaticDescription, text, status);
        if (status.isError()) {
            clearStatus(status);
            text.clear();
            renderCodeOnly(*session, errorStatus.code, langAde, text, status);
        }
    }
    vuxlator::destroySession(session);
}

}  // namespace

void translateStatusToText(const vuStatus& errorStatus, uint32_t langAde, uint32_t flags,
                           vuhtl::String& out, vuerr::Status& status) noexcept {
    // A code of 0 has nothing to describe, and an error already in status is kept; out is
    // untouched in both cases.
    if (errorStatus.code == 0 || status.isError()) return;
    // Rendering goes into a local string so that out still has its old text if every attempt
    // fails.
    vuhtl::String text;
    renderWithFallbacks(errorStatus, langAde, flags, text, status);
    if (!status.isError()) {
        out.swap(text);
        return;
    }
    // The failure's context goes where the text would have been.
    vuerr::Status appendStatus;
    // Appending reports into a status of its own, because status still holds the error for the
    // caller and its json is the very text being appended.
    if (!out.empty()) out.appendCString("\n\n", appendStatus);
    if (status.json != nullptr) out.appendCString(status.json, appendStatus);
    appendStatus.release();
}

}  // namespace vumxl
