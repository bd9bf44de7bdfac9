// Locale text to UTF-8 and to wide characters.
#include "vuDavuvCommon/StringConversions.h"

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <new>

#include "support/status/LibraryIdentity.h"
#include "support/vuhtl/TextConversion.h"
#include "vuslid/SidlErrors.h"

namespace vusstutf8 {

void mbsToUtf8(const char* text, bool asciiOnly, vuhtl::String& out, vuerr::Status& status) {
    if (status.isError()) return;
    // A null text converts as an empty one.
    const int32_t code =
        convertMbsToUtf8(text != nullptr ? text : "", asciiOnly, vuhtl::backInserter(out, status));
    if (code != 0)
        status.setCodeWithContext(
            code, vuerr::ErrorContext{__FILE__, __LINE__, vuerr::libraryComponentName(), "err"});
}

}  // namespace vusstutf8

namespace vuslid {

// Measures first, then converts into a temporary buffer, and replaces out only at the end. An
// error already in status ends the call with out untouched.
void toWideString(const vuhtl::String& text, vuhtl::WString& out, vuerr::Status& status) {
    if (status.isError()) return;
    if (text.empty()) {
        out.clear();
        return;
    }
    // With a null destination mbstowcs only counts, and the count leaves out the terminator: "abc"
    // gives 3, so the buffer takes 4.
    const size_t length = std::mbstowcs(nullptr, text.c_str(), 0);
    if (length == static_cast<size_t>(-1)) {
        VUSLID_RAISE(status, vuslid::kUnconvertibleCharacter);
        return;
    }
    // The nothrow form turns lack of memory into a status instead of an exception.
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[length + 1]);
    if (!wide) {
        VUSLID_RAISE(status, kMemoryFull);
        return;
    }
    std::mbstowcs(wide.get(), text.c_str(), length + 1);
    out.assign(wide.get(), length, status);
}

}  // namespace vuslid
