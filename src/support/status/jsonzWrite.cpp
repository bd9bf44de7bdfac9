// jsonz writers: insert one member (or array element) at a cursor by measuring
// it exactly, moving the tail of the text once and filling the gap.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/status/jsonz.h"

namespace {

// Writers edit JSON text in place: they measure the new member exactly, shift the rest of the text
// right by that amount and fill the gap. The put functions make one attempt and return null when
// the free NUL bytes before this sentinel are too few. The add functions wrap them in a loop that
// enlarges the buffer and retries. jsonz_initBuffer must run first, because the sentinel is what
// ends the search for free space. Each returned cursor is where the next write goes.
constexpr char kSentinel = 'J';

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Two-character escape letter of c, or 0 when c has none.
char shortEscape(unsigned char c) {
    switch (c) {
        case '\b':
            return 'b';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\f':
            return 'f';
        case '\r':
            return 'r';
        case '"':
            return '"';
        case '\\':
            return '\\';
        default:
            return 0;
    }
}

bool needsUnicodeEscape(unsigned char c) {
    // Bytes of 0x80 and above are left alone, so UTF-8 text is copied through unescaped.
    return c < 0x20 || c == 0x7F;
}

// Must agree with writeEscaped byte for byte, because the gap is opened from this count. A letter,
// a newline and a 0x01 byte take 1 + 2 + 6 = 9.
size_t escapedLength(const char* text) {
    size_t length = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (shortEscape(*p))
            length += 2;
        else if (needsUnicodeEscape(*p))
            length += 6;
        else
            length += 1;
    }
    return length;
}

// Writes no NUL: the text that follows, with its terminator, has already been moved behind the
// gap.
char* writeEscaped(char* out, const char* text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (char letter = shortEscape(*p)) {
            *out++ = '\\';
            *out++ = letter;
        } else if (needsUnicodeEscape(*p)) {
            // Same text as "\\u%04x", without formatting through the C library.
            *out++ = '\\';
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = kHex[*p >> 4];
            *out++ = kHex[*p & 0xF];
        } else {
            *out++ = static_cast<char>(*p);
        }
    }
    return out;
}

size_t nameLength(const char* name) {
    // The 3 covers two quotes and the colon. A null name takes no space, which is how array
    // elements are written.
    return name ? escapedLength(name) + 3 : 0;
}

char* writeName(char* out, const char* name) {
    if (!name) return out;
    *out++ = '"';
    out = writeEscaped(out, name);
    *out++ = '"';
    *out++ = ':';
    return out;
}

// Whether a member inserted at cursor (already moved past an opener when
// inserting first) needs a separating comma.
bool needsComma(const char* cursor, bool first) {
    // At the end of the text there is nothing to separate from, so top-level text can be started
    // in an empty buffer.
    if (*cursor == '\0') return false;
    if (first) {
        const char* p = cursor;
        while (isWhitespace(*p)) ++p;
        return *p != '}' && *p != ']';
    }
    // Before a closer, the last non-blank character tells whether the container is empty. The
    // backward scan relies on an opener lying before the closer.
    if (*cursor == '}' || *cursor == ']') {
        const char* p = cursor - 1;
        while (isWhitespace(*p)) --p;
        return *p != '{' && *p != '[';
    }
    // Anywhere else the cursor follows a finished value, so the new member needs a comma in front.
    return true;
}

// Opens a gap of length bytes (plus a comma when needed) at cursor and returns
// where the member text goes, or null when the buffer lacks the room.
char* makeRoom(char* cursor, size_t length) {
    bool first = false;
    if (*cursor == '{' || *cursor == '[') {
        // Members go inside the container, so the insertion point moves past the opener and the
        // new member becomes the first.
        ++cursor;
        first = true;
    }
    const bool comma = needsComma(cursor, first);
    const size_t needed = length + (comma ? 1 : 0);

    char* nul = cursor + std::strlen(cursor);
    // Free space: NUL bytes strictly between the text's NUL and the sentinel.
    size_t free = 0;
    // Counting stops once there is enough, and the sentinel ends it otherwise. With 10 bytes
    // holding {}, the NUL is at index 2 and indices 3 to 8 are free, so 6 more characters fit.
    for (const char* p = nul + 1; *p == '\0' && free < needed; ++p) ++free;
    // Nothing has been written yet, so a refused insert leaves the text intact for a retry.
    if (free < needed) return nullptr;

    // The ranges overlap when the tail is longer than the gap, which needs memmove. The extra byte
    // carries the NUL along.
    std::memmove(cursor + needed, cursor, static_cast<size_t>(nul - cursor) + 1);
    if (!comma) return cursor;
    if (first) {
        // A new first member takes its comma behind it: putting "a":1 into {"b":2} opens 6 bytes
        // and puts the comma in the sixth.
        cursor[needed - 1] = ',';
        return cursor;
    }
    *cursor = ',';
    return cursor + 1;
}

// Writes name and a value text that needs no escaping (numbers, literals, raw JSON).
char* putVerbatim(char* cursor, const char* name, const char* value) {
    if (!cursor || !value) return nullptr;
    const size_t valueLength = std::strlen(value);
    // The gap equals name plus value, so the two writes below fill it exactly and no old bytes
    // remain.
    char* out = makeRoom(cursor, nameLength(name) + valueLength);
    if (!out) return nullptr;
    out = writeName(out, name);
    std::memcpy(out, value, valueLength);
    return out + valueLength;
}

template <typename Put>
char* growingWrite(char* cursor, const jsonz_GrowHandler& grow, Put put) {
    while (cursor) {
        // A failed put leaves the buffer unchanged, so the same write can be repeated after
        // growing.
        if (char* result = put(cursor)) return result;
        if (!grow.grow) return nullptr;
        // The buffer may have moved, so only the relocated cursor is used from here on. A null
        // from the handler ends the loop.
        cursor = grow.grow(cursor, grow.user);
    }
    return nullptr;
}

}  // namespace

char* jsonz_initBuffer(char* buffer, size_t size, const char* text) {
    if (!buffer || size < 2) return nullptr;
    // With a null text, the text already in the buffer is kept. If it has no NUL within size,
    // length equals size and the next test refuses it.
    const size_t length = text ? std::strlen(text) : strnlen(buffer, size);
    // Room is needed for the NUL and the sentinel: 10 bytes take 8 characters, not 9.
    if (length + 1 >= size) return nullptr;
    if (text) std::memmove(buffer, text, length + 1);
    // Clears from the text's NUL up to the sentinel, since leftover bytes there would be counted
    // as used space.
    std::memset(buffer + length, 0, size - length - 1);
    buffer[size - 1] = kSentinel;
    // The cursor is the last character, so for {} it is the closer and the next write lands inside
    // the object.
    return length ? buffer + length - 1 : buffer;
}

char* jsonz_putObject(char* cursor, const char* name) {
    return putVerbatim(cursor, name, "{}");
}

char* jsonz_putArray(char* cursor, const char* name) {
    return putVerbatim(cursor, name, "[]");
}

char* jsonz_putString(char* cursor, const char* name, const char* value) {
    if (!cursor || !value) return nullptr;
    // The 2 is for the quotes around the value.
    char* out = makeRoom(cursor, nameLength(name) + escapedLength(value) + 2);
    if (!out) return nullptr;
    out = writeName(out, name);
    *out++ = '"';
    out = writeEscaped(out, value);
    *out++ = '"';
    return out;
}

char* jsonz_putRaw(char* cursor, const char* name, const char* text) {
    return putVerbatim(cursor, name, text);
}

char* jsonz_putBool(char* cursor, const char* name, bool flag) {
    return putVerbatim(cursor, name, flag ? "true" : "false");
}

char* jsonz_putInt(char* cursor, const char* name, int32_t value) {
    char number[64];
    std::snprintf(number, sizeof number, "%i", value);
    return putVerbatim(cursor, name, number);
}

char* jsonz_putUInt32(char* cursor, const char* name, uint32_t value) {
    char number[64];
    std::snprintf(number, sizeof number, "%u", value);
    return putVerbatim(cursor, name, number);
}

char* jsonz_putUInt64(char* cursor, const char* name, uint64_t value) {
    char number[64];
    std::snprintf(number, sizeof number, "%" PRIu64, value);
    return putVerbatim(cursor, name, number);
}

char* jsonz_addObject(char* cursor, const char* name, const jsonz_GrowHandler& grow) {
    char* end = growingWrite(cursor, grow, [&](char* c) { return jsonz_putObject(c, name); });
    // The put ends just past the closer; one step back makes the next write land inside the new
    // container.
    return end ? end - 1 : nullptr;
}

char* jsonz_addArray(char* cursor, const char* name, const jsonz_GrowHandler& grow) {
    char* end = growingWrite(cursor, grow, [&](char* c) { return jsonz_putArray(c, name); });
    return end ? end - 1 : nullptr;
}

char* jsonz_addString(char* cursor, const char* name, const char* value,
                      const jsonz_GrowHandler& grow) {
    return growingWrite(cursor, grow, [&](char* c) { return jsonz_putString(c, name, value); });
}

char* jsonz_addRaw(char* cursor, const char* name, const char* const* text,
                   const jsonz_GrowHandler& grow) {
    if (!text) return nullptr;
    // *text is read again on each attempt, so if the grow handler changes that pointer, the retry
    // uses the new one.
    return growingWrite(cursor, grow, [&](char* c) { return jsonz_putRaw(c, name, *text); });
}

char* jsonz_addBool(char* cursor, const char* name, bool flag, const jsonz_GrowHandler& grow) {
    return growingWrite(cursor, grow, [&](char* c) { return jsonz_putBool(c, name, flag); });
}

char* jsonz_addInt(char* cursor, const char* name, int32_t value, const jsonz_GrowHandler& grow) {
    return growingWrite(cursor, grow, [&](char* c) { return jsonz_putInt(c, name, value); });
}

char* jsonz_addUnsignedInt(char* cursor, const char* name, uint32_t value,
                           const jsonz_GrowHandler& grow) {
    return growingWrite(cursor, grow, [&](char* c) { return jsonz_putUInt32(c, name, value); });
}

char* jsonz_addUInt64(char* cursor, const char* name, uint64_t value,
                      const jsonz_GrowHandler& grow) {
    return growingWrite(cursor, grow, [&](char* c) { return jsonz_putUInt64(c, name, value); });
}

char* jsonz_addDouble(char* cursor, const char* name, const jsonz_GrowHandler& grow, double value) {
    // Stays "null" when the value is not finite. The longest "%.20g" result is under 30
    // characters, so 64 bytes hold it.
    char number[64] = "null";
    // "nan" and "inf" are no JSON: they would make the whole text unreadable.
    if (std::isfinite(value)) std::snprintf(number, sizeof number, "%.20g", value);
    // Locales with a decimal comma print "1,5"; JSON needs "1.5".
    if (char* comma = std::strchr(number, ',')) *comma = '.';
    // The text is formatted once and reused by each retry.
    return growingWrite(cursor, grow, [&](char* c) { return putVerbatim(c, name, number); });
}

// cursor must be at the closer, as left by jsonz_addObject or by writes inside the object. The
// step is blind: the character is not checked.
char* jsonz_closeObject(char* cursor) {
    return cursor ? cursor + 1 : nullptr;
}

char* jsonz_closeArray(char* cursor) {
    return cursor ? cursor + 1 : nullptr;
}
