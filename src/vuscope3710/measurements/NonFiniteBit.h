// Whether a double is infinite or NaN, as the integer 1 or 0 taken from its
// exponent bits: a test without a branch, which loops over a record OR
// together and still vectorise.
#pragma once

#include <bit>
#include <cstdint>

namespace measMath {

inline std::uint64_t nonFiniteBit(double v) noexcept {
    constexpr std::uint64_t kExponentBits = 0x7ff0000000000000u;
    constexpr std::uint64_t kExponentOne = std::uint64_t{1} << 52;
    // An exponent of all ones carries into the top bit.
    return ((std::bit_cast<std::uint64_t>(v) & kExponentBits) + kExponentOne) >> 63;
}

}  // namespace measMath
