// A request that fails after some of its records were measured takes back
// what it entered: the running measurements (the accumulating histograms,
// the average, as measurements and as steps) and the statistics then answer
// every later request as a library that never saw it does, the record a
// clear keeps included, and the records it fetched are measured again.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "MeasLibFixture.h"
#include "measurements/HistogramMeasurements.h"

namespace requestrollback {
namespace {

// A library the driver's way: each record fetched into the request's own
// samples, marked with its acquisition and number.
struct Library {
    void take(uint64_t acquisition, int64_t record) {
        const std::vector<double> values = meastest::generate(
            64, [&](int i) { return std::sin(0.3 * i + static_cast<double>(record)) + 0.1 * static_cast<double>(acquisition); });
        input.allocate(static_cast<uint32_t>(values.size()));
        std::copy(values.begin(), values.end(), input.data);
        input.count = static_cast<uint32_t>(values.size());
        input.firstX = 0.0;
        input.increment = 1e-3;
        lib.markRequestRecord(acquisition, record);
    }
    measArray samples;
    // The request's own samples.
    measArray input;
    measLib lib{&samples};
};

// Every answer of the running measurements and the statistics of a record,
// bit for bit.
std::vector<uint64_t> answers(measLib& lib) {
    std::vector<uint64_t> bits;
    for (const uint32_t id : {4000u, 4004u, 4005u, 4016u}) {
        std::vector<double> values(4096);
        uint32_t count = 0;
        double firstX = 0.0, increment = 0.0;
        const int32_t status = lib.computeArray(id, 4096, values.data(), &count, &firstX, &increment);
        bits.push_back(static_cast<uint64_t>(status));
        bits.push_back(count);
        for (uint32_t i = 0; i < count && i < 4096; ++i) bits.push_back(std::bit_cast<uint64_t>(values[i]));
    }
    double value = 0, mean = 0, stdev = 0, min = 0, max = 0;
    int32_t count = 0;
    bits.push_back(static_cast<uint64_t>(
        lib.computeStatistics(6, &value, &mean, &stdev, &min, &max, &count)));
    for (const double v : {value, mean, stdev, min, max}) bits.push_back(std::bit_cast<uint64_t>(v));
    bits.push_back(static_cast<uint64_t>(count));
    return bits;
}

// Records 0 to 2 of acquisition 1 measured; then a request of records 0 and
// 1 of acquisition 2 (or of 1 and 2 of acquisition 1, each again) that
// fails after both were measured; then, as the case goes on, every record
// measured again. A library that made the failing request answers every
// one of them as one that did not, with the steps given, and a clear before
// the failing request or after it.
TEST(RequestRollBack, AFailedRequestAnswersAsNone) {
    struct Case {
        const char* name;
        std::vector<uint32_t> steps;
        bool clearBefore;
        bool clearAfter;
        bool sameAcquisition;
    };
    std::vector<Case> cases;
    for (const std::vector<uint32_t>& steps :
         {std::vector<uint32_t>{}, {4016}, {4004}, {4005}, {4026, 4016}})
        for (const bool clearBefore : {false, true})
            for (const bool clearAfter : {false, true})
                for (const bool sameAcquisition : {false, true})
                    cases.push_back({"", steps, clearBefore, clearAfter, sameAcquisition});
    for (const Case& c : cases) {
        std::string name = "steps";
        for (const uint32_t step : c.steps) name += " " + std::to_string(step);
        name += std::string(c.clearBefore ? ", clear before" : "") +
                (c.clearAfter ? ", clear after" : "") +
                (c.sameAcquisition ? ", the same acquisition" : ", the next acquisition");
        SCOPED_TRACE(name);
        Library failing, none;
        for (Library* l : {&failing, &none}) {
            l->lib.settings.arrayGain = 2.0;
            for (const uint32_t step : c.steps) ASSERT_EQ(l->lib.addProcessingStep(step), 0);
            for (int64_t record = 0; record < 3; ++record) {
                l->lib.beginRequest(false, &l->input);
                l->take(1, record);
                answers(l->lib);
                l->lib.endRequest(true);
            }
            if (c.clearBefore) {
                ASSERT_EQ(l->lib.clearStats(10000), 0);
            }
        }
        // The request that fails, after its records were measured.
        const uint64_t acquisition = c.sameAcquisition ? 1 : 2;
        failing.lib.beginRequest(true, &failing.input);
        for (const int64_t record : {int64_t{1}, int64_t{2}}) {
            failing.take(acquisition, c.sameAcquisition ? record : record - 1);
            answers(failing.lib);
        }
        failing.lib.endRequest(false);
        // What follows: a clear, then every record of the acquisition.
        for (Library* l : {&failing, &none}) {
            if (c.clearAfter) {
                ASSERT_EQ(l->lib.clearStats(10000), 0);
            }
        }
        for (int64_t record = 0; record < 3; ++record) {
            SCOPED_TRACE("record " + std::to_string(record));
            std::vector<uint64_t> got[2];
            int k = 0;
            for (Library* l : {&failing, &none}) {
                l->lib.beginRequest(false, &l->input);
                l->take(acquisition, record);
                got[k++] = answers(l->lib);
                l->lib.endRequest(true);
            }
            EXPECT_EQ(got[0], got[1]);
        }
    }
}

// A request that fails on the record the library holds measures it again
// afterwards, through the steps as acquired: the processed record and the
// running step answer as before the request.
TEST(RequestRollBack, TheRecordHeldIsMeasuredAgain) {
    for (const uint32_t step : {4016u, 4004u}) {
        SCOPED_TRACE(step);
        Library l;
        ASSERT_EQ(l.lib.addProcessingStep(step), 0);
        l.lib.beginRequest(false, &l.input);
        l.take(1, 0);
        const std::vector<uint64_t> before = answers(l.lib);
        l.lib.endRequest(true);
        l.lib.beginRequest(false, &l.input);
        l.take(1, 1);
        l.lib.endRequest(true);
        // A request of record 1 held, which fails after it was measured.
        l.lib.beginRequest(true, &l.input);
        answers(l.lib);
        l.lib.endRequest(false);
        l.lib.beginRequest(false, &l.input);
        const std::vector<uint64_t> again = answers(l.lib);
        l.lib.endRequest(true);
        Library once;
        ASSERT_EQ(once.lib.addProcessingStep(step), 0);
        for (const int64_t record : {int64_t{0}, int64_t{1}}) {
            once.lib.beginRequest(false, &once.input);
            once.take(1, record);
            if (record == 0) answers(once.lib);
            once.lib.endRequest(true);
        }
        EXPECT_EQ(again, answers(once.lib));
        EXPECT_NE(again, before);
    }
}

// A request of the record held after a clear (its steps, a running one
// among them, to run again over it) measures it in memory of its own: the
// samples held, their values, length and buffer, stay as they are while it
// runs, and after it fails; its success makes its record the samples'.
TEST(RequestRollBack, TheSamplesHeldStayWhileARequestRuns) {
    struct Held {
        const double* data;
        uint32_t count;
        std::vector<double> values;
        bool operator==(const Held&) const = default;
    };
    const auto held = [](const measArray& samples) {
        return Held{samples.data, samples.count,
                    std::vector<double>(samples.data, samples.data + samples.count)};
    };
    for (const uint32_t step : {4016u, 4004u}) {
        for (const bool succeeds : {false, true}) {
            SCOPED_TRACE(std::to_string(step) + (succeeds ? ", succeeding" : ", failing"));
            Library l;
            ASSERT_EQ(l.lib.addProcessingStep(step), 0);
            for (int64_t record = 0; record < 2; ++record) {
                l.lib.beginRequest(false, &l.input);
                l.take(1, record);
                answers(l.lib);
                l.lib.endRequest(true);
            }
            ASSERT_EQ(l.lib.clearStats(10000), 0);
            const Held before = held(l.samples);
            ASSERT_GT(before.count, 0u);
            l.lib.beginRequest(true, &l.input);
            const std::vector<uint64_t> measured = answers(l.lib);
            EXPECT_EQ(held(l.samples), before);
            l.lib.endRequest(succeeds);
            if (!succeeds) {
                EXPECT_EQ(held(l.samples), before);
            } else {
                EXPECT_NE(l.samples.data, before.data);
            }
            // The record answers as it did in the request.
            l.lib.beginRequest(false, &l.input);
            EXPECT_EQ(answers(l.lib), measured);
            l.lib.endRequest(true);
        }
    }
}

// While a request that may fail runs, the accumulating histograms answer
// the bins it leaves, and the bins held stay as they were, neither written
// nor replaced: a failure leaves them standing, a success makes the
// request's the histogram's.
TEST(RequestRollBack, TheBinsHeldStayWhileARequestRuns) {
    for (const uint32_t id : {4004u, 4005u}) {
        for (const bool succeeds : {false, true}) {
            SCOPED_TRACE(std::to_string(id) + (succeeds ? ", succeeding" : ", failing"));
            Library l;
            for (int64_t record = 0; record < 2; ++record) {
                l.lib.beginRequest(false, &l.input);
                l.take(1, record);
                answers(l.lib);
                l.lib.endRequest(true);
            }
            auto* histogram = static_cast<measHistogram*>(l.lib.measurement(id));
            const std::span<const double> held = histogram->counts();
            ASSERT_FALSE(held.empty());
            const std::vector<double> heldValues(held.begin(), held.end());
            l.lib.beginRequest(true, &l.input);
            l.take(1, 2);
            answers(l.lib);
            const std::span<const double> shown = histogram->counts();
            ASSERT_EQ(shown.size(), held.size());
            EXPECT_NE(std::vector<double>(shown.begin(), shown.end()), heldValues);
            EXPECT_EQ(std::vector<double>(held.begin(), held.end()), heldValues);
            const std::vector<double> shownValues(shown.begin(), shown.end());
            l.lib.endRequest(succeeds);
            if (succeeds) {
                const std::span<const double> now = histogram->counts();
                EXPECT_EQ(std::vector<double>(now.begin(), now.end()), shownValues);
                continue;
            }
            // Record 1 again, the same values: the histogram right after it.
            l.lib.beginRequest(false, &l.input);
            l.take(1, 1);
            answers(l.lib);
            l.lib.endRequest(true);
            const std::span<const double> now = histogram->counts();
            EXPECT_EQ(now.data(), held.data());
            EXPECT_EQ(std::vector<double>(now.begin(), now.end()), heldValues);
        }
    }
}

}  // namespace
}  // namespace requestrollback
