#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MeasLibFixture.h"
#include "measurements/SpectralMeasurements.h"

namespace {

using meastest::sine;

class SpectralMeasurementsTest : public meastest::MeasLibFixture {};

TEST(MeasSpectrumLines, LargestPowerOfTwoBelowTheCount) {
    const uint32_t cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {1000, 512}, {1024, 512},
                                 {1025, 1024}, {0x80000000u, 0x40000000u}, {0xFFFFFFFFu, 0x80000000u}};
    for (const auto& c : cases) EXPECT_EQ(measSpectrumLines(c[0]), c[1]) << c[0];
}

TEST_F(SpectralMeasurementsTest, PaddedRecordKeepsItsOwnScale) {
    load(std::vector<double>(1000, 0.75), 0.0, 1e-6);
    const Array a = array(4003);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(a.values.size(), 512u);
    EXPECT_EQ(a.firstX, 0.0);
    EXPECT_DOUBLE_EQ(a.increment, 1.0 / (1024 * 1e-6));
    EXPECT_NEAR(a.values[0], 0.75, 1e-12);  // scaled by the 1000 samples, not 1024
    EXPECT_EQ(value(4003), 1024.0);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    EXPECT_EQ(lib.computeArray(4019, 0, nullptr, &count, &firstX, &increment), 0);
    EXPECT_EQ(count, 512u);
    load(std::vector<double>(1024, 0.75), 0.0, 1e-6);
    EXPECT_EQ(array(4003).values.size(), 512u);
    EXPECT_EQ(array(4002).values.size(), 512u);
}

TEST_F(SpectralMeasurementsTest, SineOnAnExactLine) {
    for (int n : {1024, 1000}) {
        // 64 periods in 1024 samples; 1000 samples of the same tone are padded.
        load(sine(n, 2.0, 1024.0 / 64, 0.3), 0.0, 1e-6);
        EXPECT_NEAR(value(1008), 64 / (1024 * 1e-6), 1e-6) << n;
        if (n == 1024) {
            EXPECT_NEAR(value(1009), std::sqrt(2.0), 1e-12);
        }
        const Array db = array(4019);
        ASSERT_EQ(db.status, 0);
        ASSERT_EQ(db.values.size(), 512u);
        EXPECT_NEAR(db.values[64], 0.0, 1e-9);
        for (std::size_t k = 0; k < db.values.size(); ++k) EXPECT_LE(db.values[k], 1e-9) << k;
    }
    // The phase of a cosine on its line is 0 modulo 2π.
    load(sine(1024, 1.0, 1024.0 / 64, M_PI / 2), 0.0, 1e-6);
    const Array phase = array(4002);
    ASSERT_EQ(phase.values.size(), 512u);
    EXPECT_DOUBLE_EQ(phase.increment, 1.0 / (1024 * 1e-6));
    EXPECT_NEAR(std::remainder(phase.values[64], 2 * M_PI), 0.0, 1e-9);
}

TEST_F(SpectralMeasurementsTest, NoNonDcLine) {
    load(std::vector<double>(16, 0.0));
    EXPECT_EQ(value(1008), 1.0 / 16);
    EXPECT_EQ(value(1009), 0.0);
    EXPECT_EQ(array(4019).status, 26);
}

TEST_F(SpectralMeasurementsTest, TooShortRecords) {
    load({1, 2, 3});
    EXPECT_EQ(array(4003).values.size(), 2u);
    EXPECT_EQ(scalar(1008).status, 49);
    load({1});
    EXPECT_EQ(scalar(1008).status, 49);
    EXPECT_EQ(array(4003).status, 49);
    EXPECT_EQ(array(4019).status, 49);
}

}  // namespace
