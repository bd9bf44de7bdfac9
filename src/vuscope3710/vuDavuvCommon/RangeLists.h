// The value lists behind the capability range tables: round-up coercion
// triples over ascending values, the leading values up to a limit, and the
// decimated sample rates of a base rate.
#pragma once

#include <cstddef>
#include <vector>

#include "vuDavuvCommon/CoercedRangeTable.h"

namespace vuscopecommon {

// The largest value a table with a ceiling row coerces down to its last value.
inline constexpr double kRangeCeiling = 1e8;

// For ascending x1 < ... < xk: (0, x1, x1), (x1, x2, x2), ..., (x(k-1), xk, xk).
std::vector<RangeTriple> makeRoundUpRanges(const std::vector<double>& values);
// makeRoundUpRanges followed by (xk, 1e8, xk); empty for an empty list.
std::vector<RangeTriple> makeRoundUpRangesWithCeiling(const std::vector<double>& values);
// The leading values while value <= limit (a NaN limit gives none).
std::vector<double> valuesUpTo(const std::vector<double>& values, double limit);
// baseRate / d for d = 50000, 20000, 10000, ..., 2, 1, skipping d > maxDivisor:
// ascending rates ending with baseRate.
std::vector<double> makeDecimatedRates(double maxDivisor, double baseRate);
// count copies of triple.
std::vector<RangeTriple> repeatedTriples(std::size_t count, const RangeTriple& triple);

}  // namespace vuscopecommon
