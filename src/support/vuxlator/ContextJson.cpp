// Reading members of a status context text.
#include "support/vuxlator/ContextJson.h"

#include <memory>
#include <new>

#include "support/status/jsonz.h"

namespace vuxlator {

// end doubles as the success mark: it stays null when no string was read, and the result then
// keeps its default state.
RawString stringAt(const char* position) noexcept {
    RawString raw;
    if (position == nullptr) return raw;
    const char* end = nullptr;
    size_t length = 0;
    const char* body = jsonz_getString(position, nullptr, &length, &end);
    if (end != nullptr) {
        raw.body = body;
        raw.length = length;
    }
    return raw;
}

RawString findRootString(const char* json, const char* name) noexcept {
    if (json == nullptr) return {};
    // stringAt accepts a null position, so a member that is not found needs no test here.
    return stringAt(jsonz_findMember(json, name));
}

bool unescapeInto(const RawString& raw, vuhtl::String& out) noexcept {
    if (raw.body == nullptr) return false;
    // Unescaping never lengthens JSON text ("\n" shrinks from two characters to one byte), so the
    // raw length suffices, with one byte to spare for a NUL.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[raw.length + 1]);
    if (!buffer) return false;
    const char* end = jsonz_unescapeString(raw.body, raw.length, buffer.get());
    if (end == nullptr) return false;
    vuerr::Status status;
    // Built aside and swapped in only on success, so out is unchanged whenever false is returned.
    vuhtl::String text;
    text.assign(buffer.get(), static_cast<size_t>(end - buffer.get()), status);
    const bool ok = !status.isError();
    status.release();
    if (ok) out.swap(text);
    return ok;
}

const char* endOfValue(const char* position) noexcept {
    if (position == nullptr) return nullptr;
    jsonz_ValueInfo info;
    return jsonz_parse(position, &info);
}

}  // namespace vuxlator
