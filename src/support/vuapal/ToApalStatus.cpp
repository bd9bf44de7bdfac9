/*
 * Carries an error between the status record, whose context is JSON text, and the platform status
 * with its plain code, component, file and line fields. One direction looks the members up in the
 * JSON and unescapes them; the other writes them back as context. Code 0 carries nothing: it gives
 * a default platform status, or leaves the target record untouched.
 */
#include "support/vuapal/ToApalStatus.h"

#include <cstring>
#include <memory>
#include <new>

#include "support/status/jsonz.h"

namespace vuslid {

namespace {

constexpr size_t kFileTail = 100;

// The unescaped string value of a root member, or null (free with delete[]).
std::unique_ptr<char[]> stringMember(const char* json, const char* name) {
    const char* value = jsonz_findMember(json, name);
    if (value == nullptr) return nullptr;
    size_t length = 0;
    const char* body = jsonz_getString(value, nullptr, &length, nullptr);
    if (body == nullptr) return nullptr;
    // Unescaping never lengthens JSON text, so the escaped length plus a terminator is enough. A
    // failed allocation yields null, which the caller treats like a missing member.
    std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]);
    if (text && jsonz_unescapeString(body, length, text.get()) == nullptr) text.reset();
    return text;
}

}  // namespace

nVUAPALS100::tStatus toApalStatus(const vuerr::Status& status) noexcept {
    nVUAPALS100::tStatus result;
    if (status.code == 0) return result;
    const char* json = status.jsonText();
    if (json == nullptr) {
        result.setCode(status.code, "", "", 0);
        return result;
    }
    const auto component = stringMember(json, "component");
    const auto file = stringMember(json, "file");
    const char* fileText = file ? file.get() : "";
    const size_t fileLength = std::strlen(fileText);
    // A 130-character path is entered at offset 30; skipping leading backslashes can then leave
    // fewer than 100. The pointer stays inside file's buffer, which must outlive setCode.
    if (fileLength > kFileTail) {
        fileText += fileLength - kFileTail;
        while (*fileText == '\\') ++fileText;
    }
    const char* lineValue = jsonz_findMember(json, "line");
    const int32_t line = lineValue != nullptr ? jsonz_getInt(lineValue, 0, nullptr) : 0;
    // Going through uint32_t prevents sign extension: a line of -1 becomes 4294967295, not a full
    // 64-bit value.
    result.setCode(status.code, component ? component.get() : "", fileText,
                   static_cast<uint64_t>(static_cast<uint32_t>(line)));
    return result;
}

void fromApalStatus(const nVUAPALS100::tStatus& apal, vuerr::Status& status) noexcept {
    if (apal.code == 0) return;
    const auto code = static_cast<int32_t>(apal.code);
    const char* component = apal.component[0] != '\0' ? apal.component : nullptr;
    if (apal.file[0] != '\0') {
        status.setCodeWithLocation(
            code, vuerr::ErrorContext{apal.file, static_cast<uint32_t>(apal.line), component,
                                      nullptr});
        return;
    }
    // If the code was not taken, the context belongs to another error and must not receive this
    // component.
    if (!status.setCode(code) || component == nullptr) return;
    auto writer = vuerr::StatusContextWriter::openForStatus(status);
    writer.addStringMember("component", component);
}

}  // namespace vuslid
