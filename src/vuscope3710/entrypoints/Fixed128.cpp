/*
 * Converts a double to signed 64.64 fixed point by integer work on its bits, without
 * floating-point arithmetic.
 */
#include "entrypoints/Fixed128.h"

#include <cstring>

namespace vuscopecommon {

void secondsToFixed128(double seconds, Fixed128& out) noexcept {
    uint64_t b = 0;
    std::memcpy(&b, &seconds, sizeof b);
    const bool negative = (b >> 63) != 0;
    const auto exponent = static_cast<int>((b >> 52) & 0x7FF);
    if (exponent == 0x7FF) {
        out = negative ? Fixed128{0, INT64_MIN} : Fixed128{UINT64_MAX, INT64_MAX};
        return;
    }
    const unsigned __int128 mantissa = (b & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // 1.0 has exponent 1023, so shift is -12 and 2^52 << 12 gives 2^64, one whole second; zero and
    // subnormals shift by 1011 and become 0.
    const int shift = 1011 - exponent;
    unsigned __int128 value = 0;
    if (shift >= 0) {
        value = shift >= 128 ? 0 : mantissa >> shift;
    } else {
        value = -shift >= 128 ? 0 : mantissa << -shift;
    }
    out = Fixed128::fromBits(negative ? -value : value);
}

}  // namespace vuscopecommon
