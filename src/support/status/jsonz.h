// In-place JSON editor over one flat character buffer: writers insert members
// at a cursor by moving the tail of the text, readers find members and values
// without building a tree. Nothing here allocates; growth goes through a
// caller-supplied grow handler.
//
// Buffer layout: text, its NUL, a run of NUL bytes, and the sentinel 'J' in the
// last byte. A buffer of N bytes holds at most N-2 characters of text.
#pragma once

#include <cstddef>
#include <cstdint>

// Enlarges the buffer that cursor points into and returns the same position
// relocated into the enlarged buffer, or null when it cannot grow.
using jsonz_GrowCallback = char* (*)(char* cursor, void* user);

struct jsonz_GrowHandler {
    jsonz_GrowCallback grow = nullptr;  // null: never grows
    void* user = nullptr;
};

enum jsonz_Kind : int32_t {
    jsonz_kindError = 0,
    jsonz_kindNull = 1,
    jsonz_kindBoolean = 2,
    jsonz_kindNumber = 3,
    jsonz_kindString = 4,
    jsonz_kindArray = 5,
    jsonz_kindObject = 6,
};

enum jsonz_Error : int32_t {
    jsonz_errorNone = 0,
    jsonz_errorValueExpected = 1,
    jsonz_errorDoubleQuoteExpected = 2,
    jsonz_errorCurlyBracketExpected = 3,
    jsonz_errorSquareBracketExpected = 4,
    jsonz_errorColonExpected = 5,
    jsonz_errorCommaExpected = 6,
    jsonz_errorInvalidStringSequence = 7,
    jsonz_errorTrailingComma = 8,
    // Input nested deeper than jsonz_maxDepth is refused rather than recursed into.
    jsonz_errorNestingTooDeep = 9,
};

// Deepest nesting of arrays and objects that the readers accept.
inline constexpr int jsonz_maxDepth = 256;

// Filled by the readers. For a string, position is the first character after
// the opening quote and length counts the raw (escaped) characters; for a
// number, position is its first character; for an error, where it was found.
struct jsonz_ValueInfo {
    int32_t kind = jsonz_kindError;
    const char* position = nullptr;
    uint64_t lengthOrError = 0;  // error code in the low 32 bits for kind 0
    bool isFloat = false;
};

// --- buffer set-up ---------------------------------------------------------
char* jsonz_initBuffer(char* buffer, size_t size, const char* text);

// --- in-buffer writers (null on lack of room, buffer unchanged) ------------
char* jsonz_putObject(char* cursor, const char* name);
char* jsonz_putArray(char* cursor, const char* name);
char* jsonz_putString(char* cursor, const char* name, const char* value);
char* jsonz_putRaw(char* cursor, const char* name, const char* text);
char* jsonz_putBool(char* cursor, const char* name, bool flag);
char* jsonz_putInt(char* cursor, const char* name, int32_t value);
char* jsonz_putUInt32(char* cursor, const char* name, uint32_t value);
char* jsonz_putUInt64(char* cursor, const char* name, uint64_t value);

// --- growing writers --------------------------------------------------------
// addObject/addArray return a cursor at the closer of the new container.
char* jsonz_addObject(char* cursor, const char* name, const jsonz_GrowHandler& grow);
char* jsonz_addArray(char* cursor, const char* name, const jsonz_GrowHandler& grow);
char* jsonz_addString(char* cursor, const char* name, const char* value,
                      const jsonz_GrowHandler& grow);
char* jsonz_addRaw(char* cursor, const char* name, const char* const* text,
                   const jsonz_GrowHandler& grow);
char* jsonz_addBool(char* cursor, const char* name, bool flag, const jsonz_GrowHandler& grow);
char* jsonz_addInt(char* cursor, const char* name, int32_t value, const jsonz_GrowHandler& grow);
char* jsonz_addUnsignedInt(char* cursor, const char* name, uint32_t value,
                           const jsonz_GrowHandler& grow);
char* jsonz_addUInt64(char* cursor, const char* name, uint64_t value,
                      const jsonz_GrowHandler& grow);
// Writes the number with "%.20g" and a '.' decimal point whatever the locale;
// NaN and infinities, which JSON cannot hold, are written as null.
char* jsonz_addDouble(char* cursor, const char* name, const jsonz_GrowHandler& grow, double value);

// Step past the closer of a container just written, back into the parent.
char* jsonz_closeObject(char* cursor);
char* jsonz_closeArray(char* cursor);

// --- readers (never modify the text) ---------------------------------------
const char* jsonz_parse(const char* text, jsonz_ValueInfo* info);
const char* jsonz_findMember(const char* text, const char* name);
char* jsonz_findMember(char* text, const char* name);
const char* jsonz_endOfContainer(const char* text);
char* jsonz_endOfContainer(char* text);
const char* jsonz_firstElement(const char* text);
const char* jsonz_nextElement(const char* position);
const char* jsonz_getString(const char* text, const char* defaultValue, size_t* outLength,
                            const char** outEnd);
int32_t jsonz_getInt(const char* text, int32_t defaultValue, const char** outEnd);
char* jsonz_unescapeString(const char* body, size_t length, char* destination);
bool jsonz_compareEscaped(const char* plain, const char* body, size_t length);
