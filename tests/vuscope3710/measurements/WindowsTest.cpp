/*
 * Checks five window functions that multiply a caller's buffer in place and return a status. The
 * four cosine windows run from one table over several lengths, each sample compared with a closed
 * formula; the triangle window has its own expected values. The windows are periodic: sample k
 * matches sample n - k, and the peak of an even length lies at n / 2.
 */
#include "measurements/Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace measMath;

namespace {

struct WindowCase {
    const char* name;
    long (*window)(double*, long);
    double first;                       // w[0] of an array of ones
    double (*reference)(double a);      // the window at angle a = 2*pi*k/n
};

// The first values are compared exactly, so they keep rounding residue: 0.42 - 0.5 + 0.08 gives
// about -1.39e-17 in doubles, not 0.
const WindowCase kWindows[] = {
    {"hanning", hanningWindow, 0.0, [](double a) { return 0.5 - 0.5 * std::cos(a); }},
    {"hamming", hammingWindow, 0.08, [](double a) { return 0.54 - 0.46 * std::cos(a); }},
    {"blackman", blackmanWindow, -1.3877787807814457e-17,
     [](double a) { return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a); }},
    {"flatTop", flatTopWindow, -0.041794346999999954,
     [](double a) { return 0.2810638602 - 0.5208971735 * std::cos(a) + 0.1980389663 * std::cos(2 * a); }},
};

}  // namespace

TEST(Windows, PeriodicWindowsOnOnes) {
    for (const WindowCase& c : kWindows) {
        for (long n : {1L, 2L, 7L, 8L, 64L, 101L}) {
            SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(n));
            std::vector<double> w(static_cast<std::size_t>(n), 1.0);
            ASSERT_EQ(c.window(w.data(), n), kSuccess);
            EXPECT_EQ(w[0], c.first);
            for (long k = 1; k < n; ++k) {
                // At the middle of an even length the angle is pi and the coefficients add up to
                // 1, which must come out exactly, not just within the tolerance.
                if (n % 2 == 0 && k == n / 2) {
                    EXPECT_EQ(w[k], 1.0);
                    continue;
                }
                EXPECT_NEAR(w[k], c.reference(2 * kPi * k / n), 1e-13) << k;
                EXPECT_EQ(w[k], w[n - k]) << k;
            }
        }
    }
}

TEST(Windows, MultiplyInPlace) {
    std::vector<double> w{2, 2, 2, 2};
    ASSERT_EQ(hammingWindow(w.data(), 4), kSuccess);
    EXPECT_DOUBLE_EQ(w[0], 0.16);
    EXPECT_DOUBLE_EQ(w[1], 1.08);
    EXPECT_DOUBLE_EQ(w[2], 2.0);
    EXPECT_DOUBLE_EQ(w[3], 1.08);
}

// The expected factor is min(k, n - k) over n / 2 rounded down, so length 7 has two peaks (3/3 at
// k = 3 and 4) and length 8 one.
TEST(Windows, Triangle) {
    std::vector<double> w(7, 1.0);
    ASSERT_EQ(triangleWindow(w.data(), 7), kSuccess);
    const double expected[] = {0, 1.0 / 3, 2.0 / 3, 1, 1, 2.0 / 3, 1.0 / 3};
    for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(w[k], expected[k]) << k;
    std::vector<double> even(8, 3.0);
    ASSERT_EQ(triangleWindow(even.data(), 8), kSuccess);
    const double expectedEven[] = {0, 0.75, 1.5, 2.25, 3, 2.25, 1.5, 0.75};
    for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(even[k], expectedEven[k]) << k;
}

TEST(Windows, RejectEmptyLengths) {
    double w = 5.0;
    for (auto window : {hanningWindow, hammingWindow, blackmanWindow, flatTopWindow, triangleWindow}) {
        EXPECT_EQ(window(&w, 0), kCountNotPositive);
        EXPECT_EQ(window(&w, -3), kCountNotPositive);
    }
    // A rejected length must leave the buffer untouched.
    EXPECT_EQ(w, 5.0);
}
