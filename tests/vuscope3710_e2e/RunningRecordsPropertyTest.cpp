// A property of the running measurements through the driver: seeded
// sequences of acquisitions of 1 to 4 records, moves of the fetch position
// (FETCH_NUM_RECORDS 1, -1 or k from FETCH_RECORD_NUMBER), changes of the
// window (FETCH_MEAS_NUM_SAMPLES), an identity step added and cleared between
// two requests of one acquisition, clears of one id and of all, and requests
// of the array average, the accumulated voltage histogram and the statistics
// of VOLTAGE_MAX on channel 0. On the board model, whose records are fixed,
// every result equals a plain model of the rule: each acquired record enters
// once, with the record as last measured, and answers what is held right
// after it entered; a clear keeps the current record alone. On the simulated device, whose samples
// carry new noise at every fetch, the counts that do not depend on the noise (hits, statistics).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "RunningRecordsModel.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace runningrecordsproperty {
namespace {

constexpr ViInt32 kSamples = 1000;
using Record = std::vector<double>;

using Running = runningrecordsmodel::Running<Record>;

class RunningRecordsProperty : public OnTestDevice {
  protected:
    void setInt64(ViAttr attribute, ViInt64 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", attribute, value), 0) << errorText(vi);
    }
    void acquire(ViReal64 offset, ViInt32 records) {
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, offset,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 0.0, records, VI_TRUE), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    }
    // Each record of the acquisition as fetched (the fetch position left at
    // record 0, one record).
    std::vector<Record> rawRecords(ViInt32 records) {
        std::vector<Record> all;
        for (ViInt32 r = 0; r < records; ++r) {
            setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1);
            setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, r);
            Record v(kSamples);
            ViInt32 actual = 0;
            ViReal64 initialX = 0.0, increment = 0.0;
            EXPECT_EQ(vuDavuv3710_FetchWaveform(vi, "0", kSamples, v.data(), &actual, &initialX,
                                                &increment),
                      0)
                << errorText(vi);
            v.resize(static_cast<size_t>(std::max<ViInt32>(actual, 0)));
            all.push_back(v);
        }
        setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0);
        return all;
    }

    void run(uint32_t seed) {
        std::mt19937 random(seed);
        const bool exact = GetParam().real;
        Running model[3];
        int64_t acquisition = 0;
        std::vector<Record> raws;
        ViInt32 records = 0;
        ViInt64 start = 0, count = 1;  // the fetch position
        size_t window = kSamples;
        bool stepped = false;
        int64_t currentRecord = -1;  // the record the measurements fetched last
        const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        for (int op = 0; op < 40; ++op) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " op " + std::to_string(op));
            const uint32_t roll = op == 0 ? 0 : pick(100);
            if (roll < 14) {
                records = static_cast<ViInt32>(1 + pick(4));
                ASSERT_NO_FATAL_FAILURE(acquire(0.5 * pick(3), records));
                raws = rawRecords(records);
                ++acquisition;
                if (op == 0) {
                    // A record not taken yet: the clear leaves every running
                    // measurement empty, as the model starts.
                    ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, "0", VUSCOPE_VAL_ALL_MEASUREMENTS), 0)
                        << errorText(vi);
                    ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MEAS_ARRAY_GAIN, 1.0), 0)
                        << errorText(vi);
                }
                currentRecord = -1;
                start = 0;
                count = 1;
            } else if (roll < 28) {
                start = pick(static_cast<uint32_t>(records));
                const uint32_t how = pick(3);
                count = how == 0   ? ViInt64{1}
                        : how == 1 ? ViInt64{-1}
                                   : ViInt64{1} + pick(static_cast<uint32_t>(records - start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
            } else if (roll < 36) {
                const ViInt64 sizes[] = {-1, 999, 500};
                const ViInt64 size = sizes[pick(3)];
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, size));
                window = size < 0 ? kSamples : static_cast<size_t>(size);
            } else if (roll < 44) {
                // An identity step (a gain of 1) added or the steps cleared.
                if (stepped) {
                    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
                } else {
                    ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", VUSCOPE_VAL_ARRAY_GAIN), 0)
                        << errorText(vi);
                }
                stepped = !stepped;
            } else if (roll < 52) {
                const ViInt32 ids[] = {VUSCOPE_VAL_ARRAY_AVERAGE, VUSCOPE_VAL_VOLTAGE_HISTOGRAM,
                                       VUSCOPE_VAL_VOLTAGE_MAX, VUSCOPE_VAL_ALL_MEASUREMENTS};
                const uint32_t which = pick(4);
                ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, "0", ids[which]), 0)
                    << errorText(vi);
                for (uint32_t k = 0; k < 3; ++k)
                    if (which == 3 || which == k) model[k].restart(acquisition, currentRecord);
            } else {
                const uint32_t which = pick(3);
                const ViInt64 n = count < 0 ? records - start : count;
                ASSERT_NO_FATAL_FAILURE(request(which, n, start, acquisition, raws, window, model[which], exact));
                currentRecord = start + n - 1;
                // The fetch position is as before the request.
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
            }
        }
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1));
        if (stepped) {
            ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        }
    }

    // Requests running measurement which over n records from start and
    // checks each waveform's result against the model after its record.
    void request(uint32_t which, ViInt64 n, ViInt64 start, int64_t acquisition,
                 const std::vector<Record>& raws, size_t window, Running& model, bool exact) {
        const size_t waveforms = static_cast<size_t>(n);
        const ViInt32 size = kSamples;
        std::vector<ViReal64> values(waveforms * size), mean(waveforms), stdev(waveforms),
            min(waveforms), max(waveforms);
        std::vector<ViInt32> inStats(waveforms);
        std::vector<vu3710API_WaveformInfo> info(waveforms);
        if (which == 2) {
            ASSERT_EQ(vuDavuv3710_FetchMeasurementStats(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX,
                                                        values.data(), mean.data(), stdev.data(),
                                                        min.data(), max.data(), inStats.data()),
                      0)
                << errorText(vi);
        } else {
            const ViInt32 function = which == 0 ? VUSCOPE_VAL_ARRAY_AVERAGE : VUSCOPE_VAL_VOLTAGE_HISTOGRAM;
            ASSERT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, function, size, values.data(),
                                                        info.data()),
                      0)
                << errorText(vi);
        }
        for (size_t j = 0; j < waveforms; ++j) {
            SCOPED_TRACE("waveform " + std::to_string(j));
            const Record& raw = raws[static_cast<size_t>(start) + j];
            Record data(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(std::min(window, raw.size())));
            model.take(acquisition, start + static_cast<int64_t>(j), data);
            const std::vector<Record> all = model.upTo(start + static_cast<int64_t>(j));
            if (which == 2) {
                EXPECT_EQ(inStats[j], static_cast<ViInt32>(all.size()));
                if (!exact) continue;
                double lo = INFINITY, hi = -INFINITY, sum = 0.0;
                for (const Record& r : all) {
                    const double m = *std::max_element(r.begin(), r.end());
                    lo = std::min(lo, m);
                    hi = std::max(hi, m);
                    sum += m;
                }
                EXPECT_EQ(min[j], lo);
                EXPECT_EQ(max[j], hi);
                EXPECT_NEAR(mean[j], sum / static_cast<double>(all.size()), 1e-12 * (std::fabs(hi) + 1));
                continue;
            }
            const ViReal64* got = values.data() + j * size;
            const size_t length = static_cast<size_t>(std::clamp<ViInt32>(info[j].sampleCount, 0, size));
            if (which == 1) {
                double entered = 0.0;
                for (const Record& r : all) entered += static_cast<double>(r.size());
                EXPECT_EQ(std::accumulate(got, got + length, 0.0), entered);
                continue;
            }
            size_t shortest = all[0].size();
            for (const Record& r : all) shortest = std::min(shortest, r.size());
            ASSERT_EQ(length, shortest);
            if (!exact) continue;
            long bad = 0;
            for (size_t i = 0; i < length; ++i) {
                double m = 0.0;
                for (const Record& r : all) m += r[i];
                m /= static_cast<double>(all.size());
                bad += !(std::fabs(got[i] - m) <= 1e-12 * (std::fabs(m) + 1.0));
            }
            EXPECT_EQ(bad, 0) << "values off the mean of " << all.size() << " records";
        }
    }
};

TEST_P(RunningRecordsProperty, RunningResultsFollowThePlainModel) {
    for (const uint32_t seed : {11u, 23u, 37u, 41u}) {
        ASSERT_NO_FATAL_FAILURE(run(seed));
    }
}

INSTANTIATE_TEST_SUITE_P(OnBothDevices, RunningRecordsProperty,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace runningrecordsproperty
