// Fuzz target of the text conversions between the locale's multibyte encoding
// and UTF-8. The first byte picks the direction, the locale (UTF-8 or C) and
// the ASCII-only switch; the rest is the text, held in a heap buffer of
// exactly its size plus the NUL. Failures may only be -52027, -52002 or
// -52000; a success must be valid text of the target encoding, and in the
// UTF-8 locale UTF-8 to locale succeeds exactly for well-formed text, which
// it keeps unchanged.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/PlatformTesting.h"
#include "support/vuhtl/TextConversion.h"

namespace {

bool allowedFailure(int32_t code) {
    return code == vuerr::kMultibyteConversionFailed || code == vuerr::kFeatureUnsupported ||
           code == vuerr::kMemoryFull;
}

bool validInLocale(const char* text) {
    return std::mbstowcs(nullptr, text, 0) != static_cast<size_t>(-1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const size_t length = size - 1;
    auto text = std::make_unique<char[]>(length + 1);
    if (length != 0) std::memcpy(text.get(), data + 1, length);
    text[length] = '\0';
    const size_t textLength = std::strlen(text.get());  // up to an embedded NUL
    const auto* first = reinterpret_cast<const unsigned char*>(text.get());

    const bool utf8Locale = (mode & 1) != 0;
    const bool asciiOnly = (mode & 4) != 0;
    if (std::setlocale(LC_CTYPE, utf8Locale ? "C.UTF-8" : "C") == nullptr) return 0;

    vutest::OwnedStatus status;
    vuhtl::String out;
    if ((mode & 2) != 0) {
        const int32_t code =
            vusstutf8::convertUtf8ToMbs(text.get(), asciiOnly, vuhtl::backInserter(out, status));
        const bool wellFormed = vusstutf8::isWellFormedUtf8(first, first + textLength);
        if (code != 0) {
            if (!allowedFailure(code) || !out.empty()) std::abort();
            if (!wellFormed && code != vuerr::kMultibyteConversionFailed) std::abort();
            if (utf8Locale && wellFormed && !asciiOnly && code != vuerr::kMemoryFull) std::abort();
        } else {
            if (!wellFormed || status.code != 0 || !validInLocale(out.c_str())) std::abort();
            if (utf8Locale && std::strcmp(out.c_str(), text.get()) != 0) std::abort();
        }
    } else {
        const int32_t code =
            vusstutf8::convertMbsToUtf8(text.get(), asciiOnly, vuhtl::backInserter(out, status));
        if (code != 0) {
            if (!allowedFailure(code)) std::abort();
        } else {
            const auto* converted = reinterpret_cast<const unsigned char*>(out.c_str());
            if (status.code != 0 ||
                !vusstutf8::isWellFormedUtf8(converted, converted + out.size())) {
                std::abort();
            }
        }
    }
    std::setlocale(LC_CTYPE, "C");
    return 0;
}
