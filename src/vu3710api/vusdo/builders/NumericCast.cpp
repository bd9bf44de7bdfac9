/*
 * Checks a value's range before casting it, because casting an out-of-range double to an integer
 * is undefined in C++.
 */
#include "vusdo/builders/NumericCast.h"

#include <boost/numeric/conversion/converter_policies.hpp>
#include <cmath>
#include <limits>

namespace vusdo {

namespace {

template <typename T>
T truncateToUnsigned(double value) {
    // This test comes first because a NaN makes both comparisons below false and would reach the
    // cast.
    if (std::isnan(value)) throw boost::numeric::bad_numeric_cast();
    // -0.5 passes and truncates to 0.
    if (value <= -1.0) throw boost::numeric::negative_overflow();
    // 2^digits is exactly representable and is the first value that does not fit.
    if (value >= std::ldexp(1.0, std::numeric_limits<T>::digits)) {
        throw boost::numeric::positive_overflow();
    }
    return static_cast<T>(value);
}

}  // namespace

uint32_t truncateToUInt32(double value) {
    return truncateToUnsigned<uint32_t>(value);
}

uint64_t truncateToUInt64(double value) {
    return truncateToUnsigned<uint64_t>(value);
}

uint64_t toUInt64(int64_t value) {
    if (value < 0) throw boost::numeric::negative_overflow();
    return static_cast<uint64_t>(value);
}

}  // namespace vusdo
