// Language indices and names.
#include "support/vumxl/Languages.h"

namespace vumxl {

uint32_t clampLanguageIndex(uint32_t index) noexcept {
    return index < kLanguageCount ? index : kUnknownLanguage;
}

// The clamp keeps the subscript inside the seven rows of the table: index 9 with kind 2 reads row
// 6 and gives "Invalid", so the result is never null.
const char* languageName(uint32_t index, int32_t kind) noexcept {
    const LanguageNames& names = kLanguageNames[clampLanguageIndex(index)];
    switch (kind) {
        case 0:
            return names.twoLetter;
        case 2:
            return names.longName;
        default:
            return names.threeLetter;
    }
}

uint32_t normalizeLanguage(uint32_t index) noexcept {
    // kUnknownLanguage (6) also becomes 0 here, whereas clampLanguageIndex leaves it at 6.
    return index < kLanguageCount ? index : 0;
}

}  // namespace vumxl
