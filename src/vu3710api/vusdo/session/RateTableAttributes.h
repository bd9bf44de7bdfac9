// The six range-table attributes of the device session: the sample-clock rate
// tables of the two capability rate lists with their tolerance tables, the
// decimated-rate table and a fixed seven-row table.
#pragma once

#include <cstdint>
#include <vector>

#include "vusdo/session/RangeTableAttribute.h"

namespace vusdo {

class RateTableAttributes {
  public:
    static constexpr int32_t kRatesB = 1150446;
    static constexpr int32_t kTolerancesB = 1150448;
    static constexpr int32_t kRatesA = 1150514;
    static constexpr int32_t kTolerancesA = 1150515;
    static constexpr int32_t kDecimatedRates = 1150447;
    static constexpr int32_t kFixedTable = 1150449;

    // The rate lists are ascending. On a failure the tables already built
    // leave the registry again in reverse order.
    RateTableAttributes(atat::AttributeRegistry& registry, const std::vector<double>& ratesB,
                        const std::vector<double>& ratesA, int32_t maxDivisor, double maxRate);
    RateTableAttributes(const RateTableAttributes&) = delete;
    RateTableAttributes& operator=(const RateTableAttributes&) = delete;

    // Rows {previous rate, rate, rate} (previous of the first row 0), and,
    // when openEnded, a last row {last rate, 100000000, last rate}.
    static std::vector<RangeTableEntry> rateRows(const std::vector<double>& rates, bool openEnded);
    // |rates| + 1 rows of {0.05, 0.05, 0.05}.
    static std::vector<RangeTableEntry> toleranceRows(const std::vector<double>& rates);
    // maxRate / d for every divisor d of 50000, 20000, ..., 2, 1 not above
    // maxDivisor, ascending.
    static std::vector<double> decimatedRates(int32_t maxDivisor, double maxRate);

  private:
    RangeTableAttribute ratesB_;
    RangeTableAttribute tolerancesB_;
    RangeTableAttribute ratesA_;
    RangeTableAttribute tolerancesA_;
    RangeTableAttribute decimatedRates_;
    RangeTableAttribute fixedTable_;
};

}  // namespace vusdo
