/*
 * Asks the host environment for its language name and turns it into an index by searching a fixed
 * table. The host functions are looked up at run time, so the code also works in a process that
 * lacks them.
 */
#include "support/vumxl/HostLanguage.h"

#include <dlfcn.h>

#include <iterator>

namespace vumxl {

namespace {

// The host's names of the translator languages, length-prefixed, by index.
const unsigned char* const kHostLanguageNames[] = {
    reinterpret_cast<const unsigned char*>("\x07" "English"),
    reinterpret_cast<const unsigned char*>("\x06" "French"),
    reinterpret_cast<const unsigned char*>("\x06" "German"),
    reinterpret_cast<const unsigned char*>("\x08" "Japanese"),
    reinterpret_cast<const unsigned char*>("\x06" "Korean"),
    reinterpret_cast<const unsigned char*>("\x08" "ChineseS"),
};

}  // namespace

int32_t getHostLanguageIndex() noexcept {
    auto* getLangStr = reinterpret_cast<HostGetLangStr>(dlsym(RTLD_DEFAULT, "GetLangStr"));
    auto* pStrCmp = reinterpret_cast<HostPStrCmp>(dlsym(RTLD_DEFAULT, "PStrCmp"));
    if (getLangStr == nullptr || pStrCmp == nullptr) return 0;
    const unsigned char* name = getLangStr();
    if (name == nullptr) return 0;
    // The position in the table is the result, so reordering entries changes the indexes returned:
    // "German" is the third entry and gives 2.
    for (int32_t index = 0; index < static_cast<int32_t>(std::size(kHostLanguageNames)); ++index) {
        if (pStrCmp(name, kHostLanguageNames[index]) == 0) return index;
    }
    // An unknown name falls back to the index of English.
    return 0;
}

}  // namespace vumxl
