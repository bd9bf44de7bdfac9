/*
 * Checks the in-place real transform and the amplitude and phase spectrum built on it. The
 * transform keeps the real part of line k at index k and the imaginary part at n - k, which the
 * last test uses to rebuild each spectrum line from a transform of the same samples. The other
 * tests compare signals whose spectra are known in closed form, and look at which outputs stay
 * untouched for bad or very short lengths.
 */
#include "measurements/RealFFT.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "measurements/ArrayKernels.h"

using namespace measMath;

TEST(RealFFT, OneCycleOfCosineAndSine) {
    std::vector<double> c(8);
    std::vector<double> s(8);
    for (int t = 0; t < 8; ++t) {
        c[t] = std::cos(2 * kPi * t / 8);
        s[t] = std::sin(2 * kPi * t / 8);
    }
    // The last argument is the base 2 logarithm of the length, 3 for 8 samples.
    ASSERT_EQ(realFFT(c.data(), 8, 3), kSuccess);
    ASSERT_EQ(realFFT(s.data(), 8, 3), kSuccess);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(c[k], k == 1 ? 4.0 : 0.0, 1e-14) << k;
        EXPECT_NEAR(s[k], k == 7 ? -4.0 : 0.0, 1e-14) << k;
    }
}

TEST(RealFFT, ShortLengthsAreLeftAlone) {
    double one = 3.5;
    EXPECT_EQ(realFFT(&one, 1, 0), kSuccess);
    EXPECT_EQ(one, 3.5);
    EXPECT_EQ(realFFT(&one, 0, -1), kSuccess);
    EXPECT_EQ(one, 3.5);
    double two[] = {3.0, 1.0};
    // Two samples are transformed: the sum 3 + 1 goes first, then the difference 3 - 1.
    EXPECT_EQ(realFFT(two, 2, 1), kSuccess);
    EXPECT_EQ(two[0], 4.0);
    EXPECT_EQ(two[1], 2.0);
}

TEST(AmplitudePhaseSpectrum, RejectsBadLengthsWithoutWriting) {
    std::vector<double> x(6, 1.0);
    double amplitude[3] = {9, 9, 9};
    double phase[3] = {9, 9, 9};
    double df = 9;
    EXPECT_EQ(amplitudePhaseSpectrum(x.data(), 6, 6, 0, amplitude, phase, 1.0, &df), kNotPowerOfTwo);
    EXPECT_EQ(amplitudePhaseSpectrum(x.data(), 0, 6, 0, amplitude, phase, 1.0, &df), kCountNotPositive);
    EXPECT_EQ(amplitude[0], 9);
    EXPECT_EQ(phase[0], 9);
    EXPECT_EQ(df, 9);
}

TEST(AmplitudePhaseSpectrum, TwoSamplesGiveOneLineAndNegativeMeanPhasePi) {
    const double x[] = {-1.0, -3.0};
    double amplitude[2] = {9, 9};
    double phase[2] = {9, 9};
    double df = 0;
    // The mean is -2, reported as amplitude 2 with phase pi. Two samples give 2/2 = 1 line, so the
    // second elements keep their 9, and the line spacing is 1/(2 * 0.25) = 2.
    EXPECT_EQ(amplitudePhaseSpectrum(x, 2, 2, 1, amplitude, phase, 0.25, &df), kSuccess);
    EXPECT_DOUBLE_EQ(amplitude[0], 2.0);
    EXPECT_DOUBLE_EQ(phase[0], kPi);
    EXPECT_EQ(amplitude[1], 9);
    EXPECT_EQ(phase[1], 9);
    EXPECT_DOUBLE_EQ(df, 2.0);
    const double single = 5.0;
    // One sample still yields a line, although 1/2 rounds down to 0.
    EXPECT_EQ(amplitudePhaseSpectrum(&single, 1, 1, 1, amplitude, phase, 1.0, &df), kSuccess);
    EXPECT_EQ(amplitude[0], 5.0);
    EXPECT_EQ(phase[0], 0.0);
}

TEST(AmplitudePhaseSpectrum, SineOnAnExactBinHasRmsAmplitude) {
    const long n = 1024;
    const double A = 3.0;
    const double dt = 1e-3;
    std::vector<double> x(n);
    for (long t = 0; t < n; ++t) x[t] = A * std::sin(2 * kPi * 50 * t / n) + 0.5;
    const std::vector<double> original = x;
    std::vector<double> amplitude(n / 2);
    std::vector<double> phase(n / 2);
    double df = 0;
    ASSERT_EQ(amplitudePhaseSpectrum(x.data(), n, n, 0, amplitude.data(), phase.data(), dt, &df), kSuccess);
    EXPECT_EQ(x, original);
    EXPECT_NEAR(amplitude[50], A / std::sqrt(2.0), 1e-12);
    // Phases are relative to a cosine, so a sine sits at -pi/2.
    EXPECT_NEAR(phase[50], -kPi / 2, 1e-12);
    EXPECT_NEAR(amplitude[0], 0.5, 1e-12);
    EXPECT_NEAR(amplitude[49], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(df, 1.0 / (n * dt));

    // Scaled by the samples before padding, not by the padded length.
    std::vector<double> scaled(n / 2);
    // With 1000 as the third argument the divisor is 1000 while the transform still runs over 1024
    // points, so the line grows by 1.024 to about 2.17.
    ASSERT_EQ(amplitudePhaseSpectrum(x.data(), n, 1000, 0, scaled.data(), phase.data(), dt, &df), kSuccess);
    EXPECT_NEAR(scaled[50], amplitude[50] * 1024 / 1000, 1e-12);
}

TEST(AmplitudePhaseSpectrum, UnwrapsPhasesWhenAsked) {
    // A delayed impulse has a linear phase that wraps.
    const long n = 64;
    std::vector<double> x(n, 0.0);
    x[5] = 1.0;
    std::vector<double> amplitude(n / 2);
    std::vector<double> wrapped(n / 2);
    std::vector<double> unwrapped(n / 2);
    double df = 0;
    ASSERT_EQ(amplitudePhaseSpectrum(x.data(), n, n, 0, amplitude.data(), wrapped.data(), 1.0, &df), kSuccess);
    ASSERT_EQ(amplitudePhaseSpectrum(x.data(), n, n, 1, amplitude.data(), unwrapped.data(), 1.0, &df), kSuccess);
    for (long k = 0; k < n / 2; ++k) {
        EXPECT_NEAR(unwrapped[k], -2 * kPi * 5 * k / n, 1e-12) << k;
        EXPECT_LE(std::fabs(wrapped[k]), kPi + 1e-12) << k;
    }
}

// The amplitudes, computed two lines at a time, are each line's own
// lineScale·sqrt(re² + im²) of the transform, bit for bit: at every line
// count (pairs and a line left over), and with lines that overflow, vanish
// below the normal doubles, are infinite or NaN.
TEST(AmplitudePhaseSpectrum, AmplitudesAreEachLinesOwn) {
    // The fixed seed gives the same records on every run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    // Squaring 1e300 overflows to infinity and squaring 1e-300 gives zero, so finite lines can
    // also have an infinite or vanishing amplitude.
    const double specials[] = {0.0,      -0.0,     1e300,     -1e300, 1e-300,
                               4.9e-324, INFINITY, -INFINITY, NAN};
    for (const long n : {2L, 4L, 8L, 16L, 32L, 1024L}) {
        for (int round = 0; round < 4; ++round) {
            std::vector<double> x(n);
            for (double& v : x) v = value(random);
            // Round 0 plain; then a few samples replaced by extreme values, and
            // in round 3 the whole record brought near the bottom of the range.
            for (int s = 0; s < round * 2 && s < n; ++s)
                x[random() % n] = specials[random() % std::size(specials)];
            // Squares of samples near 1e-160 are about 1e-320, which is subnormal and keeps few
            // significant bits.
            if (round == 3)
                for (double& v : x) v *= 1e-160;
            // The transform overwrites its input, so it works on a copy and the spectrum still
            // gets the samples.
            std::vector<double> transform = x;
            ASSERT_EQ(realFFT(transform.data(), n, log2Floor(n)), kSuccess);
            std::vector<double> amplitude(n / 2), phase(n / 2);
            double df = 0;
            ASSERT_EQ(
                amplitudePhaseSpectrum(x.data(), n, 3, 0, amplitude.data(), phase.data(), 1.0, &df),
                kSuccess);
            // The divisor is the 3 passed as the sample count above, not n. Since the comparison
            // is by bits, the factor has to be formed first and then multiplied once, as here.
            const double lineScale = 1.4142135623730951 / 3.0;
            for (long k = 1; k < n / 2; ++k) {
                const double re = transform[k];
                const double im = transform[n - k];
                const double expected = lineScale * std::sqrt(re * re + im * im);
                // A NaN never compares equal and its bits may vary, so only its presence is
                // checked.
                if (std::isnan(expected)) {
                    EXPECT_TRUE(std::isnan(amplitude[k])) << n << " " << k;
                } else {
                    EXPECT_EQ(std::bit_cast<uint64_t>(amplitude[k]),
                              std::bit_cast<uint64_t>(expected))
                        << n << " " << k;
                }
                // Phases get no such exception: their bits must match those of atan2 on every line
                // compared.
                EXPECT_EQ(std::bit_cast<uint64_t>(phase[k]),
                          std::bit_cast<uint64_t>(std::atan2(im, re)))
                    << n << " " << k;
            }
        }
    }
}
