// The graphical environment's 128-bit absolute time: signed whole seconds and
// an unsigned fraction in units of 2^-64, and the conversion from seconds.
#pragma once

#include <cstdint>

namespace vuscopecommon {

struct Fixed128 {
    uint64_t fraction;
    int64_t seconds;

    unsigned __int128 bits() const noexcept {
        return static_cast<unsigned __int128>(static_cast<uint64_t>(seconds)) << 64 | fraction;
    }
    static Fixed128 fromBits(unsigned __int128 bits) noexcept {
        return {static_cast<uint64_t>(bits),
                static_cast<int64_t>(static_cast<uint64_t>(bits >> 64))};
    }
};

// seconds * 2^64 truncated toward zero, from the bits of the double: the
// mantissa with its hidden bit shifted by the exponent (bits shifted out are
// lost, also the high ones of huge values); infinity and NaN give the largest
// or smallest value by their sign.
void secondsToFixed128(double seconds, Fixed128& out) noexcept;

}  // namespace vuscopecommon
