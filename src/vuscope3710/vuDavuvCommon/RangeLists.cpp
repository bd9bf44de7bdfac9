// The value lists behind the capability range tables.
#include "vuDavuvCommon/RangeLists.h"

namespace vuscopecommon {

// Each row's lower bound is the value before it, with 0 before the first, so the rows join without
// gaps: 1, 2, 5 give (0, 1, 1), (1, 2, 2), (2, 5, 5). The order is not checked here; callers must
// pass ascending values.
std::vector<RangeTriple> makeRoundUpRanges(const std::vector<double>& values) {
    std::vector<RangeTriple> triples;
    triples.reserve(values.size());
    double previous = 0.0;
    for (double value : values) {
        triples.push_back(RangeTriple{previous, value, value});
        previous = value;
    }
    return triples;
}

std::vector<RangeTriple> makeRoundUpRangesWithCeiling(const std::vector<double>& values) {
    std::vector<RangeTriple> triples = makeRoundUpRanges(values);
    // back() on an empty vector is undefined, so an empty list gets no ceiling row.
    if (!values.empty())
        triples.push_back(RangeTriple{values.back(), kRangeCeiling, values.back()});
    return triples;
}

std::vector<double> valuesUpTo(const std::vector<double>& values, double limit) {
    std::vector<double> leading;
    for (double value : values) {
        // Written as a negation so that a NaN on either side stops the loop too. It stops rather
        // than skips: 1, 5, 2 with limit 3 gives just 1.
        if (!(value <= limit)) break;
        leading.push_back(value);
    }
    return leading;
}

std::vector<double> makeDecimatedRates(double maxDivisor, double baseRate) {
    static constexpr double kDivisors[] = {50000, 20000, 10000, 5000, 2000, 1000, 500, 200,
                                           100,   50,    20,    10,   5,    2,    1};
    std::vector<double> rates;
    // The divisors fall, so the rates rise: maxDivisor 5 and baseRate 100 give 20, 50, 100. A
    // maxDivisor below 1 gives an empty list.
    for (double divisor : kDivisors)
        if (divisor <= maxDivisor) rates.push_back(baseRate / divisor);
    return rates;
}

std::vector<RangeTriple> repeatedTriples(std::size_t count, const RangeTriple& triple) {
    return std::vector<RangeTriple>(count, triple);
}

}  // namespace vuscopecommon
