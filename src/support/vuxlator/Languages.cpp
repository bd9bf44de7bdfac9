// Language lookups of the translator.
#include "support/vuxlator/Languages.h"

#include <strings.h>

#include "support/vumxl/Languages.h"
#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

namespace {

bool knownLanguage(int32_t language) noexcept {
    // The sign is tested before the cast, so the unsigned comparison only sees real indices. Every
    // use of kLanguageNames by a caller's number depends on this check.
    return language >= 0 && static_cast<uint32_t>(language) < vumxl::kLanguageCount;
}

void raiseInvalidLanguage(int32_t language, vuerr::Status& status) noexcept {
    raiseDebug(status, vuerr::kInvalidParameter, VUERR_CONTEXT_CODE("vuapalerr_invalidParameter"),
               {{"wserrorsparser", "invalid language"}, {"lang", language}});
}

}  // namespace

const char* languageDirName(int32_t language, vuerr::Status& status) noexcept {
    if (status.isError()) return "";
    if (!knownLanguage(language)) {
        raiseInvalidLanguage(language, status);
        // An empty text instead of null lets callers append the result first and check status
        // afterwards.
        return "";
    }
    return vumxl::kLanguageNames[language].longName;
}

uint32_t languageFromName(const char* name, int32_t kind) noexcept {
    // Without the range test, any other kind would be treated as a long name below.
    if (name == nullptr || kind < 0 || kind > 2) return vumxl::kUnknownLanguage;
    for (uint32_t index = 0; index < vumxl::kLanguageCount; ++index) {
        const vumxl::LanguageNames& names = vumxl::kLanguageNames[index];
        const char* candidate = kind == 0   ? names.twoLetter
                                : kind == 1 ? names.threeLetter
                                            : names.longName;
        // The position in the table is itself the language number, so the result can be passed to
        // languageDirName once kUnknownLanguage is ruled out.
        if (strcasecmp(candidate, name) == 0) return index;
    }
    return vumxl::kUnknownLanguage;
}

int32_t languageToParserIndex(int32_t language, vuerr::Status& status) noexcept {
    // Valid numbers are converted even when status already holds an error: 0 gives 1 and 5 gives
    // 6. The fallback 1 equals the result for language 0, so only status shows the difference.
    if (knownLanguage(language)) return language + 1;
    raiseInvalidLanguage(language, status);
    return 1;
}

}  // namespace vuxlator
