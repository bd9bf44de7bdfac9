// The one UTF-8 decoder of the support runtime (comparison and text
// conversion): lenient, and never reads past the end of its input.
#pragma once

#include <cstdint>

// Decodes the code point at next and advances next past it. A lead byte takes
// the low six bits of the bytes that follow it without checking that they are
// continuation bytes; a lead byte whose sequence would run past end, a stray
// continuation byte and the bytes 0xF8-0xFF each count as one code point with
// the byte's value. next must be before end.
inline uint32_t utf8_decode(const unsigned char*& next, const unsigned char* end) noexcept {
    const uint32_t lead = *next++;
    int following;
    uint32_t value;
    if ((lead & 0xE0) == 0xC0) {
        following = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        following = 3;
        value = lead & 0x07;
    } else {
        return lead;
    }
    if (end - next < following) return lead;
    for (int i = 0; i < following; ++i) value = (value << 6) | (*next++ & 0x3Fu);
    return value;
}
