// Case-insensitive ordering of UTF-8 texts by Unicode case folding, used to
// match keywords, channel names and model names regardless of case.
#pragma once

#include <cstdint>

// Compares the byte ranges [aBegin, aEnd) and [bBegin, bEnd) ignoring case and
// returns -1, 0 or 1. Ranges of equal length whose bytes agree up to the end or
// up to a common NUL are equal. Otherwise both are decoded and folded: a lead
// byte takes the low six bits of the bytes that follow it; a lead byte whose
// sequence would run past the end of its range, a stray continuation byte and
// the bytes 0xF8-0xFF each count as one code point with the byte's value.
int utf8_compareCaseInsensitive(const char* aBegin, const char* aEnd, const char* bBegin,
                                const char* bEnd) noexcept;

// Writes the case fold of codePoint into out and returns how many code points
// it has (1 to 3). Code points outside the folded ranges fold to themselves.
int utf8_caseFold(uint32_t codePoint, uint32_t out[3]) noexcept;
