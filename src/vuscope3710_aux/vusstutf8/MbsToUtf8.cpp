/*
 * Converts into a temporary string and assigns it to the caller's only on success.
 */
#include "vusstutf8/MbsToUtf8.h"

#include "support/vuhtl/TextConversion.h"

namespace vusstutf8 {

int32_t mbsToUtf8(const char* text, bool asciiOnly, std::string* out) {
    if (text == nullptr || *text == '\0') return 0;
    vuhtl::String converted;
    vuerr::Status status;
    int32_t result = convertMbsToUtf8(text, asciiOnly, vuhtl::backInserter(converted, status));
    // The inserter reports its own failure through status, so a zero result alone isn't success.
    if (result == 0 && status.isError()) result = vuerr::kMemoryFull;
    status.release();
    if (result == 0) out->assign(converted.c_str(), converted.size());
    return result;
}

}  // namespace vusstutf8
