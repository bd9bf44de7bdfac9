// Whether a double is infinite or NaN, as the top bit of a word taken from
// its exponent bits: a test without a branch, which loops over a record OR
// together (testing the top bit once, after the loop) and still vectorise.
#pragma once

#include <bit>
#include <cstdint>

namespace measMath {

// A word whose top bit is set when v is infinite or NaN (its other bits
// carry nothing).
inline std::uint64_t nonFiniteMark(double v) noexcept {
    constexpr std::uint64_t kExponentBits = 0x7ff0000000000000u;
    constexpr std::uint64_t kExponentOne = std::uint64_t{1} << 52;
    // An exponent of all ones carries into the top bit.
    return (std::bit_cast<std::uint64_t>(v) & kExponentBits) + kExponentOne;
}

// Whether any of the values whose marks were OR-ed into marks is non-finite.
inline bool anyNonFinite(std::uint64_t marks) noexcept { return (marks >> 63) != 0; }

}  // namespace measMath
