// Format of a fixed-point word as register descriptions and value records
// store it: signedness, word length and position of the binary point.
#pragma once

#include <cstdint>

namespace FixedPoint {

struct Format {
    uint8_t isSigned = 0;           // 1 two's complement, 0 unsigned
    uint8_t wordLength = 1;         // 1 to 64 bits
    int16_t integerWordLength = 1;  // the least significant bit weighs 2^(iwl - wl)

    void set(bool isSignedWord, uint8_t bits, int16_t integerBits) noexcept {
        isSigned = isSignedWord ? 1 : 0;
        wordLength = bits;
        integerWordLength = integerBits;
    }
};
static_assert(sizeof(Format) == 4);

}  // namespace FixedPoint
