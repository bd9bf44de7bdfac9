// Language lookups of the translator: description directory names, names to
// indices and the graphical environment's language numbering.
#pragma once

#include <cstdint>

#include "support/status/Status.h"

namespace vuxlator {

// "English", "French", "German", "Japanese", "Korean" or "ChineseS"; any other
// index gives -52005 and "".
const char* languageDirName(int32_t language, vuerr::Status& status) noexcept;

// The index 0-5 whose two-letter (kind 0), three-letter (kind 1) or long
// (kind 2) name equals name ignoring case; 6 otherwise.
uint32_t languageFromName(const char* name, int32_t kind) noexcept;

// 0..5 give 1..6; any other value gives -52005 and 1.
int32_t languageToParserIndex(int32_t language, vuerr::Status& status) noexcept;

}  // namespace vuxlator
