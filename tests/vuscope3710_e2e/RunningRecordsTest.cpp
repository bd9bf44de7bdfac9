// The running measurements through the driver, on both devices: the
// accumulating histograms, the array average and the statistics take each
// acquired record once, whatever is requested between, a record fetched
// again or with the steps or the window changed included, and a record
// asked again answers what they held right after it entered (at any number
// of histogram bins); a clear restarts them with the current record alone;
// a request of a running measurement that is one of the channel's steps adds
// nothing; a change of the steps of one channel reaches the two-channel step
// of the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace runningrecords {
namespace {

constexpr ViInt32 kSamples = 1000;

class RunningRecords : public OnTestDevice {
  protected:
    // The channels at vertical offset, records records of kSamples, one
    // acquisition initiated and finished.
    void acquire(ViReal64 offset, ViInt32 records = 1, const char* channels = "0") {
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, channels, 10.0, offset,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 0.0, records, VI_TRUE), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    }
    void setInt64(ViAttr attribute, ViInt64 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", attribute, value), 0) << errorText(vi);
    }
    // FETCH_NUM_RECORDS records from FETCH_RECORD_NUMBER start.
    void select(ViInt64 records, ViInt64 start = 0) {
        setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, records);
        setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start);
    }
    void step(const char* channel, ViInt32 function) {
        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, channel, function), 0) << errorText(vi);
    }
    void clear(ViInt32 function, const char* channel = "0") {
        ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, channel, function), 0)
            << errorText(vi);
    }
    // The array measurement of each waveform of the request.
    std::vector<std::vector<ViReal64>> arrays(ViInt32 function, int waveforms = 1,
                                              const char* channel = "0") {
        const ViInt32 size = 4 * kSamples;
        std::vector<ViReal64> all(static_cast<size_t>(size) * waveforms);
        std::vector<vu3710API_WaveformInfo> info(static_cast<size_t>(waveforms));
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, channel, 5.0, function, size, all.data(),
                                                    info.data()),
                  0)
            << errorText(vi);
        std::vector<std::vector<ViReal64>> result;
        for (int j = 0; j < waveforms; ++j) {
            const auto first = all.begin() + static_cast<ptrdiff_t>(j) * size;
            result.emplace_back(first, first + std::clamp<ViInt32>(info[j].sampleCount, 0, size));
        }
        return result;
    }
    std::vector<ViReal64> array(ViInt32 function, const char* channel = "0") {
        return arrays(function, 1, channel)[0];
    }
    // The sum of the values of each waveform's array measurement (a histogram's hits).
    std::vector<double> hits(ViInt32 function, int waveforms = 1) {
        std::vector<double> sums;
        for (const auto& v : arrays(function, waveforms)) sums.push_back(std::accumulate(v.begin(), v.end(), 0.0));
        return sums;
    }
    struct Stats {
        std::vector<ViReal64> value, mean, min, max;
        std::vector<ViInt32> count;
    };
    Stats stats(ViInt32 function, int waveforms = 1, const char* channel = "0") {
        Stats s;
        std::vector<ViReal64> stdev(static_cast<size_t>(waveforms));
        for (auto* v : {&s.value, &s.mean, &s.min, &s.max}) v->resize(static_cast<size_t>(waveforms));
        s.count.resize(static_cast<size_t>(waveforms));
        EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, channel, 5.0, function, s.value.data(),
                                                    s.mean.data(), stdev.data(), s.min.data(),
                                                    s.max.data(), s.count.data()),
                  0)
            << errorText(vi);
        return s;
    }
    ViReal64 scalar(ViInt32 function, const char* channel = "0") {
        ViReal64 v = 0.0;
        EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, channel, 5.0, function, &v), 0) << errorText(vi);
        return v;
    }
    // The acquired record (of FETCH_RECORD_NUMBER) of channel 0, as fetched.
    std::vector<ViReal64> raw(const char* channel = "0") {
        std::vector<ViReal64> v(kSamples);
        ViInt32 actual = 0;
        ViReal64 initialX = 0.0, increment = 0.0;
        EXPECT_EQ(vuDavuv3710_FetchWaveform(vi, channel, kSamples, v.data(), &actual, &initialX,
                                            &increment),
                  0)
            << errorText(vi);
        v.resize(static_cast<size_t>(std::max<ViInt32>(actual, 0)));
        return v;
    }
    // Whether got is the per-sample mean of records (their common length):
    // on the board model, which delivers a record as often as it is
    // fetched, within 1e-12 of its scale; on the simulated device, which
    // draws new noise at each fetch, the means of the records within 0.03 V.
    ::testing::AssertionResult isMeanOf(const std::vector<ViReal64>& got,
                                        const std::vector<std::vector<ViReal64>>& records) const {
        size_t n = records.empty() ? 0 : records[0].size();
        for (const auto& r : records) n = std::min(n, r.size());
        if (got.size() != n) return ::testing::AssertionFailure() << got.size() << " values for " << n;
        std::vector<double> mean(n, 0.0);
        for (size_t i = 0; i < n; ++i) {
            for (const auto& r : records) mean[i] += r[i];
            mean[i] /= static_cast<double>(records.size());
        }
        if (GetParam().real) {
            for (size_t i = 0; i < n; ++i)
                if (!(std::fabs(got[i] - mean[i]) <= 1e-12 * (std::fabs(mean[i]) + 1.0)))
                    return ::testing::AssertionFailure() << "value " << i << ": " << got[i] << " for " << mean[i];
            return ::testing::AssertionSuccess();
        }
        const double a = std::accumulate(got.begin(), got.end(), 0.0) / n;
        const double b = std::accumulate(mean.begin(), mean.end(), 0.0) / n;
        if (std::fabs(a - b) <= 0.03) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "mean " << a << " for " << b;
    }
};

// Three records of one acquisition requested together twice, and one at a
// time (records 0, 1, 0, 0): each enters the accumulated histogram and the
// statistics once, also when a histogram step holds them; a record asked
// again answers what was held right after it entered.
TEST_P(RunningRecords, EachRecordOfAnAcquisitionEntersOnce) {
    ASSERT_NO_FATAL_FAILURE(acquire(0.0, 3));
    ASSERT_NO_FATAL_FAILURE(select(3));
    EXPECT_EQ(hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, 3), (std::vector<double>{1000, 2000, 3000}));
    EXPECT_EQ(hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, 3), (std::vector<double>{1000, 2000, 3000}));
    EXPECT_EQ(stats(VUSCOPE_VAL_VOLTAGE_MAX, 3).count, (std::vector<ViInt32>{1, 2, 3}));
    EXPECT_EQ(stats(VUSCOPE_VAL_VOLTAGE_MAX, 3).count, (std::vector<ViInt32>{1, 2, 3}));

    ASSERT_NO_FATAL_FAILURE(select(1, 0));
    std::vector<ViInt32> counts;
    for (const ViInt64 record : {0, 1, 0, 0}) {
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, record));
        counts.push_back(stats(VUSCOPE_VAL_VOLTAGE_RMS).count[0]);
    }
    EXPECT_EQ(counts, (std::vector<ViInt32>{1, 2, 1, 1}));

    ASSERT_NO_FATAL_FAILURE(step("0", VUSCOPE_VAL_VOLTAGE_HISTOGRAM));
    ASSERT_NO_FATAL_FAILURE(select(3));
    ViReal64 values[3] = {};
    for (const ViInt32 function : {VUSCOPE_VAL_VOLTAGE_MAX, VUSCOPE_VAL_VOLTAGE_RMS}) {
        EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, function, values), 0) << errorText(vi);
    }
    // The step took the records the histogram measurement had taken, once.
    EXPECT_EQ(hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, 3), (std::vector<double>{1000, 2000, 3000}));
    EXPECT_EQ(hits(VUSCOPE_VAL_NO_MEASUREMENT, 3), (std::vector<double>{1000, 2000, 3000}));
    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
    ASSERT_NO_FATAL_FAILURE(select(1, 0));
}

// Three records of an acquisition after one of another, requested together
// twice: every waveform of the second request is bit for bit the first's,
// the average, the accumulated histograms and the statistics alike (on the
// simulated device, which draws new noise at each fetch, the lengths, the
// hits and the counts).
TEST_P(RunningRecords, ARequestAskedAgainAnswersAsTheFirst) {
    ASSERT_NO_FATAL_FAILURE(acquire(0.5));
    array(VUSCOPE_VAL_ARRAY_AVERAGE);
    stats(VUSCOPE_VAL_VOLTAGE_RMS);
    for (const ViInt32 function : {VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_TIME_HISTOGRAM})
        hits(function);
    ASSERT_NO_FATAL_FAILURE(acquire(0.0, 3));
    ASSERT_NO_FATAL_FAILURE(select(3));
    const auto bits = [](const std::vector<ViReal64>& v) {
        std::vector<uint64_t> b;
        for (const ViReal64 x : v) b.push_back(std::bit_cast<uint64_t>(x));
        return b;
    };
    struct Answers {
        std::vector<std::vector<uint64_t>> arrays;
        std::vector<size_t> lengths;
        std::vector<double> hits;
        std::vector<uint64_t> stats;
        std::vector<ViInt32> counts;
    };
    const auto ask = [&] {
        Answers a;
        for (const ViInt32 function :
             {VUSCOPE_VAL_ARRAY_AVERAGE, VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_TIME_HISTOGRAM})
            for (const auto& waveform : arrays(function, 3)) {
                a.arrays.push_back(bits(waveform));
                a.lengths.push_back(waveform.size());
                if (function != VUSCOPE_VAL_ARRAY_AVERAGE)
                    a.hits.push_back(std::accumulate(waveform.begin(), waveform.end(), 0.0));
            }
        const Stats s = stats(VUSCOPE_VAL_VOLTAGE_RMS, 3);
        for (const auto* v : {&s.value, &s.mean, &s.min, &s.max}) {
            const auto b = bits(*v);
            a.stats.insert(a.stats.end(), b.begin(), b.end());
        }
        a.counts = s.count;
        return a;
    };
    const Answers first = ask();
    EXPECT_EQ(first.counts, (std::vector<ViInt32>{2, 3, 4}));
    EXPECT_EQ(std::vector<double>(first.hits.begin(), first.hits.begin() + 3),
              (std::vector<double>{2000, 3000, 4000}));
    const Answers second = ask();
    ASSERT_NO_FATAL_FAILURE(select(1, 0));
    EXPECT_EQ(second.lengths, first.lengths);
    EXPECT_EQ(second.hits, first.hits);
    EXPECT_EQ(second.counts, first.counts);
    if (!GetParam().real) return;
    ASSERT_EQ(second.arrays.size(), first.arrays.size());
    for (size_t k = 0; k < first.arrays.size(); ++k)
        EXPECT_EQ(second.arrays[k], first.arrays[k]) << "waveform " << k;
    EXPECT_EQ(second.stats, first.stats);
}

// Accumulated histograms of 1,048,576 bins over 64 records as over 3 of 256:
// a request asked again gives each waveform the hits right after its record
// entered; a window changed between two requests replaces every record's
// hits; a clear keeps the current record's, and a record of the acquisition
// asked after it enters once more; a bin count changed and cleared between
// two requests lays the bins out anew, the current record's samples counted
// in them first and each other record after it.
TEST_P(RunningRecords, TheHistogramsAnswerEachRecordAtAnyBinCount) {
    struct Case {
        ViInt32 bins;
        ViInt32 records;
    };
    for (const Case c : {Case{256, 3}, Case{1048576, 64}}) {
        SCOPED_TRACE(c.bins);
        for (const ViAttr size :
             {VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE, VUSCOPE_ATTR_MEAS_TIME_HISTOGRAM_SIZE}) {
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "0", size, c.bins), 0) << errorText(vi);
        }
        ASSERT_NO_FATAL_FAILURE(acquire(0.0, c.records));
        // A clear before the acquisition's first request keeps nothing.
        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS));
        ASSERT_NO_FATAL_FAILURE(select(c.records));
        const auto hitsOf = [&](ViInt32 function) {
            std::vector<ViReal64> v(static_cast<size_t>(c.records));
            EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, function, v.data()), 0)
                << errorText(vi);
            return v;
        };
        const auto upTo = [&](double perRecord) {
            std::vector<ViReal64> v;
            for (ViInt32 k = 1; k <= c.records; ++k) v.push_back(k * perRecord);
            return v;
        };
        const std::vector<ViReal64> time = hitsOf(VUSCOPE_VAL_TIME_HISTOGRAM_HITS);
        EXPECT_EQ(hitsOf(VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS), upTo(kSamples));
        EXPECT_EQ(hitsOf(VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS), upTo(kSamples));
        EXPECT_EQ(hitsOf(VUSCOPE_VAL_TIME_HISTOGRAM_HITS), time);

        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 999));
        EXPECT_EQ(hitsOf(VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS), upTo(999));

        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_VOLTAGE_HISTOGRAM));
        ASSERT_NO_FATAL_FAILURE(select(1, 0));
        EXPECT_EQ(hitsOf(VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS)[0], 2 * 999);

        // The bins stay as laid out until the clear: then the current record
        // (the last) enters the new ones from its samples, and the others
        // after it.
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "0", VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE,
                                                  c.bins / 2),
                  0)
            << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1));
        ASSERT_NO_FATAL_FAILURE(acquire(0.0, c.records));
        ASSERT_NO_FATAL_FAILURE(select(c.records));
        std::vector<ViReal64> afterTwo = upTo(kSamples);
        for (ViReal64& h : afterTwo) h += 2 * 999;
        EXPECT_EQ(hitsOf(VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS), afterTwo);
        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_VOLTAGE_HISTOGRAM));
        std::vector<ViReal64> lastFirst = upTo(kSamples);
        std::rotate(lastFirst.begin(), lastFirst.begin() + 1, lastFirst.end());
        EXPECT_EQ(hitsOf(VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS), lastFirst);
        EXPECT_EQ(hitsOf(VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS), lastFirst);
        ViInt32 laidOut = 0;
        EXPECT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_VOLTAGE_HISTOGRAM, &laidOut), 0)
            << errorText(vi);
        EXPECT_EQ(laidOut, c.bins / 2);

        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1));
        ASSERT_NO_FATAL_FAILURE(select(1, 0));
        for (const ViAttr size :
             {VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE, VUSCOPE_ATTR_MEAS_TIME_HISTOGRAM_SIZE}) {
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "0", size, 256), 0) << errorText(vi);
        }
        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS));
    }
}

// Three acquisitions with a running measurement requested each time, a
// clear (of its id or of all), then the same request on the same
// acquisition: the current record alone, as a fresh session gives it; the
// next acquisition adds its record once. The statistics of a scalar likewise.
// A refused request leaves the current record as it was.
TEST_P(RunningRecords, AClearRestartsWithTheCurrentRecord) {
    struct Case {
        const char* name;
        ViInt32 function;
        ViInt32 cleared;
        bool asStep;
    };
    const Case cases[] = {
        {"voltage histogram, its id", VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_VOLTAGE_HISTOGRAM, false},
        {"voltage histogram, all", VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_ALL_MEASUREMENTS, false},
        {"time histogram, its id", VUSCOPE_VAL_TIME_HISTOGRAM, VUSCOPE_VAL_TIME_HISTOGRAM, false},
        {"time histogram, all", VUSCOPE_VAL_TIME_HISTOGRAM, VUSCOPE_VAL_ALL_MEASUREMENTS, false},
        {"voltage histogram step, its id", VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_VOLTAGE_HISTOGRAM, true},
        {"voltage histogram step, all", VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_ALL_MEASUREMENTS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asStep) {
            ASSERT_NO_FATAL_FAILURE(step("0", c.function));
        }
        const ViInt32 requested = c.asStep ? VUSCOPE_VAL_NO_MEASUREMENT : c.function;
        std::vector<double> alone;  // the hits of each acquisition's record
        double total = 0.0;
        for (int k = 0; k < 3; ++k) {
            ASSERT_NO_FATAL_FAILURE(acquire(0.0));
            if (k == 0) {
                // A record not taken yet: the clear leaves the histogram empty.
                ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS));
            }
            const double now = hits(requested)[0];
            alone.push_back(now - total);
            total = now;
        }
        ASSERT_NO_FATAL_FAILURE(clear(c.cleared));
        EXPECT_EQ(hits(requested)[0], alone[2]);
        if (c.function == VUSCOPE_VAL_VOLTAGE_HISTOGRAM) {
            EXPECT_EQ(alone[2], kSamples);
            EXPECT_EQ(scalar(VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS), kSamples);
        }
        ASSERT_NO_FATAL_FAILURE(acquire(0.0));
        const double next = hits(requested)[0];
        EXPECT_GE(next, alone[2]);
        if (GetParam().real || c.function == VUSCOPE_VAL_VOLTAGE_HISTOGRAM) {
            EXPECT_EQ(next, 2 * alone[2]);
        }
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
    }

    // The scalar statistics after a clear hold the value of the current record.
    ASSERT_NO_FATAL_FAILURE(acquire(0.0));
    for (int k = 0; k < 2; ++k) stats(VUSCOPE_VAL_VOLTAGE_MAX);
    ASSERT_NO_FATAL_FAILURE(acquire(0.5));
    stats(VUSCOPE_VAL_VOLTAGE_MAX);
    ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_VOLTAGE_MAX));
    const Stats s = stats(VUSCOPE_VAL_VOLTAGE_MAX);
    EXPECT_EQ(s.count[0], 1);
    EXPECT_EQ(s.mean[0], s.value[0]);
    EXPECT_EQ(s.min[0], s.value[0]);
    EXPECT_EQ(s.max[0], s.value[0]);

    // Records 0 and 1 of three measured, then a request of record 2 refused
    // (a window past the record, no sample, or the record not triggered
    // yet): the current record stays record 1, so that a clear restarts with
    // it alone and record 2 enters after it.
    struct Refusal {
        const char* name;
        ViAttr attribute;  // 0: the record is not triggered yet
        ViInt64 value;
        ViInt64 restored;
        ViStatus code;
    };
    const Refusal refusals[] = {
        {"past its end", VUSCOPE_ATTR_FETCH_OFFSET, 5000, 0,
         static_cast<ViStatus>(0xBFFA810Eu)},
        {"without a sample", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 0, -1,
         static_cast<ViStatus>(0xBFFA2002u)},
        {"not triggered", 0, 0, 0, static_cast<ViStatus>(0xBFFA2003u)},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const bool untriggered = r.attribute == 0;
        if (untriggered) {
            ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 0.0, 3, VI_TRUE), 0)
                << errorText(vi);
            ASSERT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0), 0) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            for (int edge = 0; edge < 2; ++edge) {
                ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, 2), 0) << errorText(vi);
            }
        } else {
            ASSERT_NO_FATAL_FAILURE(acquire(0.0, 3));
        }
        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS));
        ASSERT_NO_FATAL_FAILURE(select(1, 0));
        hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM);
        stats(VUSCOPE_VAL_VOLTAGE_MAX);
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 1));
        ASSERT_EQ(hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM)[0], 2 * kSamples);
        ASSERT_EQ(stats(VUSCOPE_VAL_VOLTAGE_MAX).count[0], 2);

        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 2));
        if (!untriggered) {
            ASSERT_NO_FATAL_FAILURE(setInt64(r.attribute, r.value));
        }
        const ViReal64 timeout = untriggered ? 0.2 : 5.0;
        std::vector<ViReal64> bins(4 * kSamples);
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", timeout, VUSCOPE_VAL_VOLTAGE_HISTOGRAM,
                                                    4 * kSamples, bins.data(), &info),
                  r.code);
        ViReal64 value = 0.0, mean = 0.0, stdev = 0.0, min = 0.0, max = 0.0;
        ViInt32 count = 0;
        EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, "0", timeout, VUSCOPE_VAL_VOLTAGE_MAX,
                                                    &value, &mean, &stdev, &min, &max, &count),
                  r.code);
        if (untriggered) {
            ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, 2), 0) << errorText(vi);
        } else {
            ASSERT_NO_FATAL_FAILURE(setInt64(r.attribute, r.restored));
        }

        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS));
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 2));
        EXPECT_EQ(hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM)[0], 2 * kSamples);
        EXPECT_EQ(stats(VUSCOPE_VAL_VOLTAGE_MAX).count[0], 2);
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0));
    }

    // Records 0 to 2 measured, then the size of record 0 asked with a
    // time-out (a request without a buffer): it may wait for the record but
    // takes nothing and makes nothing current, so that a clear keeps record
    // 2 and record 0 enters after it.
    for (const char* channel : {"0", "1"}) {
        SCOPED_TRACE(std::string("a size question of channel ") + channel);
        ASSERT_NO_FATAL_FAILURE(acquire(0.0, 3, "0,1"));
        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS, channel));
        ASSERT_NO_FATAL_FAILURE(select(3));
        arrays(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, 3, channel);
        stats(VUSCOPE_VAL_VOLTAGE_MAX, 3, channel);
        ASSERT_NO_FATAL_FAILURE(select(1, 0));
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, channel, 5.0, VUSCOPE_VAL_VOLTAGE_HISTOGRAM,
                                                    0, VI_NULL, &info),
                  0)
            << errorText(vi);
        EXPECT_GT(info.sampleCount, 0);
        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS, channel));
        // The hits and the statistics' count of record's request.
        const auto held = [&](ViInt64 record) {
            setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, record);
            const std::vector<ViReal64> bins = array(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, channel);
            return std::make_pair(std::accumulate(bins.begin(), bins.end(), 0.0),
                                  stats(VUSCOPE_VAL_VOLTAGE_MAX, 1, channel).count[0]);
        };
        EXPECT_EQ(held(2), std::make_pair(1.0 * kSamples, 1));
        EXPECT_EQ(held(0), std::make_pair(2.0 * kSamples, 2));
    }
    ASSERT_NO_FATAL_FAILURE(select(1, 0));
}

// A request of the histogram, the statistics or the average over records 1
// and 2 that fails after records before its failing one could have been
// measured (record 2 of three not triggered within 0.05 s; channel 1 of
// "0,1" not enabled, or refusing its step: a Butterworth filter above half
// the rate), between an
// acquisition whose records were measured and: the next acquisition;
// Abort and a new one; a clear of all, then every record. Whatever is asked
// afterwards answers as in a session that never made the failed request;
// the failed request writes no output (its arrays filled beforehand stay
// as they were, its information records are zeros).
TEST_P(RunningRecords, ARequestThatFailsChangesNothing) {
    enum class Failure { LateRecord, ChannelNotEnabled, StepRefused };
    enum class After { NextAcquisition, AbortAndNew, ClearThenEveryRecord };
    constexpr ViReal64 kUnwritten = -1234.5;
    struct Answers {
        std::vector<double> hits;
        std::vector<ViInt32> counts;
        std::vector<size_t> lengths;
        std::vector<ViReal64> maxima, means;
        std::vector<std::vector<ViReal64>> averages;
    };
    // What the running measurements answer for the selected records on "0".
    const auto answers = [&](int waveforms) {
        Answers a;
        a.hits = hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, waveforms);
        const Stats s = stats(VUSCOPE_VAL_VOLTAGE_MAX, waveforms);
        a.counts = s.count;
        a.maxima = s.max;
        a.means = s.mean;
        a.averages = arrays(VUSCOPE_VAL_ARRAY_AVERAGE, waveforms);
        for (const auto& average : a.averages) a.lengths.push_back(average.size());
        return a;
    };
    // The three requests on acquisition 2, each refused with code; nothing
    // of their outputs is written.
    const auto failingRequests = [&](const char* list, ViReal64 timeout, ViStatus code) {
        const size_t waveforms = list[1] == ',' ? 4 : 2;
        std::vector<ViReal64> all(waveforms * kSamples, kUnwritten);
        vu3710API_WaveformInfo filled{};
        filled.sampleCount = 777;
        filled.relativeStartTime = 7.0;
        for (const ViInt32 function : {VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_ARRAY_AVERAGE}) {
            std::vector<vu3710API_WaveformInfo> info(waveforms, filled);
            EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, list, timeout, function, kSamples,
                                                        all.data(), info.data()),
                      code);
            for (const auto& record : info) {
                EXPECT_EQ(record.sampleCount, 0);
                EXPECT_EQ(record.relativeStartTime, 0.0);
            }
        }
        std::vector<ViReal64> value(waveforms, kUnwritten), mean = value, stdev = value,
                                                          min = value, max = value;
        std::vector<ViInt32> count(waveforms, -1);
        EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, list, timeout, VUSCOPE_VAL_VOLTAGE_MAX,
                                                    value.data(), mean.data(), stdev.data(),
                                                    min.data(), max.data(), count.data()),
                  code);
        all.insert(all.end(), value.begin(), value.end());
        all.insert(all.end(), max.begin(), max.end());
        EXPECT_TRUE(std::all_of(all.begin(), all.end(), [&](ViReal64 v) { return v == kUnwritten; }))
            << "a failed request wrote results";
        EXPECT_EQ(count, std::vector<ViInt32>(waveforms, -1));
    };
    const auto run = [&](Failure failure, After after, bool failing) {
        TestDeviceSession session(GetParam());
        vi = session.vi;
        Answers a;
        if (vi == VI_NULL) return a;
        // Acquisition 1: three records, each measured on channel 0.
        acquire(0.0, 3, "0,1");
        select(3);
        answers(3);
        // Acquisition 2, whose request fails.
        const char* list = "0,1";
        ViReal64 timeout = 5.0;
        ViStatus code = 0;
        if (failure == Failure::LateRecord) {
            list = "0";
            timeout = 0.05;
            code = static_cast<ViStatus>(0xBFFA2003u);
            EXPECT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0), 0) << errorText(vi);
            EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            for (int edge = 0; edge < 2; ++edge) {
                EXPECT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, 2), 0) << errorText(vi);
            }
            awaitRecordsDone(vi, 2);
        } else if (failure == Failure::ChannelNotEnabled) {
            code = static_cast<ViStatus>(0xBFFA2001u);
            EXPECT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, VI_FALSE),
                      0)
                << errorText(vi);
            EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
        } else {
            code = static_cast<ViStatus>(0xBFFA2002u);
            EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "1", VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ,
                                                       600e6),
                      0)
                << errorText(vi);
            step("1", VUSCOPE_VAL_BUTTERWORTH_FILTER);
            acquire(0.5, 3, "0,1");
        }
        // From record 1: a record the request fetched before it failed would
        // be the one a clear keeps, which every record then shows.
        select(-1, 1);
        if (failing) failingRequests(list, timeout, code);
        // Then the records answer.
        if (after == After::AbortAndNew) {
            EXPECT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
        } else if (failure == Failure::LateRecord) {
            EXPECT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, 2), 0) << errorText(vi);
            EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
        }
        if (after == After::ClearThenEveryRecord) {
            clear(VUSCOPE_VAL_ALL_MEASUREMENTS);
            select(3);
            a = answers(3);
        } else {
            acquire(1.0, 1, "0,1");
            select(1, 0);
            a = answers(1);
        }
        vi = VI_NULL;
        return a;
    };
    ASSERT_EQ(vuDavuv3710_close(vi), 0);
    sessionClosed();
    for (const Failure failure :
         {Failure::LateRecord, Failure::ChannelNotEnabled, Failure::StepRefused}) {
        for (const After after :
             {After::NextAcquisition, After::AbortAndNew, After::ClearThenEveryRecord}) {
            SCOPED_TRACE("failure " + std::to_string(static_cast<int>(failure)) + ", then " +
                         std::to_string(static_cast<int>(after)));
            const Answers without = run(failure, after, false);
            const Answers with = run(failure, after, true);
            EXPECT_EQ(with.hits, without.hits);
            EXPECT_EQ(with.counts, without.counts);
            EXPECT_EQ(with.lengths, without.lengths);
            if (!GetParam().real) continue;
            EXPECT_EQ(with.maxima, without.maxima);
            EXPECT_EQ(with.means, without.means);
            EXPECT_EQ(with.averages, without.averages);
        }
    }
}

// Three records, channel a measured on record 2 (the accumulated histogram
// 1,000 hits, VOLTAGE_MAX's statistics one value), a call about record 0
// that is refused, a clear of a (b for the two-channel step), an initiate
// where the call was refused on a discarded acquisition, and record 0: the
// clear kept record 2, which record 0 then enters beside (2,000 hits, two
// values), whether the refused call fetched record 0 (before a refusal of
// the other channel, of a step, or of the samples' values) or refused the
// acquisition a setting discarded.
TEST_P(RunningRecords, ARefusedCallLeavesEachChannelsCurrentRecord) {
    enum class Refusal {
        OtherNotEnabled,
        OtherStepRefused,
        OwnStepRefused,
        RefusedOnValues,
        TwoChannelStepRefusedOnValues,
        RequestAfterDiscard,
        SizeQuestionAfterDiscard,
        FetchAfterDiscard,
    };
    constexpr ViStatus kNotEnabled = static_cast<ViStatus>(0xBFFA2001u);
    constexpr ViStatus kMeasurementFailed = static_cast<ViStatus>(0xBFFA2002u);
    constexpr ViStatus kNotInitiated = static_cast<ViStatus>(0xBFFA402Au);
    struct Running {
        double hits = 0.0;
        ViInt32 count = 0;
    };
    const auto running = [&](const char* channel, ViInt64 record) {
        Running r;
        EXPECT_NO_FATAL_FAILURE(select(1, record));
        const std::vector<ViReal64> histogram = array(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, channel);
        r.hits = std::accumulate(histogram.begin(), histogram.end(), 0.0);
        r.count = stats(VUSCOPE_VAL_VOLTAGE_MAX, 1, channel).count[0];
        return r;
    };
    const auto statsOf = [&](const char* list, ViInt32 function) {
        ViReal64 value[2], mean[2], stdev[2], min[2], max[2];
        ViInt32 count[2];
        return vuDavuv3710_FetchMeasurementStats(vi, list, 5.0, function, value, mean, stdev, min,
                                                 max, count);
    };
    const auto levelsAboveTheSignal = [&](const char* channel) {
        EXPECT_EQ(vuDavuv3710_SetAttributeViInt32(vi, channel, VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS,
                                                  VUSCOPE_VAL_MEAS_REF_LEVEL_UNITS_VOLTAGE),
                  0)
            << errorText(vi);
        for (const auto& [attribute, level] :
             {std::pair{VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL, 1e6},
              std::pair{VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL, 2e6},
              std::pair{VUSCOPE_ATTR_MEAS_CHAN_HIGH_REF_LEVEL, 3e6}})
            EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, channel, attribute, level), 0)
                << errorText(vi);
    };
    ASSERT_EQ(vuDavuv3710_close(vi), 0);
    sessionClosed();
    for (const bool firstIsA : {true, false}) {
        const char* a = firstIsA ? "0" : "1";
        const char* b = firstIsA ? "1" : "0";
        const std::string both = std::string(a) + "," + b;
        for (const Refusal refusal :
             {Refusal::OtherNotEnabled, Refusal::OtherStepRefused, Refusal::OwnStepRefused,
              Refusal::RefusedOnValues, Refusal::TwoChannelStepRefusedOnValues,
              Refusal::RequestAfterDiscard, Refusal::SizeQuestionAfterDiscard,
              Refusal::FetchAfterDiscard}) {
            SCOPED_TRACE(std::string("a = ") + a + ", refusal " +
                         std::to_string(static_cast<int>(refusal)));
            TestDeviceSession session(GetParam());
            vi = session.vi;
            ASSERT_NE(vi, VI_NULL);
            // The channel whose running measurements are watched.
            const char* watched = refusal == Refusal::TwoChannelStepRefusedOnValues ? b : a;
            if (refusal == Refusal::OtherNotEnabled) {
                ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, b, VUSCOPE_ATTR_CHANNEL_ENABLED,
                                                            VI_FALSE),
                          0)
                    << errorText(vi);
                ASSERT_NO_FATAL_FAILURE(acquire(0.0, 3, a));
            } else {
                ASSERT_NO_FATAL_FAILURE(acquire(0.0, 3, both.c_str()));
            }
            const Running first = running(watched, 2);
            EXPECT_EQ(first.hits, kSamples);
            EXPECT_EQ(first.count, 1);
            ASSERT_NO_FATAL_FAILURE(select(1, 0));
            bool discarded = false;
            switch (refusal) {
                case Refusal::OtherNotEnabled:
                    EXPECT_EQ(statsOf(both.c_str(), VUSCOPE_VAL_VOLTAGE_MAX), kNotEnabled);
                    break;
                case Refusal::OtherStepRefused:
                    EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(
                                  vi, b, VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ, 600e6),
                              0);
                    ASSERT_NO_FATAL_FAILURE(step(b, VUSCOPE_VAL_BUTTERWORTH_FILTER));
                    EXPECT_EQ(statsOf(both.c_str(), VUSCOPE_VAL_VOLTAGE_MAX), kMeasurementFailed);
                    break;
                case Refusal::OwnStepRefused: {
                    EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(
                                  vi, a, VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ, 600e6),
                              0);
                    std::vector<ViReal64> values(kSamples);
                    vu3710API_WaveformInfo info{};
                    EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, a, 5.0,
                                                                VUSCOPE_VAL_BUTTERWORTH_FILTER,
                                                                kSamples, values.data(), &info),
                              kMeasurementFailed);
                    break;
                }
                case Refusal::RefusedOnValues:
                    levelsAboveTheSignal(a);
                    EXPECT_EQ(statsOf(a, VUSCOPE_VAL_FREQUENCY), kMeasurementFailed);
                    break;
                case Refusal::TwoChannelStepRefusedOnValues:
                    levelsAboveTheSignal(a);
                    EXPECT_EQ(vuDavuv3710_SetAttributeViString(vi, a, VUSCOPE_ATTR_MEAS_OTHER_CHANNEL, b),
                              0)
                        << errorText(vi);
                    ASSERT_NO_FATAL_FAILURE(step(a, VUSCOPE_VAL_MULTIPLY_CHANNELS));
                    EXPECT_EQ(statsOf(a, VUSCOPE_VAL_FREQUENCY), kMeasurementFailed);
                    break;
                default: {
                    discarded = true;
                    EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, a, VUSCOPE_ATTR_VERTICAL_RANGE, 5.0),
                              0)
                        << errorText(vi);
                    if (refusal == Refusal::RequestAfterDiscard) {
                        EXPECT_EQ(statsOf(a, VUSCOPE_VAL_VOLTAGE_MAX), kNotInitiated);
                    } else if (refusal == Refusal::SizeQuestionAfterDiscard) {
                        ViInt32 size = 0;
                        EXPECT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_VOLTAGE_HISTOGRAM, &size),
                                  kNotInitiated);
                    } else {
                        std::vector<ViReal64> values(kSamples);
                        vu3710API_WaveformInfo info{};
                        EXPECT_EQ(vuDavuv3710_Fetch(vi, a, 5.0, kSamples, values.data(), &info),
                                  kNotInitiated);
                    }
                    break;
                }
            }
            vuDavuv3710_ClearError(vi);
            ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS, watched));
            if (discarded) {
                ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
                ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
            }
            const Running after = running(watched, 0);
            EXPECT_EQ(after.hits, 2 * kSamples);
            EXPECT_EQ(after.count, 2);
            vi = VI_NULL;
        }
    }
}

// One record on channels c and o: the average requested (its record held
// where the samples are), then a request refused on the samples' values
// (c's own, or o's beside c), then the steps change. A gain step added
// then reaches the average and the histogram as in a session given the step
// first; a request of c refused under a histogram and a filter step, the
// steps cleared and the average cleared, the average is the record.
TEST_P(RunningRecords, AStepAfterARequestRefusedOnItsValuesTakesTheRecordAgain) {
    enum class Refused { Own, OtherBeside };
    enum class Then { GainStep, RefusedUnderStepsThenCleared };
    constexpr ViStatus kMeasurementFailed = static_cast<ViStatus>(0xBFFA2002u);
    struct Result {
        std::vector<ViReal64> average, histogram, record;
    };
    const auto levelsAboveTheSignal = [&](const char* channel) {
        EXPECT_EQ(vuDavuv3710_SetAttributeViInt32(vi, channel, VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS,
                                                  VUSCOPE_VAL_MEAS_REF_LEVEL_UNITS_VOLTAGE),
                  0)
            << errorText(vi);
        for (const auto& [attribute, level] : {std::pair{VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL, 1e6},
                                               std::pair{VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL, 2e6},
                                               std::pair{VUSCOPE_ATTR_MEAS_CHAN_HIGH_REF_LEVEL, 3e6}})
            EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, channel, attribute, level), 0)
                << errorText(vi);
    };
    const auto refusedFrequency = [&](const char* list) {
        ViReal64 value[2], mean[2], stdev[2], min[2], max[2];
        ViInt32 count[2];
        EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, list, 5.0, VUSCOPE_VAL_FREQUENCY, value, mean,
                                                    stdev, min, max, count),
                  kMeasurementFailed);
        vuDavuv3710_ClearError(vi);
    };
    const auto run = [&](const char* c, const char* o, Refused refused, Then then, bool refusing) {
        TestDeviceSession session(GetParam());
        vi = session.vi;
        Result result;
        if (vi == VI_NULL) return result;
        const std::string both = std::string(c) + "," + o;
        acquire(0.0, 1, both.c_str());
        select(1, 0);
        EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, c, VUSCOPE_ATTR_MEAS_ARRAY_GAIN, 2.0), 0)
            << errorText(vi);
        levelsAboveTheSignal(o);
        if (refused == Refused::Own) levelsAboveTheSignal(c);
        array(VUSCOPE_VAL_ARRAY_AVERAGE, c);
        if (refusing) refusedFrequency(refused == Refused::Own ? c : both.c_str());
        if (then == Then::GainStep) {
            step(c, VUSCOPE_VAL_ARRAY_GAIN);
            result.average = array(VUSCOPE_VAL_ARRAY_AVERAGE, c);
            result.histogram = array(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, c);
        } else {
            levelsAboveTheSignal(c);
            step(c, VUSCOPE_VAL_LAST_ACQ_HISTOGRAM);
            step(c, VUSCOPE_VAL_BUTTERWORTH_FILTER);
            if (refusing) refusedFrequency(c);
            EXPECT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, c), 0) << errorText(vi);
            array(VUSCOPE_VAL_NO_MEASUREMENT, c);
            clear(VUSCOPE_VAL_ARRAY_AVERAGE, c);
            result.average = array(VUSCOPE_VAL_ARRAY_AVERAGE, c);
            result.record = raw(c);
        }
        vi = VI_NULL;
        return result;
    };
    const auto sum = [](const std::vector<ViReal64>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    ASSERT_EQ(vuDavuv3710_close(vi), 0);
    sessionClosed();
    for (const bool firstIsC : {true, false}) {
        const char* c = firstIsC ? "0" : "1";
        const char* o = firstIsC ? "1" : "0";
        for (const Refused refused : {Refused::Own, Refused::OtherBeside}) {
            for (const Then then : {Then::GainStep, Then::RefusedUnderStepsThenCleared}) {
                SCOPED_TRACE(std::string("c = ") + c + ", refused " +
                             std::to_string(static_cast<int>(refused)) + ", then " +
                             std::to_string(static_cast<int>(then)));
                const Result with = run(c, o, refused, then, true);
                if (then == Then::RefusedUnderStepsThenCleared) {
                    EXPECT_TRUE(isMeanOf(with.average, {with.record}));
                    continue;
                }
                // A session given the step first.
                TestDeviceSession session(GetParam());
                vi = session.vi;
                ASSERT_NE(vi, VI_NULL);
                ASSERT_NO_FATAL_FAILURE(acquire(0.0, 1, c));
                ASSERT_NO_FATAL_FAILURE(select(1, 0));
                EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, c, VUSCOPE_ATTR_MEAS_ARRAY_GAIN, 2.0), 0);
                ASSERT_NO_FATAL_FAILURE(step(c, VUSCOPE_VAL_ARRAY_GAIN));
                const std::vector<ViReal64> average = array(VUSCOPE_VAL_ARRAY_AVERAGE, c);
                const std::vector<ViReal64> histogram = array(VUSCOPE_VAL_VOLTAGE_HISTOGRAM, c);
                const std::vector<ViReal64> record = raw(c);
                vi = VI_NULL;
                if (GetParam().real) {
                    EXPECT_EQ(with.average, average);
                    EXPECT_EQ(with.histogram, histogram);
                } else {
                    // New noise at each fetch: the gained record's level.
                    EXPECT_EQ(with.average.size(), average.size());
                    EXPECT_NEAR(sum(with.average), 2.0 * sum(record), 0.1 * std::fabs(sum(record)) + 30.0);
                    EXPECT_EQ(sum(with.histogram), sum(histogram));
                }
            }
        }
    }
}

// A running step, a clear of it, a request of its id (status 0), and the
// next acquisition: the processed record is the same with and without that
// request, the step having held the current record alone from the clear.
TEST_P(RunningRecords, ARequestOfAStepAfterItsClearAddsNothing) {
    for (const ViInt32 function : {VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_TIME_HISTOGRAM,
                                   VUSCOPE_VAL_ARRAY_AVERAGE}) {
        for (const bool request : {false, true}) {
            SCOPED_TRACE(std::to_string(function) + (request ? ", requested" : ", not requested"));
            ASSERT_NO_FATAL_FAILURE(acquire(0.0));
            ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS));
            ASSERT_NO_FATAL_FAILURE(step("0", function));
            std::vector<std::vector<ViReal64>> records;
            std::vector<ViReal64> processed;
            for (const double offset : {0.0, 0.5}) {
                ASSERT_NO_FATAL_FAILURE(acquire(offset));
                records.push_back(raw());
                processed = array(VUSCOPE_VAL_NO_MEASUREMENT);
            }
            ASSERT_NO_FATAL_FAILURE(clear(function));
            if (request) array(function);
            ASSERT_NO_FATAL_FAILURE(acquire(1.0));
            records.push_back(raw());
            const std::vector<ViReal64> after = array(VUSCOPE_VAL_NO_MEASUREMENT);
            if (function == VUSCOPE_VAL_ARRAY_AVERAGE) {
                EXPECT_TRUE(isMeanOf(after, {records[1], records[2]}));
            } else if (function == VUSCOPE_VAL_VOLTAGE_HISTOGRAM) {
                EXPECT_EQ(std::accumulate(after.begin(), after.end(), 0.0), 2.0 * kSamples);
            } else {
                const double held = std::accumulate(processed.begin(), processed.end(), 0.0);
                EXPECT_LE(std::accumulate(after.begin(), after.end(), 0.0), held + kSamples);
            }
            ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        }
    }
}

// Three acquisitions at offsets 0, 0.5 and 1 V, each fetched and its
// average requested twice; between acquisition 1's requests a change of the
// steps (an identity step added, or one cleared), of the window, or of a
// setting no step reads: the average is that of the records as they are
// measured now, each once, and so is the accumulated histogram.
TEST_P(RunningRecords, AChangeBetweenTwoRequestsReplacesTheRecord) {
    enum class Change { IdentityStepAdded, IdentityStepCleared, Window, UnreadSetting };
    for (const Change change : {Change::IdentityStepAdded, Change::IdentityStepCleared,
                                Change::Window, Change::UnreadSetting}) {
        SCOPED_TRACE(static_cast<int>(change));
        ASSERT_NO_FATAL_FAILURE(acquire(0.0));
        ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ALL_MEASUREMENTS));
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MEAS_ARRAY_GAIN, 1.0), 0)
            << errorText(vi);
        if (change == Change::IdentityStepCleared) {
            ASSERT_NO_FATAL_FAILURE(step("0", VUSCOPE_VAL_ARRAY_GAIN));
        }
        std::vector<std::vector<ViReal64>> records;
        size_t window = kSamples;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            ASSERT_NO_FATAL_FAILURE(acquire(0.5 * k));
            records.push_back(raw());
            ASSERT_TRUE(isMeanOf(array(VUSCOPE_VAL_ARRAY_AVERAGE), records));
            hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM);
            if (k == 1) {
                if (change == Change::IdentityStepAdded) {
                    ASSERT_NO_FATAL_FAILURE(step("0", VUSCOPE_VAL_ARRAY_GAIN));
                } else if (change == Change::IdentityStepCleared) {
                    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
                } else if (change == Change::Window) {
                    ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 999));
                    window = 999;
                } else {
                    ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MEAS_ARRAY_GAIN, 3.0), 0)
                        << errorText(vi);
                }
            }
            for (auto& r : records) r.resize(std::min(r.size(), window));
            EXPECT_TRUE(isMeanOf(array(VUSCOPE_VAL_ARRAY_AVERAGE), records));
            // Acquisition 0 entered whole; the later ones in the window.
            EXPECT_EQ(hits(VUSCOPE_VAL_VOLTAGE_HISTOGRAM)[0],
                      static_cast<double>(kSamples + static_cast<size_t>(k) * window));
        }
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1));
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
    }
}

// Three records of one acquisition averaged together, then the window
// narrowed and the last record requested alone: it replaces what it gave,
// and the average is that of the records before it, as they entered, and of
// it as now measured.
TEST_P(RunningRecords, ARecordReplacedAloneAveragesItWithTheRecordsBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(acquire(0.5, 3));
    std::vector<std::vector<ViReal64>> records;
    for (ViInt64 k = 0; k < 3; ++k) {
        ASSERT_NO_FATAL_FAILURE(select(1, k));
        records.push_back(raw());
    }
    ASSERT_NO_FATAL_FAILURE(select(3, 0));
    const auto together = arrays(VUSCOPE_VAL_ARRAY_AVERAGE, 3);
    ASSERT_EQ(together.size(), 3u);
    EXPECT_TRUE(isMeanOf(together[2], records));
    ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 999));
    ASSERT_NO_FATAL_FAILURE(select(1, 2));
    for (auto& r : records) r.resize(999);
    EXPECT_TRUE(isMeanOf(array(VUSCOPE_VAL_ARRAY_AVERAGE), records));
    ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1));
    ASSERT_NO_FATAL_FAILURE(select(1, 0));
}

// Channel 0 multiplies by channel 1, whose array gain is 2: a step added to
// channel 1 (or cleared from it) between two requests of one acquisition
// reaches channel 0's product, as a session with the steps from the start
// gives it; so does a clear that restarts channel 1's running step.
TEST_P(RunningRecords, AStepOfTheOtherChannelReachesTheTwoChannelStep) {
    const auto setUp = [&](bool gainStep) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "1", VUSCOPE_ATTR_MEAS_ARRAY_GAIN, 2.0), 0)
            << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(step("0", VUSCOPE_VAL_MULTIPLY_CHANNELS));
        if (gainStep) {
            ASSERT_NO_FATAL_FAILURE(step("1", VUSCOPE_VAL_ARRAY_GAIN));
        }
        ASSERT_NO_FATAL_FAILURE(acquire(0.5, 1, "0,1"));
    };
    ASSERT_NO_FATAL_FAILURE(setUp(false));
    const ViReal64 plain = scalar(VUSCOPE_VAL_VOLTAGE_MAX);
    array(VUSCOPE_VAL_NO_MEASUREMENT);
    ASSERT_NO_FATAL_FAILURE(step("1", VUSCOPE_VAL_ARRAY_GAIN));
    const ViReal64 doubled = scalar(VUSCOPE_VAL_VOLTAGE_MAX);
    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "1"), 0) << errorText(vi);
    const ViReal64 again = scalar(VUSCOPE_VAL_VOLTAGE_MAX);

    ASSERT_EQ(vuDavuv3710_close(vi), 0);
    sessionClosed();
    TestDeviceSession fresh(GetParam());
    vi = fresh.vi;
    ASSERT_NE(vi, VI_NULL);
    ASSERT_NO_FATAL_FAILURE(setUp(true));
    const ViReal64 fromTheStart = scalar(VUSCOPE_VAL_VOLTAGE_MAX);
    if (GetParam().real) {
        EXPECT_EQ(doubled, fromTheStart);
        EXPECT_EQ(again, plain);
    } else {
        EXPECT_NEAR(doubled / plain, 2.0, 0.2);
        EXPECT_NEAR(fromTheStart / plain, 2.0, 0.2);
        EXPECT_NEAR(again / plain, 1.0, 0.1);
    }

    // Channel 1 averages as a step over three acquisitions; a clear of its
    // average restarts it with the current record alone, and channel 0's
    // product then takes channel 1's record as it now is.
    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
    ASSERT_NO_FATAL_FAILURE(step("1", VUSCOPE_VAL_ARRAY_AVERAGE));
    ASSERT_NO_FATAL_FAILURE(step("0", VUSCOPE_VAL_MULTIPLY_CHANNELS));
    std::vector<ViReal64> before;
    for (const double offset : {0.0, 1.0, 2.0}) {
        ASSERT_NO_FATAL_FAILURE(acquire(offset, 1, "0,1"));
        array(VUSCOPE_VAL_NO_MEASUREMENT, "1");
        before = array(VUSCOPE_VAL_NO_MEASUREMENT);
    }
    ASSERT_NO_FATAL_FAILURE(clear(VUSCOPE_VAL_ARRAY_AVERAGE, "1"));
    const std::vector<ViReal64> other = array(VUSCOPE_VAL_NO_MEASUREMENT, "1");
    const std::vector<ViReal64> product = array(VUSCOPE_VAL_NO_MEASUREMENT);
    const std::vector<ViReal64> own = raw();
    ASSERT_EQ(other.size(), own.size());
    std::vector<ViReal64> expected(own.size());
    for (size_t i = 0; i < own.size(); ++i) expected[i] = own[i] * other[i];
    if (GetParam().real) {
        EXPECT_TRUE(isMeanOf(product, {expected}));
    } else {
        // The noise of the simulated device's fetches, well inside 2 %.
        const auto mean = [](const std::vector<ViReal64>& v) {
            return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
        };
        EXPECT_NEAR(mean(product) / mean(expected), 1.0, 0.02);
    }
    EXPECT_NE(product, before);
    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
    vi = VI_NULL;
}

// The statistics count once per acquired record: a setting no measurement
// of them reads written between requests adds nothing.
TEST_P(RunningRecords, TheStatisticsCountOncePerRecord) {
    ASSERT_NO_FATAL_FAILURE(acquire(0.0));
    std::vector<ViInt32> counts;
    for (const double gain : {1.0, 2.0, 3.0}) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MEAS_ARRAY_GAIN, gain), 0)
            << errorText(vi);
        counts.push_back(stats(VUSCOPE_VAL_VOLTAGE_MAX).count[0]);
    }
    EXPECT_EQ(counts, (std::vector<ViInt32>{1, 1, 1}));
    ASSERT_NO_FATAL_FAILURE(acquire(0.5));
    EXPECT_EQ(stats(VUSCOPE_VAL_VOLTAGE_MAX).count[0], 2);
}

// Several records per acquisition: the average takes every record once, in
// record order, and each waveform's result is read after its own record.
TEST_P(RunningRecords, TheAverageTakesEveryRecordInOrder) {
    std::vector<std::vector<ViReal64>> records;
    for (const double offset : {0.0, 1.0}) {
        ASSERT_NO_FATAL_FAILURE(acquire(offset, 3));
        ASSERT_NO_FATAL_FAILURE(select(1, 0));
        std::vector<std::vector<ViReal64>> acquired;
        for (ViInt64 r = 0; r < 3; ++r) {
            ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, r));
            acquired.push_back(raw());
        }
        ASSERT_NO_FATAL_FAILURE(select(3));
        std::vector<std::vector<ViReal64>> entered = records;
        for (const auto& average : arrays(VUSCOPE_VAL_ARRAY_AVERAGE, 3)) {
            entered.push_back(acquired[entered.size() - records.size()]);
            EXPECT_TRUE(isMeanOf(average, entered));
        }
        // Asked again, every waveform reads the average right after its record entered.
        std::vector<std::vector<ViReal64>> again = records;
        for (const auto& average : arrays(VUSCOPE_VAL_ARRAY_AVERAGE, 3)) {
            again.push_back(acquired[again.size() - records.size()]);
            EXPECT_TRUE(isMeanOf(average, again));
        }
        records = entered;
    }
    ASSERT_NO_FATAL_FAILURE(select(1, 0));
}

INSTANTIATE_TEST_SUITE_P(OnBothDevices, RunningRecords,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace runningrecords
