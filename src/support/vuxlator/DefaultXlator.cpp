// The default translator.
#include "support/vuxlator/DefaultXlator.h"

#include <cstring>

#include "support/vuhtl/String.h"
#include "support/vuxlator/ErrorDescriptionSearch.h"
#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

namespace {

// The translator record is static, so its destroy function has nothing to free, yet code that
// destroys translators through the record still needs one to call.
void destroyNothing(Xlator*) {}

// One shared record: createDefaultXlator and defaultXlator both hand out this object, so a change
// to it is seen by each user.
Xlator gDefaultXlator = {kXlatorStructSize, &destroyNothing, &defaultTranslatorGetStaticDesc,
                         nullptr};

// Copies text into a buffer from allocate.
char* copyOut(const vuhtl::String& text, AllocateFn allocate, void* allocContext,
              vuStatus* status) noexcept {
    // One byte more than the text for the terminating null, so "abc" asks for 4. A null from
    // allocate is returned as it is, with the failure left to status.
    auto* buffer = static_cast<char*>(allocate(nullptr, text.size() + 1, allocContext, status));
    if (buffer != nullptr) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

}  // namespace

Xlator& defaultXlator() noexcept {
    return gDefaultXlator;
}

Xlator* createDefaultXlator(const char* /*name*/, const char* /*registrationInfo*/,
                            vuerr::Status& status) noexcept {
    return status.isError() ? nullptr : &gDefaultXlator;
}

char* defaultTranslatorGetStaticDesc(Xlator* /*xlator*/, int32_t code, uint32_t langAde,
                                     AllocateFn allocate, void* allocContext,
                                     vuStatus* callerStatus) noexcept {
    vuerr::Status& status = vuerr::Status::from(*callerStatus);
    if (status.isError()) return nullptr;
    int32_t language = static_cast<int32_t>(languageOf(langAde));
    vuhtl::String directory;
    vuhtl::String description;
    getStandardErrorsDir(directory, status);
    if (status.isError()) return nullptr;
    // Runs at most twice: once in the language asked for, then in English (0). When the language
    // is already 0, the first result is final.
    for (;;) {
        // Each try has a status of its own, so a failure in the first language does not reach the
        // caller when English succeeds. Each way out of the loop body releases it.
        vuerr::Status search;
        findErrorDescriptionFromErrorsDir(directory.c_str(), code, language, description, search);
        if (!search.isError() && !description.empty()) {
            search.release();
            return copyOut(description, allocate, allocContext, callerStatus);
        }
        if (language != 0) {
            // Retry in English, forgetting what went wrong in the language asked for.
            search.release();
            language = 0;
            continue;
        }
        if (search.isError()) {
            // Only the failure of the English try reaches the caller; an earlier one was dropped
            // before the retry.
            status.mergeCopy(search);
        } else {
            // Both searches ended without an error and without text. The language is 0 here
            // whatever langAde asked for, hence the fixed "lang".
            raiseDebug(status, vuerr::kResourceNotFound,
                       VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"),
                       {{"vuxlator_defaultTranslator", "couldn't find description for code"},
                        {"code", code},
                        {"lang", 0},
                        {"ade", static_cast<int32_t>(adeOf(langAde))}});
        }
        search.release();
        return nullptr;
    }
}

}  // namespace vuxlator
