/*
 * Pins down firCoefficients from two sides: which status it returns for bad arguments, and which
 * taps it writes for good ones. A table of calls checks the refusals, with a filled buffer to
 * expose a write that should not happen. The taps are then compared with the ideal sinc formulas
 * evaluated here, and a long low-pass is summed as a check on its gain at 0 Hz.
 */
#include "measurements/FirCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace measMath;

TEST(FirCoefficients, ChecksInOrderWithoutWriting) {
    struct Case {
        long type, taps;
        double fs, fLow, fHigh;
        long expected;
    };
    const Case cases[] = {
        {4, 11, 1000, 100, 200, kInvalidFilterType},
        {-1, 11, 1000, 100, 200, kInvalidFilterType},
        {lowPass, 0, 1000, 100, 200, kOrderBelowOne},
        {lowPass, 11, 1000, 600, 0, kAboveNyquist},
        {bandPass, 11, 1000, 100, 600, kAboveNyquist},
        {lowPass, 11, 1000, 0, 0, kInvalidFrequencies},
        {lowPass, 11, 0, -1, 0, kInvalidFrequencies},
        {bandPass, 11, 1000, 200, 200, kInvalidFrequencies},
        {bandStop, 11, 1000, 100, 0, kInvalidFrequencies},
        {highPass, 10, 1000, 100, 0, kEvenTaps},
        {bandStop, 10, 1000, 100, 200, kEvenTaps},
        {lowPass, 10, 1000, 100, 9999, kSuccess},  // fHigh plays no part for low-pass
        {bandPass, 10, 1000, 100, 200, kSuccess},
    };
    for (const Case& c : cases) {
        // One element at least, so that h[0] exists for the row with 0 taps; the 7.0 shows whether
        // a refused call wrote to it.
        std::vector<double> h(static_cast<std::size_t>(std::max(c.taps, 1L)), 7.0);
        EXPECT_EQ(firCoefficients(c.type, c.taps, h.data(), c.fs, c.fLow, c.fHigh), c.expected)
            << c.type << " " << c.taps << " " << c.fLow << " " << c.fHigh;
        if (c.expected != kSuccess) {
            EXPECT_EQ(h[0], 7.0);
        }
    }
}

TEST(FirCoefficients, IdealTaps) {
    const double fs = 1000, fLow = 100, fHigh = 250;
    const double wl = 2 * kPi * fLow / fs, wh = 2 * kPi * fHigh / fs;
    // sin(wl t) / (pi t) is 0/0 at the centre, so its limit wl / pi stands in: 2 * 100 / 1000 =
    // 0.2 here.
    const auto lowTap = [&](double t) { return t == 0 ? wl / kPi : std::sin(wl * t) / (kPi * t); };
    const auto highCut = [&](double t) { return t == 0 ? wh / kPi : std::sin(wh * t) / (kPi * t); };
    for (long taps : {1L, 10L, 11L, 25L}) {
        for (long type : {0L, 1L, 2L, 3L}) {
            if ((type == highPass || type == bandStop) && taps % 2 == 0) continue;
            std::vector<double> h(static_cast<std::size_t>(taps));
            ASSERT_EQ(firCoefficients(type, taps, h.data(), fs, fLow, fHigh), kSuccess);
            for (long i = 0; i < taps; ++i) {
                // Distance from the middle of the filter: 11 taps run from -5 to 5 and hit 0 at i
                // = 5, while 10 taps run from -4.5 to 4.5 and never meet the centre case.
                const double t = static_cast<double>(i) - static_cast<double>(taps - 1) / 2;
                const double delta = t == 0 ? 1.0 : 0.0;
                double expected = 0;
                switch (type) {
                    case lowPass: expected = lowTap(t); break;
                    case highPass: expected = delta - lowTap(t); break;
                    case bandPass: expected = highCut(t) - lowTap(t); break;
                    default: expected = delta - (highCut(t) - lowTap(t)); break;
                }
                EXPECT_NEAR(h[i], expected, 1e-13) << "type " << type << " taps " << taps << " i " << i;
                EXPECT_EQ(h[i], h[taps - 1 - i]);
            }
        }
    }
    // A long low-pass sums to about its 0 Hz gain of 1.
    std::vector<double> h(1001);
    ASSERT_EQ(firCoefficients(lowPass, 1001, h.data(), fs, fLow, 0), kSuccess);
    double sum = 0;
    for (double v : h) sum += v;
    EXPECT_NEAR(sum, 1.0, 2e-3);
}
