#include "OutlyingSamples.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

namespace measMath {
namespace {

constexpr unsigned kNonFiniteField = 2047;
constexpr int kExponentBias = 1023;
// Kept samples within 2^kUnscaledRange of 1 either way go into the
// transforms as they are: a block's sums cannot leave the range of doubles.
constexpr int kUnscaledRange = 256;

unsigned exponentField(double v) {
    return static_cast<unsigned>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7FF);
}

}  // namespace

OutlyingSamples::OutlyingSamples(const double* x, long nx, long limit) noexcept {
    // Samples by exponent field: one pass, no sorting.
    long fields[kNonFiniteField + 1] = {};
    for (long i = 0; i < nx; ++i) ++fields[exponentField(x[i])];
    nonFinite_ = fields[kNonFiniteField];
    // The field of the (limit + 1)-th largest finite magnitude, else of the smallest.
    long level = -1;
    long above = 0;
    for (long f = kNonFiniteField - 1; f >= 0; --f) {
        if (fields[f] == 0) continue;
        level = f;
        above += fields[f];
        if (above > limit) break;
    }
    if (level >= 0)
        outlyingField_ =
            static_cast<unsigned>(std::min<long>(level + 1 + kRatioLog2, kNonFiniteField));
    long listed = 0;
    for (unsigned f = outlyingField_; f < kNonFiniteField; ++f) listed += fields[f];
    long kept = -1;
    for (long f = static_cast<long>(outlyingField_) - 1; f >= 0 && kept < 0; --f)
        if (fields[f] != 0) kept = f;
    if (kept > 0 &&
        (kept - kExponentBias > kUnscaledRange || kept - kExponentBias < -kUnscaledRange))
        keptExponent_ = static_cast<int>(kept) - kExponentBias;
    else if (kept == 0)
        keptExponent_ = 1 - kExponentBias;  // subnormal: their scale is that of the smallest normal
    nonFiniteListed_ = nonFinite_ <= limit;
    if (nonFiniteListed_) listed += nonFinite_;
    if (listed == 0) return;
    indices_.reset(new (std::nothrow) long[static_cast<std::size_t>(listed)]);
    if (!indices_) {
        ok_ = false;
        return;
    }
    for (long i = 0; i < nx && count_ < listed; ++i) {
        const unsigned f = exponentField(x[i]);
        if (f >= outlyingField_ && (f != kNonFiniteField || nonFiniteListed_))
            indices_[count_++] = i;
    }
}

}  // namespace measMath
