/*
 * Turns the rate lists and the divisor limit into plain rows and hands each set to a table
 * attribute, which registers itself as it is built. The row builders are static and run inside the
 * constructor's initialiser list, so they depend on their arguments and the constants alone.
 */
#include "vusdo/session/RateTableAttributes.h"

#include <array>

namespace vusdo {

namespace {

constexpr double kOpenEndRate = 100000000.0;
constexpr double kTolerance = 0.05;

// Largest divisor first, so that the quotients come out ascending, the order rateRows needs to
// form rows with low not above high.
constexpr std::array<int32_t, 15> kDivisors{50000, 20000, 10000, 5000, 2000, 1000, 500, 200,
                                            100,   50,    20,    10,   5,    2,    1};

// Neighbouring rows share a bound, which leaves no gap from 0 to 2250: 60 becomes 50, 80 becomes
// 100 and 1300 becomes 1500.
constexpr std::array<RangeTableEntry, 7> kFixedRows{{
    {0, 75, 50},
    {75, 150, 100},
    {150, 250, 200},
    {250, 750, 500},
    {750, 1250, 1000},
    {1250, 1750, 1500},
    {1750, 2250, 2000},
}};

}  // namespace

// Each rate becomes the value for the span since its predecessor, so a request is coerced upwards.
// Rates {10, 20} with openEnded give {0, 10, 10}, {10, 20, 20} and {20, 100000000, 20}: 15 becomes
// 20, and so does 500.
std::vector<RangeTableEntry> RateTableAttributes::rateRows(const std::vector<double>& rates,
                                                           bool openEnded) {
    std::vector<RangeTableEntry> rows;
    rows.reserve(rates.size() + 1);
    double previous = 0.0;
    for (double rate : rates) {
        rows.push_back({previous, rate, rate});
        previous = rate;
    }
    // An empty list has no last rate to extend.
    if (openEnded && !rates.empty()) rows.push_back({previous, kOpenEndRate, previous});
    return rows;
}

// The extra row matches the open-ended last row of the rate table, so both tables of a non-empty
// list have the same length.
std::vector<RangeTableEntry> RateTableAttributes::toleranceRows(const std::vector<double>& rates) {
    return std::vector<RangeTableEntry>(rates.size() + 1, {kTolerance, kTolerance, kTolerance});
}

// With maxDivisor 5 and maxRate 100 the divisors 5, 2 and 1 pass, giving 20, 50 and 100. A
// maxDivisor below 1 gives an empty list and so a table without rows of its own.
std::vector<double> RateTableAttributes::decimatedRates(int32_t maxDivisor, double maxRate) {
    std::vector<double> rates;
    for (int32_t divisor : kDivisors) {
        if (maxDivisor >= divisor) rates.push_back(maxRate / divisor);
    }
    return rates;
}

RateTableAttributes::RateTableAttributes(atat::AttributeRegistry& registry,
                                         const std::vector<double>& ratesB,
                                         const std::vector<double>& ratesA, int32_t maxDivisor,
                                         double maxRate)
    : ratesB_(kRatesB, registry, rateRows(ratesB, true)),
      tolerancesB_(kTolerancesB, registry, toleranceRows(ratesB)),
      ratesA_(kRatesA, registry, rateRows(ratesA, true)),
      tolerancesA_(kTolerancesA, registry, toleranceRows(ratesA)),
      decimatedRates_(kDecimatedRates, registry,
                      rateRows(decimatedRates(maxDivisor, maxRate), false)),
      fixedTable_(kFixedTable, registry,
                  std::vector<RangeTableEntry>(kFixedRows.begin(), kFixedRows.end())) {}

}  // namespace vusdo
