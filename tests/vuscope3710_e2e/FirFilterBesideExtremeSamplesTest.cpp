// A FIR filter through the driver on the build tree's real device (the
// board model): channel 0 divided by channel 1 as a processing step, where
// channel 1's exact 0 V samples give the quotient's largest double, then the
// FIR filter at tap counts that take the FFT blocks. Every output is finite,
// as the direct sum's, and equals the direct sum of the quotient with the
// driver's taps (its filter's response to a unit impulse) within
// 1e-12 * B * sum|h|: B the largest quotient within the output's reach, or
// outside every extreme sample's reach the largest of the other quotients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace firextremes {
namespace {

// Long enough for channel 1 to hold several exact zeros of the model's signal.
constexpr ViInt32 kSamples = 200000;
constexpr ViReal64 kRate = 1e9;

class FirFilterBesideExtremeSamples : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0,1", kSamples, kRate)); }

    std::vector<double> volts(const char* channel) {
        std::vector<double> v(kSamples);
        ViInt32 actual = 0;
        ViReal64 initialX = 0.0, increment = 0.0;
        EXPECT_EQ(vuDavuv3710_FetchWaveform(vi, channel, kSamples, v.data(), &actual, &initialX,
                                            &increment),
                  0)
            << errorText(vi);
        EXPECT_EQ(actual, kSamples);
        return v;
    }
    // A low-pass filter of taps taps cut off at a tenth of the samples'
    // rate (rate, in hertz), Hamming window.
    void configureFilter(const char* channel, ViInt32 taps, ViReal64 rate) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, channel, VUSCOPE_ATTR_MEAS_FILTER_TYPE,
                                                  VUSCOPE_VAL_MEAS_FILTER_TYPE_LOWPASS),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, channel,
                                                   VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ, rate / 10),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, channel, VUSCOPE_ATTR_MEAS_FILTER_TAPS, taps),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, channel, VUSCOPE_ATTR_MEAS_FIR_FILTER_WINDOW,
                                                  VUSCOPE_VAL_MEAS_FIR_FILTER_WINDOW_HAMMING),
                  0)
            << errorText(vi);
    }
    // The channel's array measurement of kSamples samples.
    std::vector<double> arrayMeasurement(const char* channel, ViInt32 function) {
        std::vector<double> values(kSamples);
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, channel, 5.0, function, kSamples,
                                                    values.data(), &info),
                  0)
            << errorText(vi);
        values.resize(static_cast<size_t>(std::max<ViInt64>(info.sampleCount, 0)));
        return values;
    }

    TestDeviceSession session{kBoardModelDevice};
    const ViSession vi = session.vi;
};

TEST_F(FirFilterBesideExtremeSamples, QuotientByExactZerosFilteredAsByTheDirectSum) {
    const std::vector<double> numerator = volts("0");
    const std::vector<double> denominator = volts("1");
    std::vector<double> quotient(kSamples);
    std::vector<long> zeros;
    for (ViInt32 i = 0; i < kSamples; ++i) {
        if (denominator[i] == 0.0) zeros.push_back(i);
        quotient[i] = denominator[i] == 0.0 ? DBL_MAX : numerator[i] / denominator[i];
    }
    ASSERT_GE(zeros.size(), 2u) << "the record shows no extreme quotients";
    double rest = 0.0;
    for (ViInt32 i = 0; i < kSamples; ++i)
        if (denominator[i] != 0.0) rest = std::max(rest, std::fabs(quotient[i]));
    ASSERT_EQ(vuDavuv3710_SetAttributeViString(vi, "0", VUSCOPE_ATTR_MEAS_OTHER_CHANNEL, "1"), 0)
        << errorText(vi);
    for (const ViInt32 taps : {31, 64, 1001}) {
        SCOPED_TRACE(testing::Message() << taps << " taps");
        // The taps: the filter's response to a unit impulse on channel 1
        // (an impulse of one sample per second; its library gives the full
        // convolution from its start).
        configureFilter("1", taps, 1.0);
        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "1", VUSCOPE_VAL_IMPULSE), 0)
            << errorText(vi);
        std::vector<double> h = arrayMeasurement("1", VUSCOPE_VAL_FIR_WINDOWED_FILTER);
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "1"), 0) << errorText(vi);
        ASSERT_GE(h.size(), static_cast<size_t>(taps));
        h.resize(static_cast<size_t>(taps));
        double sum = 0.0;
        for (double v : h) sum += std::fabs(v);

        configureFilter("0", taps, kRate);
        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", VUSCOPE_VAL_DIVIDE_CHANNELS), 0)
            << errorText(vi);
        const std::vector<double> filtered = arrayMeasurement("0", VUSCOPE_VAL_FIR_WINDOWED_FILTER);
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        ASSERT_EQ(filtered.size(), static_cast<size_t>(kSamples - taps + 1));

        // Output k is the full convolution's value k + taps - 1: the
        // quotients k .. k + taps - 1 are in its reach. Every output is
        // finite; the direct sum is compared at every output within a
        // filter's length of an extreme quotient's reach and at every 16th
        // output elsewhere.
        long failures = 0, nonFinite = 0;
        size_t firstZero = 0;
        for (size_t k = 0; k < filtered.size(); ++k) {
            nonFinite += !std::isfinite(filtered[k]);
            while (firstZero < zeros.size() && static_cast<size_t>(zeros[firstZero]) + taps < k)
                ++firstZero;
            const bool near = firstZero < zeros.size() && static_cast<size_t>(zeros[firstZero]) <
                                                              k + 2 * static_cast<size_t>(taps);
            if (!near && k % 16 != 0) continue;
            bool reached = false;
            for (size_t z = firstZero; z < zeros.size() && static_cast<size_t>(zeros[z]) < k + taps;
                 ++z)
                reached = reached || static_cast<size_t>(zeros[z]) >= k;
            double direct = 0.0;
            for (ViInt32 j = 0; j < taps; ++j)
                direct +=
                    quotient[k + static_cast<size_t>(taps - 1 - j)] * h[static_cast<size_t>(j)];
            const double bound = 1e-12 * (reached ? DBL_MAX : rest) * sum;
            const double v = filtered[k];
            if (!(std::isfinite(v) && std::fabs(v - direct) <= bound) && failures++ < 3)
                ADD_FAILURE() << "output " << k << ": " << v << " for the direct sum's " << direct
                              << (reached ? " (an extreme quotient in reach)" : "");
        }
        EXPECT_EQ(nonFinite, 0);
        EXPECT_EQ(failures, 0) << "outputs unlike the direct sum's";
    }
}

}  // namespace
}  // namespace firextremes
