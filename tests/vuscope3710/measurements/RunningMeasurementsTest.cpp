// The running measurements (the array average and the accumulating
// histograms) take each waveform once, whether they run as processing steps
// or as measurements, and a length query changes nothing that a later
// computation reads: it runs no step, and refuses what the computation
// refuses for reasons of the record length and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MeasLibFixture.h"

namespace {

class RunningMeasurementsTest : public meastest::MeasLibFixture {
  protected:
    // The length query of id: its status and the length.
    static std::pair<int32_t, uint32_t> length(measLib& l, uint32_t id) {
        uint32_t count = 0;
        double firstX = -1, increment = -1;
        const int32_t status = l.computeArray(id, 0, nullptr, &count, &firstX, &increment);
        return {status, count};
    }
    std::pair<int32_t, uint32_t> length(uint32_t id) { return length(lib, id); }
    // Every value of the record, constant v.
    static std::vector<double> constant(double v) { return std::vector<double>(8, v); }
    // The average's rule: x averaged into a (of the waveforms before it; none
    // when a is empty), each sample stepping a := a + (x − a) / k, in halves
    // where x − a is not finite; its length the least of the two. Where a
    // and the step are both NaN the step's stands, the record's NaN quieted
    // (an addition of two NaNs may give either, as the compiler orders it).
    static void foldIn(std::vector<double>& a, double& waveforms, const std::vector<double>& x) {
        if (waveforms == 0) a.assign(x.size(), 0.0);
        a.resize(std::min(a.size(), x.size()));
        waveforms += 1;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::isfinite(x[i] - a[i])) {
                a[i] = a[i] + (x[i] - a[i]) / waveforms;
            } else {
                const double step = (0.5 * x[i] - 0.5 * a[i]) / (0.5 * waveforms);
                a[i] = std::isnan(step) ? step : a[i] + step;
            }
        }
    }
    // Whether got holds the values of expected, bit for bit (the first
    // difference is reported).
    static testing::AssertionResult sameBits(const std::vector<double>& got,
                                             const std::vector<double>& expected) {
        if (got.size() != expected.size())
            return testing::AssertionFailure() << got.size() << " values for " << expected.size();
        const auto hex = [](double v) {
            std::ostringstream text;
            text << std::hex << std::bit_cast<uint64_t>(v);
            return text.str();
        };
        for (std::size_t i = 0; i < got.size(); ++i)
            if (std::bit_cast<uint64_t>(got[i]) != std::bit_cast<uint64_t>(expected[i]))
                return testing::AssertionFailure()
                       << "sample " << i << ": " << hex(got[i]) << " for " << hex(expected[i]);
        return testing::AssertionSuccess();
    }
};

// The running average as a step, as a measurement, or both: records 1, 2 and
// 3, each measured through the processed record and then the average (twice,
// and once more after a change of settings): the average of the records
// taken, 1, 1.5 and 2, and 3 waveforms counted.
TEST_F(RunningMeasurementsTest, TheAverageTakesEachWaveformOnce) {
    struct Case {
        const char* name;
        std::vector<uint32_t> steps;
        double processedScale;  // the processed record over the average
    };
    const Case cases[] = {
        {"a measurement", {}, 0.0},
        {"a step", {4016}, 1.0},
        {"a step, then a gain of 2", {4016, 4026}, 2.0},
        {"a step twice", {4016, 4016}, 1.0},
    };
    const double averages[] = {1.0, 1.5, 2.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lib.settings.arrayGain = 2.0;
        for (const uint32_t step : c.steps) ASSERT_EQ(lib.addProcessingStep(step), 0);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            load(constant(k + 1.0));
            const Array processed = array(4000);
            ASSERT_EQ(processed.status, 0);
            if (c.processedScale != 0.0) {
                EXPECT_EQ(processed.values, constant(c.processedScale * averages[k]));
            }
            EXPECT_EQ(array(4016).values, constant(averages[k]));
            EXPECT_EQ(array(4016).values, constant(averages[k]));
            lib.settings.arrayOffset += 1.0;  // read by no step above
            EXPECT_EQ(array(4016).values, constant(averages[k]));
            EXPECT_EQ(value(4016), k + 1.0) << "waveforms averaged";
        }
        lib.clearProcessingSteps();
        // A waveform not taken yet: the clear leaves nothing.
        lib.markNewWaveform();
        ASSERT_EQ(lib.clearStats(10000), 0);
        lib.settings = measSettings{};
    }
}

// After a clear of its statistics the average restarts with the current
// waveform alone, as a measurement and as a step that holds it, and each
// later waveform enters once; a waveform it did not take leaves it empty.
TEST_F(RunningMeasurementsTest, AClearRestartsTheAverage) {
    load(constant(1.0));
    ASSERT_EQ(array(4016).status, 0);
    load(constant(2.0));
    ASSERT_EQ(array(4016).values, constant(1.5));
    ASSERT_EQ(lib.clearStats(4016), 0);
    EXPECT_EQ(array(4016).values, constant(2.0));
    EXPECT_EQ(value(4016), 1.0);
    load(constant(4.0));
    EXPECT_EQ(array(4016).values, constant(3.0));

    ASSERT_EQ(lib.clearStats(4016), 0);
    ASSERT_EQ(lib.addProcessingStep(4016), 0);
    EXPECT_EQ(array(4000).values, constant(4.0));
    load(constant(8.0));
    EXPECT_EQ(array(4000).values, constant(6.0));
    load(constant(6.0));
    EXPECT_EQ(array(4000).values, constant(6.0));
    EXPECT_EQ(array(4016).values, constant(6.0));

    load(constant(3.0));
    ASSERT_EQ(lib.clearStats(4016), 0);
    load(constant(5.0));
    EXPECT_EQ(array(4000).values, constant(5.0));
}

// The same sequence of records and requests with and without length queries
// before each request (of the processed record, of the running measurements,
// on samples fetched or on a record not fetched): every result is the same,
// the length queries answer what the request then delivers.
TEST_F(RunningMeasurementsTest, LengthQueriesChangeNothing) {
    struct Case {
        const char* name;
        std::vector<uint32_t> steps;
        std::vector<uint32_t> requests;
    };
    const Case cases[] = {
        {"average step", {4016}, {4000, 4016}},
        {"time then voltage histogram steps", {4005, 4004}, {4000, 4004, 4005}},
        {"voltage histogram step", {4004}, {4000, 4004}},
        {"interpolation then average", {4011, 4016}, {4000, 4016, 4011}},
        {"no step", {}, {4016, 4004, 4005, 4001}},
    };
    const auto record = [](int k) {
        return meastest::generate(64, [k](int i) { return 0.1 * k + std::sin(i / 5.0); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> runs[2];
        for (int run = 0; run < 2; ++run) {
            measArray ownSamples;
            measLib l(&ownSamples);
            l.settings.timeHistogramLowTime = 0.0;
            l.settings.timeHistogramHighTime = 64e-3;
            l.settings.timeHistogramLowVolts = -0.5;
            l.settings.timeHistogramHighVolts = 0.5;
            l.settings.voltageHistogramLow = -2.0;
            l.settings.voltageHistogramHigh = 2.0;
            for (const uint32_t step : c.steps) ASSERT_EQ(l.addProcessingStep(step), 0);
            for (int k = 0; k < 4; ++k) {
                if (run == 1) {
                    // A record not fetched first, then the one fetched.
                    l.markRecordNotFetched(64, 1e-3);
                    for (const uint32_t id : c.requests) EXPECT_EQ(length(l, id).first, 0);
                }
                load(ownSamples, l, record(k), 0.0, 1e-3);
                for (const uint32_t id : c.requests) {
                    SCOPED_TRACE(id);
                    std::pair<int32_t, uint32_t> queried{0, 0};
                    if (run == 1) queried = length(l, id);
                    const Array a = array(l, id);
                    ASSERT_EQ(a.status, 0);
                    if (run == 1) {
                        EXPECT_EQ(queried.first, 0);
                        EXPECT_EQ(queried.second, a.values.size());
                    }
                    runs[run].push_back(a.values);
                }
            }
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (size_t i = 0; i < runs[0].size(); ++i)
            EXPECT_EQ(runs[0][i], runs[1][i]) << "result " << i;
    }
}

// A length query refuses, with the code and naming the step, what the
// computation of the record refuses for reasons of its length and the
// settings; it computes no value: the average step takes the record once,
// at the computation.
TEST_F(RunningMeasurementsTest, ALengthQueryRefusesWhatTheComputationRefuses) {
    struct Case {
        const char* name;
        std::function<void(measSettings&)> set;
        std::vector<uint32_t> steps;
        std::vector<uint32_t> partnerSteps;
        int samples;
        uint32_t id;
        int32_t status;
        uint32_t failedStep;
        uint32_t partnerFailedStep;
    };
    const Case cases[] = {
        {"histogram of one sample", [](measSettings&) {}, {}, {}, 1, 4001, 2, 0, 0},
        {"histogram step of one sample", [](measSettings&) {}, {4016, 4001}, {}, 1, 4000, 2, 2, 0},
        {"interpolation of order 3 over 3 samples",
         [](measSettings& s) { s.polynomialInterpolationOrder = 3; },
         {},
         {},
         3,
         4011,
         21,
         0,
         0},
        {"interpolation step of order 3 over 3 samples",
         [](measSettings& s) { s.polynomialInterpolationOrder = 3; },
         {4011},
         {},
         3,
         4000,
         21,
         1,
         0},
        {"interpolation step leaving no sample",
         [](measSettings& s) { s.interpolationSamplingFactor = 0.01; },
         {4011},
         {},
         64,
         4000,
         7,
         1,
         0},
        {"derivative step of two", [](measSettings&) {}, {4026, 4007}, {}, 2, 4000, 7, 2, 0},
        {"spectrum of one sample", [](measSettings&) {}, {}, {}, 1, 4003, 49, 0, 0},
        {"dB spectrum of four samples", [](measSettings&) {}, {}, {}, 4, 4019, 49, 0, 0},
        {"FIR of more taps than samples plus one",
         [](measSettings& s) { s.filterTaps = 9; },
         {},
         {},
         7,
         4021,
         36,
         0,
         0},
        {"voltage histogram of bounds out of order",
         [](measSettings& s) { s.voltageHistogramLow = s.voltageHistogramHigh; },
         {},
         {},
         8,
         4004,
         44,
         0,
         0},
        {"partner's derivative of one sample",
         [](measSettings&) {},
         {4015},
         {4007},
         1,
         4000,
         7,
         1,
         1},
        {"unknown id", [](measSettings&) {}, {}, {}, 8, 4099, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int notFetched = 0; notFetched < 2; ++notFetched) {
            SCOPED_TRACE(notFetched != 0 ? "record not fetched" : "samples fetched");
            measArray ownSamples, partnerSamples;
            measLib l(&ownSamples), partner(&partnerSamples);
            l.settings.partner = &partner;
            partner.settings.partner = &l;
            c.set(l.settings);
            for (const uint32_t step : c.partnerSteps)
                ASSERT_EQ(partner.addProcessingStep(step), 0);
            for (const uint32_t step : c.steps) ASSERT_EQ(l.addProcessingStep(step), 0);
            const std::vector<double> values =
                meastest::generate(c.samples, [](int i) { return i; });
            load(partnerSamples, partner, values, 0.0, 1e-3);
            if (notFetched != 0) {
                l.markRecordNotFetched(static_cast<uint32_t>(c.samples), 1e-3);
                partner.markRecordNotFetched(static_cast<uint32_t>(c.samples), 1e-3);
            } else {
                load(ownSamples, l, values, 0.0, 1e-3);
            }
            EXPECT_EQ(length(l, c.id).first, c.status);
            EXPECT_EQ(l.failedProcessingStep(), c.failedStep);
            EXPECT_EQ(l.partnerFailedProcessingStep(), c.partnerFailedStep);
            if (notFetched != 0) load(ownSamples, l, values, 0.0, 1e-3);
            EXPECT_EQ(array(l, c.id).status, c.status);
            EXPECT_EQ(l.failedProcessingStep(), c.failedStep);
            EXPECT_EQ(l.partnerFailedProcessingStep(), c.partnerFailedStep);
        }
    }
}

// Records with their identity (acquisition, record number): one fetched
// again enters nothing more and answers what was held right after it
// entered, one fetched again with other values replaces what it gave, in
// the average, the accumulated histogram and the statistics alike; a change
// of the steps runs them again over the acquired record and replaces it the
// same way.
TEST_F(RunningMeasurementsTest, ARecordFetchedAgainKeepsItsPlace) {
    const auto fetch = [&](uint64_t acquisition, int64_t record, double v) {
        load(constant(v));
        lib.markAcquiredRecord(acquisition, record);
    };
    const auto count = [&](uint32_t id) {
        double value = 0, mean = 0, stdev = 0, min = 0, max = 0;
        int32_t n = 0;
        EXPECT_EQ(lib.computeStatistics(id, &value, &mean, &stdev, &min, &max, &n), 0);
        return n;
    };
    const auto hits = [&] {
        const Array h = array(4004);
        double sum = 0.0;
        for (double c : h.values) sum += c;
        return sum;
    };
    fetch(1, 0, 1.0);
    EXPECT_EQ(array(4016).values, constant(1.0));
    EXPECT_EQ(hits(), 8.0);
    EXPECT_EQ(count(6), 1);
    fetch(1, 1, 3.0);
    EXPECT_EQ(array(4016).values, constant(2.0));
    EXPECT_EQ(hits(), 16.0);
    EXPECT_EQ(count(6), 2);
    fetch(1, 0, 1.0);  // again, as it was
    EXPECT_EQ(array(4016).values, constant(1.0));
    EXPECT_EQ(hits(), 8.0);
    EXPECT_EQ(count(6), 1);
    fetch(1, 0, 5.0);  // again, other values: they replace the record's
    EXPECT_EQ(array(4016).values, constant(5.0));
    EXPECT_EQ(hits(), 8.0);
    EXPECT_EQ(count(6), 1);
    fetch(1, 1, 3.0);  // record 1 again, after the replaced record 0
    EXPECT_EQ(array(4016).values, constant(4.0));
    EXPECT_EQ(hits(), 16.0);
    EXPECT_EQ(count(6), 2);
    fetch(2, 0, 2.0);  // the next acquisition
    for (double v : array(4016).values) EXPECT_NEAR(v, 10.0 / 3.0, 1e-15);
    EXPECT_EQ(count(6), 3);

    // A gain of 2 added runs the steps again over the acquired record: the
    // record 2.0 the average took becomes 4.0.
    lib.settings.arrayGain = 2.0;
    ASSERT_EQ(lib.addProcessingStep(4026), 0);
    EXPECT_EQ(array(4016).values, constant(4.0));
    EXPECT_EQ(array(4000).values, constant(4.0));
    EXPECT_EQ(count(6), 3);
    lib.clearProcessingSteps();
    for (double v : array(4016).values) EXPECT_NEAR(v, 10.0 / 3.0, 1e-15);
    EXPECT_EQ(array(4000).values, constant(2.0));
}

// Records of other lengths in the accumulated histograms: longer ones in a
// later acquisition (whose records take the room the former acquisition's
// left) and a record replaced by a longer one; every sample counts once.
TEST_F(RunningMeasurementsTest, LongerRecordsEnterTheHistogramsWhole) {
    struct Step {
        uint64_t acquisition;
        int64_t record;
        std::size_t samples;
        double hits;  // the histogram's after the step
    };
    const Step steps[] = {
        {1, 0, 8, 8}, {1, 1, 4, 12}, {2, 0, 16, 28}, {2, 1, 40, 68}, {2, 1, 64, 92}, {3, 0, 200, 292},
    };
    for (const uint32_t id : {4004u, 4005u}) {
        SCOPED_TRACE(id);
        measArray s;
        measLib l(&s);
        for (const Step& step : steps) {
            load(s, l, std::vector<double>(step.samples, 1.0), 0.0, 1e-6);
            l.markAcquiredRecord(step.acquisition, step.record);
            const Array got = array(l, id);
            ASSERT_EQ(got.status, 0);
            double hits = 0.0;
            for (double h : got.values) hits += h;
            EXPECT_EQ(hits, step.hits) << "acquisition " << step.acquisition << ", record " << step.record;
        }
    }
}

// Two records of an acquisition in an accumulated histogram, then the bins
// laid out anew by a clear (another count, other bounds, other volt bounds
// of the time histogram) and the earlier record asked again: the clear kept
// the current record, which enters the new bins from its samples, and the
// earlier record enters after it; the histogram is that of a library given
// the two records in that order under the new settings.
TEST_F(RunningMeasurementsTest, AClearThatLaysTheBinsOutAnewKeepsTheCurrentRecord) {
    struct Case {
        const char* name;
        uint32_t id;
        std::function<void(measSettings&)> change;
        double hits;
    };
    const Case cases[] = {
        {"voltage, bin count", 4004, [](measSettings& s) { s.voltageHistogramSize = 128; }, 16},
        {"voltage, bounds", 4004, [](measSettings& s) { s.voltageHistogramLow = -5.0; }, 16},
        {"time, bin count", 4005, [](measSettings& s) { s.timeHistogramSize = 128; }, 16},
        // Record 1 (3 V) leaves the volt bounds, record 0 (1 V) stays.
        {"time, volt bounds", 4005, [](measSettings& s) { s.timeHistogramHighVolts = 2.0; }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto take = [&](measArray& s, measLib& l, int64_t record) {
            load(s, l, constant(record == 0 ? 1.0 : 3.0), 0.0, 1e-6);
            l.markAcquiredRecord(1, record);
            return array(l, c.id);
        };
        measArray s;
        measLib l(&s);
        take(s, l, 0);
        take(s, l, 1);
        c.change(l.settings);
        ASSERT_EQ(l.clearStats(c.id), 0);
        const Array got = take(s, l, 0);
        ASSERT_EQ(got.status, 0);
        double hits = 0.0;
        for (double h : got.values) hits += h;
        EXPECT_EQ(hits, c.hits);

        measArray freshSamples;
        measLib fresh(&freshSamples);
        c.change(fresh.settings);
        take(freshSamples, fresh, 1);
        const Array want = take(freshSamples, fresh, 0);
        EXPECT_EQ(got.values, want.values);
        EXPECT_EQ(got.firstX, want.firstX);
        EXPECT_EQ(got.increment, want.increment);
    }
}

// A record fetched again at another length replaces what it gave, whether
// the average is a step or a measurement: the average (the processed record,
// for a step) then has the new length, wider or narrower, and the length
// query before it answers that length.
TEST_F(RunningMeasurementsTest, ARecordAtAnotherLengthGivesTheAverageItsLength) {
    struct Case {
        const char* name;
        bool step;
        uint32_t first, again;
    };
    const Case cases[] = {
        {"measurement, wider", false, 4, 9},
        {"measurement, narrower", false, 9, 4},
        {"step, wider", true, 4, 9},
        {"step, narrower", true, 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        measArray s;
        measLib l(&s);
        if (c.step) {
            ASSERT_EQ(l.addProcessingStep(4016), 0);
        }
        const uint32_t id = c.step ? 4000 : 4016;
        for (const uint32_t n : {c.first, c.again}) {
            const std::vector<double> record = meastest::generate(static_cast<int>(n), [](int i) { return 1.0 + i; });
            load(s, l, record, 0.0, 1e-3);
            l.markAcquiredRecord(1, 0);
            EXPECT_EQ(length(l, id).second, n);
            EXPECT_EQ(array(l, id).values, record);
        }
    }
}

// The average's first waveform is the fold from an average of zeros, bit for
// bit, however it is taken: in the pass that copies the record (given whole,
// or into an array too small for it), asked again, and folded again from the
// record's copy when a later record of the acquisition is replaced, and
// when the record is asked again after it (the caller's array written in
// that pass). A zero of either sign
// gives +0, a NaN keeps its sign and payload (quieted; a signalling one
// raises the invalid flag, and the fold itself takes the record), and
// infinities, subnormals and values near the largest stay. Each row's value
// sits at every place of a pair of samples and of the samples after the
// last pair, in a short record and in one whose copy is written past the
// caches.
TEST_F(RunningMeasurementsTest, TheFirstRecordIsItsFoldFromZeros) {
    const auto bits = [](uint64_t b) { return std::bit_cast<double>(b); };
    struct Row {
        const char* name;
        std::vector<double> values;  // each in turn, between ordinary ones
    };
    const std::vector<Row> rows = {
        {"zeros", {0.0, -0.0}},
        {"quiet NaNs",
         {bits(0x7ff8000000000000u), bits(0xfff800000000abcdu), bits(0x7ffc000000000001u)}},
        {"signalling NaNs", {bits(0x7ff0000000000001u), bits(0xfff4000000000123u)}},
        {"infinities", {INFINITY, -INFINITY}},
        {"subnormals", {bits(1), bits(0x800fffffffffffffu), -DBL_MIN, DBL_MIN}},
        {"largest", {DBL_MAX, -DBL_MAX, -0.75e308, 1e308}},
        {"all of them",
         {-0.0, bits(0xfff800000000abcdu), INFINITY, bits(1), -DBL_MAX, 0.0,
          bits(0x7ff0000000000001u), -INFINITY, bits(0x800fffffffffffffu), DBL_MAX}},
    };
    for (const Row& row : rows) {
        for (const uint32_t n : {11u, 70001u}) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << n << " samples");
            std::size_t next = 0;
            const std::vector<double> record = meastest::generate(static_cast<int>(n), [&](int i) {
                return i % 3 == 1 ? 1.5 - 1e-3 * i : row.values[next++ % row.values.size()];
            });
            std::vector<double> expected;
            double waveforms = 0;
            foldIn(expected, waveforms, record);
            for (const bool whole : {true, false}) {
                SCOPED_TRACE(whole ? "given whole" : "into a smaller array");
                measArray s;
                measLib l(&s);
                load(s, l, record, 0.5, 1e-6);
                l.markAcquiredRecord(1, 0);
                const uint32_t room = whole ? n : n - 1;
                const Array first = array(l, 4016, room);
                ASSERT_EQ(first.status, 0);
                EXPECT_TRUE(sameBits(first.values,
                                     std::vector<double>(expected.begin(), expected.begin() + room)));
                EXPECT_EQ(first.firstX, 0.5);
                EXPECT_EQ(first.increment, 1e-6);
                EXPECT_TRUE(sameBits(array(l, 4016, n).values, expected)) << "asked again";
                EXPECT_EQ(scalar(l, 4016).value, 1.0);
                // Record 1, record 1 replaced (the average taken again from
                // record 0's copy; the replacing values' steps leave the
                // range beside the largest ones, here and there in a long
                // record), then record 0 again (its average right after it,
                // from its copy, the caller's array written in that pass).
                const int length = static_cast<int>(n);
                const auto later = meastest::generate(length, [](int i) { return 0.25 * i; });
                const auto replaced = meastest::generate(
                    length, [](int i) { return i % 5 == 0 ? -DBL_MAX : -2.0 + i; });
                load(s, l, later, 0.5, 1e-6);
                l.markAcquiredRecord(1, 1);
                ASSERT_EQ(array(l, 4016, n).status, 0);
                load(s, l, replaced, 0.5, 1e-6);
                l.markAcquiredRecord(1, 1);
                std::vector<double> both = expected;
                double two = 1;
                foldIn(both, two, replaced);
                EXPECT_TRUE(sameBits(array(l, 4016, n).values, both)) << "record 1 replaced";
                EXPECT_EQ(scalar(l, 4016).value, 2.0);
                load(s, l, record, 0.5, 1e-6);
                l.markAcquiredRecord(1, 0);
                EXPECT_TRUE(sameBits(array(l, 4016, n).values, expected)) << "record 0 again";
            }
        }
    }
}

// Where the average and the record both hold a NaN, the average takes the
// record's, quieted, whether the samples' block was stepped plainly or (a
// neighbour's step leaving the range, the largest values of both signs
// meeting) the careful way: in the record's own pass, folded again from the
// records' copies (the record asked again, its array written in that pass),
// and as the first record of another acquisition. A NaN pair sits in each
// block of samples, the first block's beside the neighbour.
TEST_F(RunningMeasurementsTest, TwoNaNsGiveTheRecordsWhateverItsNeighbours) {
    const auto bits = [](uint64_t b) { return std::bit_cast<double>(b); };
    const auto hex = [](uint64_t b) {
        std::ostringstream text;
        text << std::hex << b;
        return text.str();
    };
    struct Taking {
        uint64_t acquisition;
        int64_t record;
        bool second;  // the second record's values, else the first's
    };
    struct Way {
        const char* name;
        std::vector<Taking> takings;  // each one asked; the last one checked
    };
    const std::vector<Way> ways = {
        {"in its pass", {{1, 0, false}, {1, 1, true}}},
        {"folded again from the copies", {{1, 0, false}, {1, 1, true}, {1, 0, false}, {1, 1, true}}},
        {"at another acquisition", {{1, 0, false}, {2, 0, true}}},
    };
    constexpr std::size_t kLength = 600, kFirst = 10, kSecond = 530, kNeighbour = 20;
    for (const uint64_t nan : {0xfff8000000001234u, 0x7ff0000000000567u}) {  // quiet, signalling
        for (const bool neighbour : {false, true}) {
            for (const Way& way : ways) {
                SCOPED_TRACE(testing::Message() << std::hex << nan << (neighbour ? ", a neighbour" : "")
                                                << ", " << way.name);
                std::vector<double> first(kLength, 1.0), second(kLength, 2.0);
                first[kFirst] = first[kSecond] = bits(0x7ff800000000abcdu);
                second[kFirst] = second[kSecond] = bits(nan);
                if (neighbour) {
                    first[kNeighbour] = DBL_MAX;
                    second[kNeighbour] = -DBL_MAX;
                }
                std::vector<double> expected;
                double waveforms = 0;
                foldIn(expected, waveforms, first);
                foldIn(expected, waveforms, second);
                measArray s;
                measLib l(&s);
                Array got;
                for (const Taking& t : way.takings) {
                    load(s, l, t.second ? second : first);
                    l.markAcquiredRecord(t.acquisition, t.record);
                    got = array(l, 4016, kLength);
                    ASSERT_EQ(got.status, 0);
                }
                const uint64_t quieted = nan | 0x0008000000000000u;
                EXPECT_EQ(hex(std::bit_cast<uint64_t>(got.values[kFirst])), hex(quieted));
                EXPECT_EQ(hex(std::bit_cast<uint64_t>(got.values[kSecond])), hex(quieted));
                EXPECT_TRUE(sameBits(got.values, expected));
            }
        }
    }
}

// The average against a direct model of its rule, bit for bit: seeded
// sequences of acquisitions of one or several records, records fetched
// again with the same values, with other values and with another length,
// clears of the average and of all, and requests between, on records of
// noise, of magnitudes near the largest double (whose differences leave the
// range and are taken in halves), of the largest double itself, of
// subnormals, of zeros of either sign and of large finite values. The model
// averages the records taken (the latest input of each record of the
// current acquisition in its place, earlier acquisitions' as they were; a
// clear keeps the current record when it was taken) from the first up to
// the record requested (a record requested again answers the average right
// after it entered), each
// sample stepping a := a + (x − a) / k, in halves where x − a is not finite;
// its length the least of the records', its x axis the first record's.
// Length queries before a request, of the samples or of a record not
// fetched yet, answer the length the request then delivers. The same with
// the library told before each write of the samples (as the driver tells
// it), where the record it took may stay in the samples.
TEST_F(RunningMeasurementsTest, TheAverageIsItsRuleBitForBit) {
    struct Taken {
        int64_t record;
        std::vector<double> values;
        double firstX, increment;
    };
    struct Record {
        std::vector<double> values;
        double firstX, increment;
    };
    // The model's average after record of the records taken (the current
    // acquisition's from start), and the waveforms in it.
    const auto model = [](const std::vector<Taken>& taken, std::size_t start, int64_t record) {
        std::size_t upTo = taken.size();  // the records up to the current one
        for (std::size_t i = start; i < taken.size(); ++i)
            if (taken[i].record == record) upTo = i + 1;
        std::vector<double> a;
        double waveforms = 0;
        for (std::size_t j = 0; j < upTo; ++j) foldIn(a, waveforms, taken[j].values);
        return std::make_pair(a, waveforms);
    };
    // The records taken once the current record is (its latest input).
    const auto takenWith = [](std::vector<Taken> taken, std::size_t start, Taken entry) {
        bool replaced = false;
        for (std::size_t i = start; i < taken.size(); ++i)
            if (taken[i].record == entry.record) {
                taken[i] = entry;
                replaced = true;
            }
        if (!replaced) taken.push_back(std::move(entry));
        return taken;
    };
    for (const bool told : {false, true}) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (told ? ", told of writes" : ""));
            measArray s;
            measLib l(&s);
            if (told) l.tellSamplesChanges();
            std::mt19937_64 random(seed);
            const auto pick = [&](uint64_t k) { return random() % k; };
            const auto makeRecord = [&](uint32_t n) {
                std::uniform_real_distribution<double> u(-1.0, 1.0);
                const auto kind = pick(6);
                Record r{std::vector<double>(n), 0.5 * static_cast<double>(pick(3)),
                         1e-6 * static_cast<double>(1 + pick(2))};
                for (double& v : r.values) {
                    switch (pick(4) == 0 ? pick(6) : kind) {
                        case 0: v = u(random); break;
                        case 1: v = u(random) * 1e308; break;
                        case 2: v = pick(2) != 0 ? DBL_MAX : -DBL_MAX; break;
                        case 3: v = u(random) * 1e-310; break;
                        case 4: v = pick(2) != 0 ? 0.0 : -0.0; break;
                        default: v = u(random) * 1e300; break;
                    }
                }
                return r;
            };
            std::vector<Taken> taken;          // the records averaged, in order
            std::size_t acquisitionStart = 0;  // the first of them of the current acquisition
            uint64_t acquisition = 1;
            int64_t record = 0, records = 1;
            uint32_t length = 17;
            Record current = makeRecord(length);
            // The fetch of the current record, asked its length first (not
            // fetched) when query.
            const auto fetch = [&](bool query) {
                if (query) {
                    const Taken entry{record, current.values, current.firstX, current.increment};
                    const auto expected =
                        model(takenWith(taken, acquisitionStart, entry), acquisitionStart, record).first;
                    l.markAcquiredRecordNotFetched(static_cast<uint32_t>(current.values.size()),
                                                   current.increment, acquisition, record);
                    const auto asked = RunningMeasurementsTest::length(l, 4016);
                    EXPECT_EQ(asked.first, 0);
                    EXPECT_EQ(asked.second, expected.size()) << "not fetched";
                }
                load(s, l, current.values, current.firstX, current.increment);
                l.markAcquiredRecord(acquisition, record);
            };
            fetch(false);
            bool takenCurrent = false;
            for (int op = 0; op < 200; ++op) {
                SCOPED_TRACE(op);
                const auto kind = pick(10);
                if (kind < 2) {  // the next acquisition
                    ++acquisition;
                    record = 0;
                    records = 1;
                    acquisitionStart = taken.size();
                    current = makeRecord(length);
                    fetch(pick(2) != 0);
                    takenCurrent = false;
                } else if (kind < 4) {  // its next record
                    record = records++;
                    current = makeRecord(length);
                    fetch(pick(2) != 0);
                    takenCurrent = false;
                } else if (kind < 7) {
                    // a record of it again: the same values, others, or another length
                    record = static_cast<int64_t>(pick(static_cast<uint64_t>(records)));
                    bool same = false;
                    for (std::size_t i = acquisitionStart; i < taken.size(); ++i)
                        if (taken[i].record == record && kind == 4) {
                            current = Record{taken[i].values, taken[i].firstX, taken[i].increment};
                            same = true;
                        }
                    if (!same) {
                        if (kind == 6) length = 12 + static_cast<uint32_t>(pick(10));
                        current = makeRecord(length);
                    }
                    fetch(pick(2) != 0);
                    takenCurrent = false;
                } else if (kind < 8) {  // a clear keeps the current record when it was taken
                    ASSERT_EQ(l.clearStats(pick(2) != 0 ? 4016 : 10000), 0);
                    std::vector<Taken> kept;
                    for (std::size_t i = acquisitionStart; i < taken.size(); ++i)
                        if (taken[i].record == record) kept.push_back(taken[i]);
                    taken = kept;
                    acquisitionStart = 0;
                } else {  // a request: the current record taken, then the model's average
                    const auto asked = RunningMeasurementsTest::length(l, 4016);
                    if (!takenCurrent) {
                        taken = takenWith(taken, acquisitionStart,
                                          Taken{record, current.values, current.firstX, current.increment});
                        takenCurrent = true;
                    }
                    const auto [a, waveforms] = model(taken, acquisitionStart, record);
                    const Array got = array(l, 4016);
                    ASSERT_EQ(got.status, 0);
                    ASSERT_EQ(got.values.size(), a.size());
                    EXPECT_EQ(asked.first, 0);
                    EXPECT_EQ(asked.second, a.size()) << "length asked first";
                    for (std::size_t i = 0; i < a.size(); ++i)
                        ASSERT_EQ(std::bit_cast<uint64_t>(got.values[i]), std::bit_cast<uint64_t>(a[i]))
                            << "sample " << i << ": " << got.values[i] << " for " << a[i];
                    EXPECT_EQ(got.firstX, taken.front().firstX);
                    EXPECT_EQ(got.increment, taken.front().increment);
                    const Scalar averaged = scalar(l, 4016);
                    EXPECT_EQ(averaged.value, waveforms);
                }
            }
        }
    }
}

}  // namespace
