// Encoding of one code point as UTF-8: one byte below 0x80, two below 0x800,
// three below 0x10000, else four; put(byte) receives each byte in order.
#pragma once

#include <cstdint>

template <typename Put>
void utf8_encodeCodePoint(uint32_t codePoint, Put&& put) {
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | ((codePoint >> 18) & 0x07));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}
