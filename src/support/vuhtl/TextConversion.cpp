#include "support/vuhtl/TextConversion.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "support/vuapal/Utf8Decode.h"
#include "support/vuapal/Utf8Encode.h"

namespace vuhtl {

void appendUtf8CodePoint(uint32_t codePoint, BackInserter<char> inserter) {
    utf8_encodeCodePoint(codePoint, [&](uint32_t byte) { inserter.push(static_cast<char>(byte)); });
}

}  // namespace vuhtl

namespace vusstutf8 {

int32_t convertMbsToUtf8(const char* text, bool asciiOnly, vuhtl::BackInserter<char> inserter) {
    if (text == nullptr || *text == '\0') return 0;
    const char* p = text;
    while (*p != '\0' && static_cast<unsigned char>(*p) < 0x80) ++p;
    if (*p == '\0') {
        for (p = text; *p != '\0'; ++p) inserter.push(*p);
        return 0;
    }
    if (asciiOnly) return vuerr::kFeatureUnsupported;

    const size_t wideLength = std::mbstowcs(nullptr, text, 0);
    if (wideLength == static_cast<size_t>(-1)) return vuerr::kMultibyteConversionFailed;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[wideLength + 1]);
    if (!wide) return vuerr::kMemoryFull;
    if (std::mbstowcs(wide.get(), text, wideLength + 1) == static_cast<size_t>(-1)) {
        return vuerr::kMultibyteConversionFailed;
    }
    // A locale may decode sequences to values that are no Unicode scalar value
    // (above 0x10FFFF, or surrogates); they have no UTF-8 form.
    for (size_t i = 0; i < wideLength; ++i) {
        const auto codePoint = static_cast<uint32_t>(wide[i]);
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return vuerr::kMultibyteConversionFailed;
        }
    }
    for (size_t i = 0; i < wideLength; ++i) {
        vuhtl::appendUtf8CodePoint(static_cast<uint32_t>(wide[i]), inserter);
    }
    return 0;
}

vuhtl::BackInserter<wchar_t> utf8ToUtf16(const char* first, const char* last,
                                         vuhtl::BackInserter<wchar_t> inserter) {
    const auto* next = reinterpret_cast<const unsigned char*>(first);
    const auto* end = reinterpret_cast<const unsigned char*>(last);
    while (next < end) {
        const uint32_t codePoint = utf8_decode(next, end);
        if (codePoint >= 0x10000) {
            inserter.push(static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            inserter.push(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            inserter.push(static_cast<wchar_t>(codePoint));
        }
    }
    return inserter;
}

}  // namespace vusstutf8
