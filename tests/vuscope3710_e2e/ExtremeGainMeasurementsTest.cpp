// Measurements through the driver on the build tree's real device (the board
// model) of a record that an array-gain processing step scales to either end
// of the range of doubles: the RMS is the fetched record's RMS times the gain
// (a long-double sum), the FFT frequency that of the unscaled record, the
// FFT amplitude and every line of the amplitude spectrum the unscaled ones
// times the gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace extremegain {
namespace {

constexpr ViInt32 kSamples = 4096;
constexpr ViReal64 kRate = 1e9;

class ExtremeGainMeasurements : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", kSamples, kRate)); }
    // Results of channel 0 with a gain step of gain (none for 1).
    struct Results {
        double rms = 0, fftFrequency = 0, fftAmplitude = 0;
        std::vector<double> spectrum;
    };
    Results measure(double gain) {
        Results r;
        EXPECT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        if (gain != 1.0) {
            EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MEAS_ARRAY_GAIN, gain), 0)
                << errorText(vi);
            EXPECT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", VUSCOPE_VAL_ARRAY_GAIN), 0) << errorText(vi);
        }
        EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_VOLTAGE_RMS, &r.rms), 0)
            << errorText(vi);
        EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_FFT_FREQUENCY, &r.fftFrequency), 0)
            << errorText(vi);
        EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_FFT_AMPLITUDE, &r.fftAmplitude), 0)
            << errorText(vi);
        r.spectrum.resize(kSamples);
        ViInt32 actual = 0;
        ViReal64 initialX = 0.0, increment = 0.0;
        EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurementArray(vi, "0", 0, VUSCOPE_VAL_AMPLITUDE_SPECTRUM, kSamples,
                                                             r.spectrum.data(), &actual, &initialX, &increment),
                  0)
            << errorText(vi);
        r.spectrum.resize(static_cast<size_t>(std::max<ViInt32>(actual, 0)));
        EXPECT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        return r;
    }

    TestDeviceSession session{kBoardModelDevice};
    const ViSession vi = session.vi;
};

TEST_F(ExtremeGainMeasurements, ResultsScaleWithTheGain) {
    std::vector<double> volts(kSamples);
    ViInt32 actual = 0;
    ViReal64 initialX = 0.0, increment = 0.0;
    ASSERT_EQ(vuDavuv3710_FetchWaveform(vi, "0", kSamples, volts.data(), &actual, &initialX, &increment), 0)
        << errorText(vi);
    ASSERT_EQ(actual, kSamples);
    const Results plain = measure(1.0);
    ASSERT_GT(plain.rms, 0.0);
    ASSERT_EQ(plain.spectrum.size(), static_cast<size_t>(kSamples / 2));
    double strongest = 0.0;
    for (double a : plain.spectrum) strongest = std::max(strongest, a);
    for (const double gain : {1e300, 1e-300, 0x1p1000, 0x1p-1000}) {
        SCOPED_TRACE(testing::Message() << "gain " << gain);
        const Results r = measure(gain);
        long double squares = 0;
        for (double v : volts) {
            const long double scaled = static_cast<long double>(static_cast<double>(v * static_cast<long double>(gain)));
            squares += scaled * scaled;
        }
        const long double rms = std::sqrt(squares / kSamples);
        EXPECT_LE(std::fabs(r.rms - rms), 1e-13L * rms) << r.rms << " for " << static_cast<double>(rms);
        EXPECT_EQ(r.fftFrequency, plain.fftFrequency);
        EXPECT_LE(std::fabs(r.fftAmplitude - plain.fftAmplitude * static_cast<long double>(gain)),
                  1e-12L * strongest * gain);
        ASSERT_EQ(r.spectrum.size(), plain.spectrum.size());
        long bad = 0;
        for (size_t k = 0; k < r.spectrum.size(); ++k)
            bad += !(std::fabs(r.spectrum[k] - plain.spectrum[k] * static_cast<long double>(gain)) <=
                     1e-12L * strongest * gain);
        EXPECT_EQ(bad, 0) << "lines unlike the unscaled record's times the gain";
    }
}

}  // namespace
}  // namespace extremegain
