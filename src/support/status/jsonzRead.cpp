// jsonz readers: a recursive-descent parser over raw text that reports
// positions instead of building a tree, bounded in nesting depth, plus the
// string unescaping and number conversion built on it.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "support/status/jsonz.h"
#include "support/vuapal/Utf8Encode.h"

namespace {

// Recursive-descent readers walk raw JSON text and hand back pointers into it, so results live
// only as long as the text does. Every parser returns the position just past what it read, or
// null, and describes the outcome in a jsonz_ValueInfo. Member and element lookups reuse the same
// parsers to step over values they don't need. Strings are reported still escaped; a separate pull
// decoder turns them into UTF-8 for copying or comparing. Text must end in a NUL, since that is
// what stops the scans.
bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Stops at the NUL as well, because NUL is not whitespace, so callers may skip without a bounds
// check.
const char* skipWhitespace(const char* p) {
    while (isWhitespace(*p)) ++p;
    return p;
}

// Returns -1 for any other character, including NUL, which lets digit loops stop at the end of the
// text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The null result lets a parser record the error and leave in one statement.
const char* fail(jsonz_ValueInfo& info, const char* position, jsonz_Error error) {
    info.kind = jsonz_kindError;
    info.position = position;
    info.lengthOrError = static_cast<uint32_t>(error);
    info.isFloat = false;
    return nullptr;
}

// Returns end unchanged, so a parser can fill info and hand its caller the place to continue in
// one statement.
const char* succeed(jsonz_ValueInfo& info, jsonz_Kind kind, const char* position, uint64_t length,
                    const char* end, bool isFloat = false) {
    info.kind = kind;
    info.position = position;
    info.lengthOrError = length;
    info.isFloat = isFloat;
    return end;
}

// Declared ahead because objects and arrays contain values and values may be objects or arrays.
const char* parseValue(const char* text, jsonz_ValueInfo& info, int depth);

// Finds the closing quote and checks escapes without decoding them. For "a\n" written with a
// backslash, the reported length is 3: the letter, the backslash and the n.
const char* parseString(const char* text, jsonz_ValueInfo& info) {
    if (*text != '"') return fail(info, text, jsonz_errorDoubleQuoteExpected);
    const char* p = text + 1;
    while (*p != '"') {
        const unsigned char c = static_cast<unsigned char>(*p);
        // This test also catches the NUL, so an unterminated string fails here instead of running
        // past the text. The unsigned type keeps UTF-8 bytes of 0x80 and above from looking like
        // control characters.
        if (c < 0x20) return fail(info, p, jsonz_errorInvalidStringSequence);
        if (c == '\\') {
            const char e = p[1];
            if (e == 'u') {
                // Each digit is tested before the next is read, so a NUL stops the scan.
                for (int i = 2; i < 6; ++i)
                    if (hexValue(p[i]) < 0) return fail(info, p, jsonz_errorInvalidStringSequence);
                p += 6;
                continue;
            }
            // strchr also matches the terminator of its own set, so a NUL after the backslash
            // needs its own test; otherwise the step of two would jump over the end of the text.
            if (!std::strchr("\"/\\bfnrt", e) || e == '\0')
                return fail(info, p, jsonz_errorInvalidStringSequence);
            p += 2;
            continue;
        }
        ++p;
    }
    return succeed(info, jsonz_kindString, text + 1, static_cast<uint64_t>(p - text - 1), p + 1);
}

// A number fails without an error code; the value parser then reports the
// furthest error of the others.
const char* parseNumber(const char* text, jsonz_ValueInfo& info) {
    const char* p = text;
    // Null without calling fail leaves info.position null, which parseValue takes as "no error to
    // report".
    if (!isDigit(*p) && *p != '-') return nullptr;
    ++p;
    while (isDigit(*p)) ++p;
    bool isFloat = false;
    if (*p == '.') {
        isFloat = true;
        ++p;
        while (isDigit(*p)) ++p;
    }
    if (*p == 'e' || *p == 'E') {
        isFloat = true;
        ++p;
        // An 'e' with neither sign nor digit after it rejects the whole token, not just the
        // exponent.
        if (*p != '+' && *p != '-' && !isDigit(*p)) return nullptr;
        ++p;
        while (isDigit(*p)) ++p;
    }
    // isFloat follows the spelling, not the value: 1e3 and 5.0 are floats, 1000 is not.
    // jsonz_getInt picks its conversion by this flag.
    return succeed(info, jsonz_kindNumber, text, static_cast<uint64_t>(p - text), p, isFloat);
}

const char* parseLiteral(const char* text, jsonz_ValueInfo& info, const char* word,
                         jsonz_Kind kind) {
    // This is a prefix match, so what follows the word is left for the caller to judge: inside an
    // array, "truex" fails at the x with a missing comma.
    const size_t length = std::strlen(word);
    if (std::strncmp(text, word, length) != 0) return nullptr;
    return succeed(info, kind, text, length, text + length);
}

// depth already counts this object, so it is passed on to member values unchanged. info serves as
// scratch space for names and values until the final succeed overwrites it.
const char* parseObject(const char* text, jsonz_ValueInfo& info, int depth) {
    if (*text != '{') return fail(info, text, jsonz_errorCurlyBracketExpected);
    const char* p = skipWhitespace(text + 1);
    if (*p != '}') {
        for (;;) {
            p = parseString(p, info);
            // The failing parser has already stored its error in info, so nothing is added here.
            if (!p) return nullptr;
            p = skipWhitespace(p);
            if (*p != ':') return fail(info, p, jsonz_errorColonExpected);
            p = parseValue(skipWhitespace(p + 1), info, depth);
            if (!p) return nullptr;
            p = skipWhitespace(p);
            if (*p == ',') {
                p = skipWhitespace(p + 1);
                // Checked before looping, so {"a":1,} is reported as a trailing comma rather than
                // as a missing quote.
                if (*p == '}') return fail(info, p, jsonz_errorTrailingComma);
                continue;
            }
            if (*p == '}') break;
            // At the end of the text the closer is what is missing; before any other character it
            // is the comma.
            return fail(info, p,
                        *p == '\0' ? jsonz_errorCurlyBracketExpected : jsonz_errorCommaExpected);
        }
    }
    return succeed(info, jsonz_kindObject, text, static_cast<uint64_t>(p + 1 - text), p + 1);
}

// Same loop as parseObject without names. An empty array is accepted up front because parseValue
// would fail on its ']'.
const char* parseArray(const char* text, jsonz_ValueInfo& info, int depth) {
    if (*text != '[') return fail(info, text, jsonz_errorSquareBracketExpected);
    const char* p = skipWhitespace(text + 1);
    if (*p != ']') {
        for (;;) {
            p = parseValue(p, info, depth);
            if (!p) return nullptr;
            p = skipWhitespace(p);
            if (*p == ',') {
                p = skipWhitespace(p + 1);
                if (*p == ']') return fail(info, p, jsonz_errorTrailingComma);
                continue;
            }
            if (*p == ']') break;
            return fail(info, p,
                        *p == '\0' ? jsonz_errorSquareBracketExpected : jsonz_errorCommaExpected);
        }
    }
    return succeed(info, jsonz_kindArray, text, static_cast<uint64_t>(p + 1 - text), p + 1);
}

// depth counts the containers around text. The parsers are tried in a fixed
// order; when all fail, the error found furthest into the text is reported.
const char* parseValue(const char* text, jsonz_ValueInfo& info, int depth) {
    // Only openers are refused, so a number or string inside the 256th container is still read. A
    // container at depth 255 is that 256th one.
    if ((*text == '{' || *text == '[') && depth >= jsonz_maxDepth)
        return fail(info, text, jsonz_errorNestingTooDeep);

    jsonz_ValueInfo best;
    bool haveError = false;
    auto consider = [&](const char* end, const jsonz_ValueInfo& attempt) -> bool {
        if (end) return true;
        // The comparison is strict, so on a tie the earlier parser's error stays. A stray x fails
        // as string, object and array at the same place and is reported as
        // jsonz_errorDoubleQuoteExpected, while {"a" 1} gets further as an object and is reported
        // as a missing colon.
        if (attempt.kind == jsonz_kindError && attempt.position &&
            (!haveError || attempt.position > best.position)) {
            best = attempt;
            haveError = true;
        }
        return false;
    };

    jsonz_ValueInfo attempt;
    const char* end = parseString(text, attempt);
    if (!consider(end, attempt)) {
        attempt = {};
        end = parseNumber(text, attempt);
        if (!consider(end, attempt)) {
            attempt = {};
            end = parseObject(text, attempt, depth + 1);
            if (!consider(end, attempt)) {
                attempt = {};
                end = parseArray(text, attempt, depth + 1);
                if (!consider(end, attempt)) {
                    attempt = {};
                    // Literals record no error, so their failure needs no call to consider.
                    end = parseLiteral(text, attempt, "true", jsonz_kindBoolean);
                    if (!end) end = parseLiteral(text, attempt, "false", jsonz_kindBoolean);
                    if (!end) end = parseLiteral(text, attempt, "null", jsonz_kindNull);
                }
            }
        }
    }
    if (end) {
        // info is written only once the outcome is settled, so errors from the failed attempts
        // never reach a caller that got a value.
        info = attempt;
        return end;
    }
    // best is filled by now, since the failed string attempt recorded a position.
    info = best;
    return nullptr;
}

// Yields the bytes of a raw string body one at a time, decoding escapes into UTF-8.
class Unescaper {
  public:
    Unescaper(const char* body, size_t length) : p_(body), end_(body + length) {}

    // 1: byte stored; 0: end of body; -1: invalid text.
    int next(char& out) {
        if (pendingCount_ > 0) {
            out = pending_[pendingIndex_++];
            --pendingCount_;
            return 1;
        }
        if (p_ >= end_) return 0;
        // A NUL inside the given length means the body is shorter than claimed, so reading stops
        // as invalid.
        if (*p_ == '\0') return -1;
        if (*p_ != '\\') {
            out = *p_++;
            return 1;
        }
        // A lone backslash at the end of the body has no escape letter to read.
        if (end_ - p_ < 2) return -1;
        const char e = p_[1];
        p_ += 2;
        switch (e) {
            case '"':
                out = '"';
                return 1;
            case '\\':
                out = '\\';
                return 1;
            case '/':
                out = '/';
                return 1;
            case 'b':
                out = '\b';
                return 1;
            case 'f':
                out = '\f';
                return 1;
            case 'n':
                out = '\n';
                return 1;
            case 'r':
                out = '\r';
                return 1;
            case 't':
                out = '\t';
                return 1;
            case 'u':
                break;
            default:
                return -1;
        }
        long unit = readUnit();
        if (unit < 0) return -1;
        uint32_t codePoint = static_cast<uint32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only a high surrogate followed by a low one forms a character.
            if (unit > 0xDBFF || end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return -1;
            p_ += 2;
            const long low = readUnit();
            if (low < 0xDC00 || low > 0xDFFF) return -1;
            codePoint = 0x10000 + (static_cast<uint32_t>(unit) - 0xD800) * 0x400 +
                        (static_cast<uint32_t>(low) - 0xDC00);
        }
        // A decoded NUL would cut the C strings that the callers write and compare against.
        if (codePoint == 0) return -1;
        encode(codePoint);
        out = pending_[pendingIndex_++];
        --pendingCount_;
        return 1;
    }

  private:
    // Reads four hex digits, so "00e9" gives 233. The position advances only on success, and -1
    // cannot be mistaken for a unit because units run from 0 to 0xFFFF.
    long readUnit() {
        if (end_ - p_ < 4) return -1;
        long unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(p_[i]);
            if (digit < 0) return -1;
            unit = unit * 16 + digit;
        }
        p_ += 4;
        return unit;
    }

    void encode(uint32_t c) {
        pendingIndex_ = 0;
        pendingCount_ = 0;
        utf8_encodeCodePoint(c, [this](uint32_t byte) {
            pending_[pendingCount_++] = static_cast<char>(byte);
        });
    }

    const char* p_;
    const char* end_;
    // Four bytes suffice because the largest code point a surrogate pair can form is 0x10FFFF.
    char pending_[4] = {};
    int pendingIndex_ = 0;
    // Bytes still to be handed out, not the total: encode counts it up and next counts it down.
    int pendingCount_ = 0;
};

// Base-10 value of an integer token ("-"? digits), or false outside int32.
bool integerTokenValue(const char* token, size_t length, int32_t& value) {
    size_t i = 0;
    const bool negative = length > 0 && token[0] == '-';
    if (negative) ++i;
    // Rejects an empty token and a lone '-', which parseNumber lets through as a number.
    if (i == length) return false;
    // The negative side reaches one further, so -2147483648 converts while 2147483648 does not.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (; i < length; ++i) {
        magnitude = magnitude * 10 + (token[i] - '0');
        // Testing after each digit keeps magnitude near 21 billion at most, so a token of any
        // length cannot overflow the 64-bit value.
        if (magnitude > limit) return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// Value of a float token truncated toward zero, or false outside int32 (or
// for a token too long to copy).
bool floatTokenValue(const char* token, size_t length, int32_t& value) {
    // A token of any length is read: short ones on the stack, long ones (such
    // as a number written with hundreds of digits) in a heap copy.
    char small[256];
    std::unique_ptr<char[]> large;
    char* copy = small;
    // A token of 256 characters would leave no room for the NUL in the stack buffer.
    if (length >= sizeof small) {
        large.reset(new (std::nothrow) char[length + 1]);
        if (!large) return false;
        copy = large.get();
    }
    // The token sits inside larger text with no NUL of its own, so sscanf needs a terminated copy.
    std::memcpy(copy, token, length);
    copy[length] = '\0';
    // Conversion follows the process locale; give it its own decimal separator.
    char probe[8];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (probe[1] == ',')
        if (char* point = std::strchr(copy, '.')) *point = ',';
    double number = 0;
    if (std::sscanf(copy, "%lg", &number) != 1) return false;
    // The bounds are one beyond int32 and exclusive because the cast truncates: 2147483647.9 still
    // gives 2147483647. The negated form also rejects NaN.
    if (!(number > -2147483649.0 && number < 2147483648.0)) return false;
    value = static_cast<int32_t>(number);
    return true;
}

}  // namespace

// Reads one value and returns the position after it; whatever follows is not examined. info may be
// null when only the end matters.
const char* jsonz_parse(const char* text, jsonz_ValueInfo* info) {
    jsonz_ValueInfo local;
    jsonz_ValueInfo& out = info ? *info : local;
    if (!text) return fail(out, nullptr, jsonz_errorValueExpected);
    return parseValue(skipWhitespace(text), out, 0);
}

// Returns the start of the member's value. With duplicate names the first one wins, and text after
// the match is not checked.
const char* jsonz_findMember(const char* text, const char* name) {
    if (!text || !name) return nullptr;
    const char* p = skipWhitespace(text);
    if (*p != '{') return nullptr;
    p = skipWhitespace(p + 1);
    if (*p == '}') return nullptr;
    jsonz_ValueInfo info;
    for (;;) {
        const char* afterName = parseString(p, info);
        if (!afterName) return nullptr;
        // Compared before the value is parsed, because info is reused for the value below.
        const bool match = jsonz_compareEscaped(name, info.position, info.lengthOrError);
        p = skipWhitespace(afterName);
        if (*p != ':') return nullptr;
        p = skipWhitespace(p + 1);
        if (match) return p;
        // Depth starts at 1 because the value already lies inside this object.
        p = parseValue(p, info, 1);
        if (!p) return nullptr;
        p = skipWhitespace(p);
        if (*p != ',') return nullptr;
        p = skipWhitespace(p + 1);
    }
}

char* jsonz_findMember(char* text, const char* name) {
    return const_cast<char*>(jsonz_findMember(static_cast<const char*>(text), name));
}

// Leading whitespace is not skipped: text must point at the opener itself. The result is the
// closer, which the writers accept as a cursor for appending.
const char* jsonz_endOfContainer(const char* text) {
    if (!text || (*text != '{' && *text != '[')) return nullptr;
    jsonz_ValueInfo info;
    const char* end = parseValue(text, info, 0);
    return end ? end - 1 : nullptr;
}

char* jsonz_endOfContainer(char* text) {
    return const_cast<char*>(jsonz_endOfContainer(static_cast<const char*>(text)));
}

// Returns null for an empty array too, since no value can be parsed at its ']'. Later elements are
// not checked.
const char* jsonz_firstElement(const char* text) {
    if (!text) return nullptr;
    const char* p = skipWhitespace(text);
    if (*p != '[') return nullptr;
    p = skipWhitespace(p + 1);
    jsonz_ValueInfo info;
    return parseValue(p, info, 1) ? p : nullptr;
}

// position must be the end of the previous element, not its start. In [1, 2] the caller parses the
// 1, passes the returned position at the comma, and gets the 2.
const char* jsonz_nextElement(const char* position) {
    if (!position) return nullptr;
    const char* p = skipWhitespace(position);
    if (*p != ',') return nullptr;
    p = skipWhitespace(p + 1);
    jsonz_ValueInfo info;
    return parseValue(p, info, 1) ? p : nullptr;
}

// The result is a raw body without a NUL of its own, so it must be used with outLength, and
// unescaped if plain text is needed. A null outEnd tells the caller that the default was returned.
const char* jsonz_getString(const char* text, const char* defaultValue, size_t* outLength,
                            const char** outEnd) {
    jsonz_ValueInfo info;
    const char* end = text ? jsonz_parse(text, &info) : nullptr;
    if (end && info.kind == jsonz_kindString) {
        if (outLength) *outLength = info.lengthOrError;
        if (outEnd) *outEnd = end;
        return info.position;
    }
    if (outLength) *outLength = defaultValue ? std::strlen(defaultValue) : 0;
    if (outEnd) *outEnd = nullptr;
    return defaultValue;
}

// Floats are truncated, so 2.9 gives 2, while 3000000000 does not fit and gives the default.
// outEnd is non-null only after a conversion, which separates a stored value from an equal
// default.
int32_t jsonz_getInt(const char* text, int32_t defaultValue, const char** outEnd) {
    jsonz_ValueInfo info;
    const char* end = text ? jsonz_parse(text, &info) : nullptr;
    int32_t value = 0;
    const bool converted =
        end && info.kind == jsonz_kindNumber &&
        (info.isFloat ? floatTokenValue(info.position, info.lengthOrError, value)
                      : integerTokenValue(info.position, info.lengthOrError, value));
    if (outEnd) *outEnd = converted ? end : nullptr;
    return converted ? value : defaultValue;
}

// length + 1 bytes at destination are enough, because no escape decodes to more bytes than it
// occupies. Returns the position of the written NUL; on invalid text it returns null and
// destination holds the part decoded so far.
char* jsonz_unescapeString(const char* body, size_t length, char* destination) {
    if (!destination || (!body && length)) return nullptr;
    Unescaper reader(body, length);
    char* out = destination;
    char c;
    int state;
    while ((state = reader.next(c)) == 1) *out++ = c;
    *out = '\0';
    return state == 0 ? out : nullptr;
}

bool jsonz_compareEscaped(const char* plain, const char* body, size_t length) {
    if (!plain || (!body && length)) return false;
    Unescaper reader(body, length);
    char c;
    int state;
    while ((state = reader.next(c)) == 1)
        if (*plain++ != c) return false;
    return state == 0 && *plain == '\0';
}
