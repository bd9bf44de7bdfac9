/*
 * Converts text between the locale's multibyte encoding, UTF-8 and UTF-16, writing the result
 * through an inserter. The two multibyte conversions first scan for a non-ASCII byte and copy pure
 * ASCII directly; other text passes through a temporary wide-character buffer and the C library.
 * They return conversion errors as codes, while a failed append shows up in the inserter's status,
 * so a caller has to check both.
 */
#include "support/vuhtl/TextConversion.h"

#include <cstdlib>
#include <cstring>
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

    // A null destination makes this a measuring pass: it returns the number of wide characters
    // without the terminator, hence the + 1 in the allocation.
    const size_t wideLength = std::mbstowcs(nullptr, text, 0);
    if (wideLength == static_cast<size_t>(-1)) return vuerr::kMultibyteConversionFailed;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[wideLength + 1]);
    if (!wide) return vuerr::kMemoryFull;
    if (std::mbstowcs(wide.get(), text, wideLength + 1) == static_cast<size_t>(-1)) {
        return vuerr::kMultibyteConversionFailed;
    }
    for (size_t i = 0; i < wideLength; ++i) {
        // Each wide element is encoded as one whole code point; surrogate pairs are not combined
        // here.
        vuhtl::appendUtf8CodePoint(static_cast<uint32_t>(wide[i]), inserter);
    }
    return 0;
}

bool isWellFormedUtf8(const unsigned char* first, const unsigned char* last) noexcept {
    while (first < last) {
        const unsigned lead = *first++;
        if (lead < 0x80) continue;
        int following;
        uint32_t value;
        uint32_t smallest;
        if (lead >= 0xC2 && lead <= 0xDF) {
            // The lead byte gives the top bits of the value, and smallest is the lowest value that
            // needs this length. E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
            following = 1, value = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            following = 2, value = lead & 0x0F, smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3, value = lead & 0x07, smallest = 0x10000;
        } else {
            return false;  // continuation byte, C0/C1 or F5-FF
        }
        // Tested before the loop so that it cannot read past last.
        if (last - first < following) return false;
        for (int i = 0; i < following; ++i) {
            const unsigned byte = *first++;
            if ((byte & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 2, then 130, then 8364, which is
            // U+20AC.
            value = (value << 6) | (byte & 0x3F);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

int32_t convertUtf8ToMbs(const char* text, bool asciiOnly, vuhtl::BackInserter<char> inserter) {
    if (text == nullptr || *text == '\0') return 0;
    const size_t length = std::strlen(text);
    const auto* first = reinterpret_cast<const unsigned char*>(text);
    const auto* last = first + length;
    const auto* p = first;
    while (p < last && *p < 0x80) ++p;
    if (p == last) {
        for (p = first; p < last; ++p) inserter.push(static_cast<char>(*p));
        return 0;
    }
    // Comes before the asciiOnly test, so malformed text reports a failed conversion even when
    // asciiOnly is set. It also has to precede the decoding below, which does not check
    // continuation bytes.
    if (!isWellFormedUtf8(first, last)) return vuerr::kMultibyteConversionFailed;
    if (asciiOnly) return vuerr::kFeatureUnsupported;

    // Each code point takes at least one byte, so the byte length is enough elements for the text,
    // plus one for the terminator.
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[length + 1]);
    if (!wide) return vuerr::kMemoryFull;
    size_t count = 0;
    // The loop has no step of its own: utf8_decode advances p past each sequence.
    for (p = first; p < last;) wide[count++] = static_cast<wchar_t>(utf8_decode(p, last));
    wide[count] = L'\0';
    // Measures the output, and fails when a character has no form in the current locale. Nothing
    // has been appended yet at that point.
    const size_t bytes = std::wcstombs(nullptr, wide.get(), 0);
    if (bytes == static_cast<size_t>(-1)) return vuerr::kMultibyteConversionFailed;
    std::unique_ptr<char[]> out(new (std::nothrow) char[bytes + 1]);
    if (!out) return vuerr::kMemoryFull;
    if (std::wcstombs(out.get(), wide.get(), bytes + 1) == static_cast<size_t>(-1)) {
        return vuerr::kMultibyteConversionFailed;
    }
    for (size_t i = 0; i < bytes; ++i) inserter.push(out[i]);
    return 0;
}

vuhtl::BackInserter<wchar_t> utf8ToUtf16(const char* first, const char* last,
                                         vuhtl::BackInserter<wchar_t> inserter) {
    const auto* next = reinterpret_cast<const unsigned char*>(first);
    const auto* end = reinterpret_cast<const unsigned char*>(last);
    while (next < end) {
        const uint32_t codePoint = utf8_decode(next, end);
        if (codePoint >= 0x10000) {
            // Values above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D.
            inserter.push(static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            // Subtracting 0x10000 would not change the low ten bits, so the code point is used
            // directly: 0x200 for U+1F600, giving DE00.
            inserter.push(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            inserter.push(static_cast<wchar_t>(codePoint));
        }
    }
    return inserter;
}

}  // namespace vusstutf8
