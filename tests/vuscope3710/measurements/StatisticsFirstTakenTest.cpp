// A measurement's statistics over the acquired records are made at the
// first value it takes: made inside a request that fails, they are part of
// it, and the failure leaves them as if no value had been taken.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "MeasLibFixture.h"

namespace statisticsfirsttaken {
namespace {

constexpr uint32_t kIds[] = {6, 7, 10, 1005};

// A library fed record by record the driver's way: each fetched into the
// request's own samples, marked with its acquisition and number.
struct Library {
    void take(uint64_t acquisition, int64_t record) {
        const std::vector<double> values = meastest::generate(
            48, [&](int i) { return std::cos(0.2 * i + static_cast<double>(record)) + 0.05 * i; });
        input.allocate(static_cast<uint32_t>(values.size()));
        std::copy(values.begin(), values.end(), input.data);
        input.count = static_cast<uint32_t>(values.size());
        input.increment = 1e-3;
        lib.markRequestRecord(acquisition, record);
    }
    // The statistics of every id, bit for bit.
    std::vector<uint64_t> statistics() {
        std::vector<uint64_t> bits;
        for (const uint32_t id : kIds) {
            double value = 0, mean = 0, stdev = 0, min = 0, max = 0;
            int32_t count = 0;
            bits.push_back(static_cast<uint64_t>(
                lib.computeStatistics(id, &value, &mean, &stdev, &min, &max, &count)));
            for (const double v : {value, mean, stdev, min, max})
                bits.push_back(std::bit_cast<uint64_t>(v));
            bits.push_back(static_cast<uint64_t>(count));
        }
        return bits;
    }
    measArray samples;
    // The request's own samples.
    measArray input;
    measLib lib{&samples};
};

// The first values of every id come in a request that fails; then records
// 1, 0 (the failed request's record, anew) and 2, each in a request that
// succeeds: answered as by a library that never made the failed request.
TEST(StatisticsFirstTaken, InARequestThatFailsTheyAnswerAsNeverTaken) {
    Library failing, none;
    failing.lib.beginRequest(true, &failing.input);
    failing.take(1, 0);
    failing.statistics();
    failing.lib.endRequest(false);
    for (const int64_t record : {int64_t{1}, int64_t{0}, int64_t{2}}) {
        SCOPED_TRACE("record " + std::to_string(record));
        std::vector<uint64_t> got[2];
        int k = 0;
        for (Library* l : {&failing, &none}) {
            l->lib.beginRequest(true, &l->input);
            l->take(1, record);
            got[k++] = l->statistics();
            l->lib.endRequest(true);
        }
        EXPECT_EQ(got[0], got[1]);
    }
}

}  // namespace
}  // namespace statisticsfirsttaken
