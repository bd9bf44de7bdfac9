// Exact scaling of doubles by powers of two, and the binary exponent of a
// sample: what the long filters' transforms use to keep their sums within
// the range of doubles.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace measMath {

// v * 2^e, rounded once (exact unless the result leaves the normal range).
inline double scaleByPowerOfTwo(double v, int e) {
    if (e >= -1022 && e <= 1023)
        return v * std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
    if (e >= -1074 && e < -1022)  // a subnormal factor: the product is still rounded once
        return v * std::bit_cast<double>(std::uint64_t{1} << (e + 1074));
    return std::ldexp(v, e);
}

// floor(log2 |v|) of a finite v that is not 0 (-1074 to 1023).
inline int binaryExponent(double v) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    if (field != 0) return field - 1023;
    return -1075 + std::bit_width(bits & ((std::uint64_t{1} << 52) - 1));
}

// The power of two by which values whose largest has binary exponent e are
// divided before a transform: none when e lies within 2^256 of 1 either
// way (no sum of such values and taps leaves the range of doubles), else e.
inline int transformExponent(int e) {
    constexpr int kUnscaledRange = 256;
    return e > kUnscaledRange || e < -kUnscaledRange ? e : 0;
}

}  // namespace measMath
