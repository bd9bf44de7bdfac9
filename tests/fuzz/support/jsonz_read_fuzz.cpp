// Runs every jsonz reader over arbitrary bytes and checks that their answers
// agree with each other.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/status/jsonz.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Unescapes a string body and checks the comparison agrees with the result.
void readString(const char* text) {
    size_t length = 0;
    const char* end = nullptr;
    const char* body = jsonz_getString(text, nullptr, &length, &end);
    if (!body) return;
    // The length counts the escaped body, without quotes: for "ab" in quotes it is 2, and the end
    // lies 3 past the body, just after the closing quote.
    check(end == body + length + 1);
    // Relies on unescaping never lengthening the text; the extra byte is for the NUL.
    std::vector<char> plain(length + 1);
    if (jsonz_unescapeString(body, length, plain.data()))
        check(jsonz_compareEscaped(plain.data(), body, length));
}

// Also runs on text that failed to parse as a whole, so the iteration may hand out only elements
// that parse on their own. An integer read from an element must end where the parser ended.
void walkArray(const char* text) {
    int count = 0;
    for (const char* element = jsonz_firstElement(text); element && count < 10000; ++count) {
        jsonz_ValueInfo info;
        const char* after = jsonz_parse(element, &info);
        check(after != nullptr);
        readString(element);
        const char* end = nullptr;
        jsonz_getInt(element, 0, &end);
        check(!end || end == after);
        element = jsonz_nextElement(after);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The readers take NUL-terminated text, so the input is copied and terminated. A zero byte
    // inside it ends the text early, which is why the bound below uses strlen and not size.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const char* json = text.data();

    jsonz_ValueInfo info;
    const char* end = jsonz_parse(json, &info);
    if (end) {
        check(end > json && end <= json + std::strlen(json));
        check(info.kind != jsonz_kindError);
    } else {
        check(info.kind == jsonz_kindError);
        const uint32_t error = static_cast<uint32_t>(info.lengthOrError);
        check(error >= jsonz_errorValueExpected && error <= jsonz_errorNestingTooDeep);
    }
    // For [1]x the parser ends at offset 3 and the container's closing bracket is at offset 2. If
    // parsing fails, no closing bracket may be reported either.
    if (*json == '{' || *json == '[')
        check(jsonz_endOfContainer(json) == (end ? end - 1 : nullptr));

    readString(json);
    const char* intEnd = nullptr;
    jsonz_getInt(json, -1, &intEnd);
    check(!intEnd || intEnd == end);
    walkArray(json);

    // The first member of an object is found by its unescaped name.
    const char* p = json;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == '{') {
        size_t length = 0;
        const char* body = jsonz_getString(p + 1, nullptr, &length, nullptr);
        if (body) {
            std::vector<char> name(length + 1);
            if (jsonz_unescapeString(body, length, name.data())) {
                const char* value = jsonz_findMember(json, name.data());
                // Only a fully parsed object guarantees the lookup; in a broken one the member may
                // be found or not.
                if (end) check(value != nullptr);
                if (value) walkArray(value);
            }
        }
    }
    // The answer is not checked; the call only exercises the lookup with a name unrelated to the
    // input.
    jsonz_findMember(json, "translator");
    return 0;
}
