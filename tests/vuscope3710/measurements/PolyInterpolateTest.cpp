/*
 * Checks polynomial interpolation on small tables with known answers. The polynomial through n
 * points must reproduce data of degree n-1 inside and outside the table, and miss data of a higher
 * degree. Further tests cover a single point, the error codes together with what is written before
 * each return, and agreement between the two entry points.
 */
#include "measurements/PolyInterpolate.h"

#include <gtest/gtest.h>

#include <vector>

using namespace measMath;

TEST(PolyInterpolate, ExactForPolynomialsUpToDegreeNMinusOne) {
    // p(t) = 2 - t + 0.5 t^2 - 0.25 t^3 + 0.125 t^4, sampled unevenly.
    const auto p = [](double t) { return 2 - t + 0.5 * t * t - 0.25 * t * t * t + 0.125 * t * t * t * t; };
    const std::vector<double> xa{-1.5, -0.25, 0.5, 1.0, 3.0};
    for (long n = 1; n <= 5; ++n) {
        // The first n coefficients only: degree n-1.
        const double coefficients[] = {2, -1, 0.5, -0.25, 0.125};
        // For n = 3 this is 2 - t + 0.5 t^2, which three points determine completely, so the
        // expected error is rounding only.
        const auto q = [&](double t) {
            double sum = 0, power = 1;
            for (long i = 0; i < n; ++i, power *= t) sum += coefficients[i] * power;
            return sum;
        };
        std::vector<double> ya;
        for (long i = 0; i < n; ++i) ya.push_back(q(xa[static_cast<std::size_t>(i)]));
        for (double x : {-2.0, -1.5, 0.1, 0.75, 2.2, 4.0}) {
            double y = 0, dy = 0;
            ASSERT_EQ(polyInterpolate(xa.data(), ya.data(), n, x, &y, &dy), kSuccess);
            EXPECT_NEAR(y, q(x), 1e-12) << "n=" << n << " x=" << x;
        }
    }
    // Four points of a quartic are not exact, and the estimate says so.
    std::vector<double> ya;
    for (double t : xa) ya.push_back(p(t));
    double y = 0, dy = 0;
    // The error here is 0.125 * 3.5 * 2.25 * 1.5 * 1.0, about 1.48, far above the bound of 1e-3.
    ASSERT_EQ(polyInterpolate(xa.data(), ya.data(), 4, 2.0, &y, &dy), kSuccess);
    EXPECT_GT(std::abs(y - p(2.0)), 1e-3);
    EXPECT_NE(dy, 0.0);
}

TEST(PolyInterpolate, OnePointAndErrors) {
    const double xa[] = {1.0, 2.0, 1.0};
    const double ya[] = {4.0, 5.0, 6.0};
    double y = 9, dy = 9;
    EXPECT_EQ(polyInterpolate(xa, ya, 1, 10.0, &y, &dy), kSuccess);
    EXPECT_EQ(y, 4.0);
    EXPECT_EQ(dy, 0.0);

    y = 9;
    dy = 9;
    EXPECT_EQ(polyInterpolate(xa, ya, 0, 1.0, &y, &dy), kCountNotPositive);
    EXPECT_EQ(y, 9);
    // The equal abscissae are the first and third, so comparing neighbours alone would not find
    // them.
    EXPECT_EQ(polyInterpolate(xa, ya, 3, 1.5, &y, &dy), kEqualAbscissae);
    EXPECT_NE(y, 9);  // y has been written, dy has not
    EXPECT_EQ(dy, 9);
}

TEST(PolyInterpolate, CallerScratchGivesTheSameResult) {
    const double xa[] = {0, 1, 2, 3};
    const double ya[] = {1, 3, 2, 5};
    double c[4], d[4];
    double y1 = 0, dy1 = 0, y2 = 0, dy2 = 0;
    ASSERT_EQ(polyInterpolate(xa, ya, 4, 1.3, &y1, &dy1), kSuccess);
    // The scratch arrays hold one element per point.
    ASSERT_EQ(polyInterpolateWith(xa, ya, 4, 1.3, &y2, &dy2, c, d), kSuccess);
    EXPECT_EQ(y1, y2);
    EXPECT_EQ(dy1, dy2);
}
