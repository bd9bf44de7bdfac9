// Language indices of the message translator and their names.
#pragma once

#include <cstdint>

namespace vumxl {

// 0 English, 1 French, 2 German, 3 Japanese, 4 Korean, 5 Simplified Chinese; 6 unknown.
inline constexpr uint32_t kLanguageCount = 6;
inline constexpr uint32_t kUnknownLanguage = 6;

struct LanguageNames {
    const char* twoLetter;
    const char* threeLetter;
    const char* longName;  // also the language's description directory
};

inline constexpr LanguageNames kLanguageNames[kLanguageCount + 1] = {
    {"en", "eng", "English"},  {"fr", "fra", "French"}, {"de", "deu", "German"},
    {"jp", "jpn", "Japanese"}, {"ko", "kor", "Korean"}, {"ch", "chs", "ChineseS"},
    {"zz", "zzz", "Invalid"},
};

// The index when below 6, else 6.
uint32_t clampLanguageIndex(uint32_t index) noexcept;
// The two-letter (kind 0), long (kind 2) or three-letter (any other kind) name.
const char* languageName(uint32_t index, int32_t kind) noexcept;
// The index when below 6, else 0 (English).
uint32_t normalizeLanguage(uint32_t index) noexcept;

}  // namespace vumxl
