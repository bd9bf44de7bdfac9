// Feeds arbitrary bytes to the auxiliary library's text functions: the first
// byte chooses the C or a UTF-8 character locale, the rest (up to a NUL) is
// the text. Nothing may crash; every text that mbsToUtf8 accepts must come
// out as valid UTF-8; split entries and trimmed texts carry no edge blanks.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "impexp/importexport/TextUtilities.h"
#include "vusstutf8/MbsToUtf8.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool validUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        uint32_t cp = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = cp << 6 | (next & 0x3F);
        }
        const uint32_t minimum = length == 4 ? 0x10000 : length == 3 ? 0x800 : length == 2 ? 0x80 : 0;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* locale = (data[0] & 1) != 0 ? "C.UTF-8" : "C";
    std::setlocale(LC_CTYPE, locale);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* cText = text.c_str();  // up to the first NUL

    for (bool keepEmpty : {false, true}) {
        for (const std::string& entry : splitCommaSeparated(cText, keepEmpty)) {
            check(entry.find(',') == std::string::npos);
            if (!keepEmpty) check(!entry.empty());
        }
    }

    std::string trimmed(cText);
    impexp::trimWhitespace(trimmed);
    check(trimmed.empty() || (!isBlank(trimmed.front()) && !isBlank(trimmed.back())));

    for (bool asciiOnly : {false, true}) {
        std::string out = "unchanged";
        const int32_t status = vusstutf8::mbsToUtf8(cText, asciiOnly, &out);
        if (status == 0) {
            check(validUtf8(out));
        } else {
            check(status == -52002 || status == -52027 || status == -52000);
            check(out == "unchanged");
        }
    }
    std::setlocale(LC_CTYPE, "C");
    return 0;
}
