#include "vusstutf8/MbsToUtf8.h"

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <new>

#include "support/status/Status.h"

namespace vusstutf8 {

namespace {

bool isAscii(const char* text) noexcept {
    for (const char* p = text; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    }
    return true;
}

size_t utf8Length(const wchar_t* text, size_t count) noexcept {
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto cp = static_cast<uint32_t>(text[i]);
        length += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    }
    return length;
}

char* encode(uint32_t cp, char* out) noexcept {
    auto put = [&out](uint32_t byte) { *out++ = static_cast<char>(byte); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | cp >> 6);
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | cp >> 12);
        put(0x80 | (cp >> 6 & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | cp >> 18);
        put(0x80 | (cp >> 12 & 0x3F));
        put(0x80 | (cp >> 6 & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

int32_t mbsToUtf8(const char* text, bool asciiOnly, std::string* out) {
    if (text == nullptr || *text == '\0') return 0;
    if (isAscii(text)) {
        *out = text;
        return 0;
    }
    if (asciiOnly) return vuerr::kFeatureUnsupported;
    const size_t count = std::mbstowcs(nullptr, text, 0);
    if (count == static_cast<size_t>(-1)) return vuerr::kMultibyteConversionFailed;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[count + 1]);
    if (!wide) return vuerr::kMemoryFull;
    std::mbstowcs(wide.get(), text, count + 1);
    std::string converted(utf8Length(wide.get(), count), '\0');
    char* cursor = converted.data();
    for (size_t i = 0; i < count; ++i) cursor = encode(static_cast<uint32_t>(wide[i]), cursor);
    out->swap(converted);
    return 0;
}

}  // namespace vusstutf8
