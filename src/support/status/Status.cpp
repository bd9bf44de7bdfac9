// Status record: code rules (first error wins), storage of the context text
// through the record's allocator, and merging between records.
#include "support/status/Status.h"

#include <cstdlib>
#include <cstring>

namespace vuerr {

namespace {

// With the 2 bytes added for the terminator and slack this is 0x7FFFFFFF, so a size that passes
// reserve() fits the allocator's int32_t.
constexpr int64_t kMaxTextLength = 0x7FFFFFFD;
constexpr uint32_t kMinimumCapacity = 512;

// Doubles from 512 until size fits: 512 stays 512, 513 gives 1024. A negative size must be
// rejected beforehand, since the cast would turn it into a huge one.
uint64_t capacityFor(int32_t size) {
    uint64_t capacity = kMinimumCapacity;
    while (capacity < static_cast<uint64_t>(size)) capacity *= 2;
    return capacity;
}

}  // namespace

// When growing fails, the record keeps its old text and capacity.
bool defaultStatusAllocator(vuStatus* status, int32_t size) {
    if (!status) return false;
    if (size == 0) {
        std::free(status->json);
        status->json = nullptr;
        status->capacity = 0;
        return true;
    }
    if (size < 0) return false;
    // A size within the present capacity leaves the buffer in place, so cursors into it stay
    // valid.
    if (status->json && static_cast<uint32_t>(size) <= status->capacity) return true;

    const uint64_t capacity = capacityFor(size);
    char* buffer = static_cast<char*>(std::malloc(capacity));
    if (!buffer) return false;
    if (!jsonz_initBuffer(buffer, capacity, status->json ? status->json : "{}")) {
        std::free(buffer);
        return false;
    }
    // The old buffer is the source of the copy above, so it is freed only now.
    std::free(status->json);
    status->json = buffer;
    status->capacity = static_cast<uint32_t>(capacity);
    return true;
}

Status::Status() noexcept : vuStatus{0, 0, &defaultStatusAllocator, nullptr} {}

// A warning (5) gives way to an error (-52000), but a later -52005 or a second warning is refused.
// Callers touch the context only on true, which protects the first error's text.
bool Status::setCode(int32_t newCode) noexcept {
    if (newCode == 0) return false;
    if (code != 0 && !(code > 0 && newCode < 0)) return false;
    code = newCode;
    if (json) jsonz_initBuffer(json, capacity, "{}");
    return true;
}

bool Status::reserve(int64_t size) noexcept {
    if (size < 2 || size > kMaxTextLength + 2 || !allocator) return false;
    return allocator(this, static_cast<int32_t>(size)) && json;
}

// Null counts as an empty object. The result is a cursor for further writes, or null on failure.
char* Status::resetJson(const char* text) noexcept {
    if (!text) text = "{}";
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kMaxTextLength)) return nullptr;
    if (json && text >= json && text < json + capacity) {
        // Text from our own buffer: it may move while the buffer grows.
        const size_t offset = static_cast<size_t>(text - json);
        if (!reserve(static_cast<int64_t>(length) + 2)) return nullptr;
        text = json + offset;
    } else if (!reserve(static_cast<int64_t>(length) + 2)) {
        return nullptr;
    }
    return jsonz_initBuffer(json, capacity, text);
}

// The n + 2 bytes are the total asked for, not an addition to the present text. With the default
// allocator an empty record gets a "{}" buffer here.
char* Status::appendCursor(int64_t n) noexcept {
    if (n < 0 || n > kMaxTextLength) return nullptr;
    if (!reserve(n + 2)) return nullptr;
    return jsonz_endOfContainer(json);
}

// Returns the same position in the enlarged buffer, or null. A capacity of 512 gives n = 1020 and
// a request for 1022 bytes, which the default allocator rounds up to 1024.
char* Status::growJson(char* cursor) noexcept {
    if (!cursor || !json || cursor < json || cursor >= json + capacity) return nullptr;
    const ptrdiff_t offset = cursor - json;
    // Asking for 2 x capacity - 2 bytes doubles a default buffer. The cursor may
    // sit inside a container that is not closed yet, so no parse here.
    const int64_t n = 2 * static_cast<int64_t>(capacity) - 4;
    if (n < 0 || n > kMaxTextLength || !reserve(n + 2)) return nullptr;
    return json + offset;
}

// The handler keeps a pointer to this record, so the record must outlive its writers and stay at
// its address.
jsonz_GrowHandler Status::growHandler() noexcept {
    return {[](char* cursor, void* user) { return static_cast<Status*>(user)->growJson(cursor); },
            this};
}

// Each write continues from the cursor the previous one returned, because growing may have moved
// the buffer.
bool Status::writeContext(const ErrorContext& context, bool withConstant) noexcept {
    const jsonz_GrowHandler grow = growHandler();
    char* cursor = resetJson("{}");
    if (withConstant && context.errorConstant)
        cursor = jsonz_addString(cursor, "error_constant", context.errorConstant, grow);
    if (context.file) cursor = jsonz_addString(cursor, "file", context.file, grow);
    cursor = jsonz_addUnsignedInt(cursor, "line", context.line, grow);
    if (context.component) cursor = jsonz_addString(cursor, "component", context.component, grow);
    return cursor != nullptr;
}

// The result tells whether the code was taken, ok whether its context could be written. The code
// stays set even when the context fails.
bool Status::setCodeWithContext(int32_t newCode, const ErrorContext& context, bool* ok) noexcept {
    if (ok) *ok = true;
    if (!setCode(newCode)) return false;
    if (!writeContext(context, true) && ok) *ok = false;
    return true;
}

bool Status::setCodeWithLocation(int32_t newCode, const ErrorContext& context, bool* ok) noexcept {
    if (ok) *ok = true;
    if (!setCode(newCode)) return false;
    if (!writeContext(context, false) && ok) *ok = false;
    return true;
}

// With equal allocators the buffer changes owner and other keeps only its code; otherwise the text
// is copied and other must still be released. A refused code leaves both records untouched.
bool Status::mergeFrom(vuStatus& other, bool* ok) noexcept {
    if (ok) *ok = true;
    if (&other == this || !setCode(other.code)) return false;
    if (allocator == other.allocator) {
        // Our own buffer must go first, or the pointer to it would be lost.
        release();
        json = other.json;
        capacity = other.capacity;
        other.json = nullptr;
        other.capacity = 0;
    } else if (!resetJson(other.json) && ok) {
        *ok = false;
    }
    return true;
}

bool Status::mergeCopy(const vuStatus& other, bool* ok) noexcept {
    if (ok) *ok = true;
    if (&other == this || !setCode(other.code)) return false;
    if (other.json && !resetJson(other.json) && ok) *ok = false;
    return true;
}

// Bypasses the first-error rule, so even a success replaces an error. The code is set last and
// stays unchanged if copying the text fails.
bool Status::assign(const vuStatus& other) noexcept {
    if (&other == this) return true;
    if (other.capacity == 0 || !other.json)
        release();
    else if (!resetJson(other.json))
        return false;
    code = other.code;
    return true;
}

// Keeps the code. The default allocator clears json, so a second call does nothing.
void Status::release() noexcept {
    if (json && allocator) allocator(this, 0);
}

}  // namespace vuerr
