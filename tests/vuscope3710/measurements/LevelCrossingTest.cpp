/*
 * Checks the library's level-crossing test on a sample pair against a reference that only compares
 * and does no arithmetic. For each level, a list of samples is built around it, and the two
 * predicates must agree on every ordered pair drawn from that list.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "measurements/LevelCrossing.h"

namespace {

// A pair crosses a level when its samples lie on both sides of it or on it:
// the sides decided by comparison, whatever the magnitudes.
bool crossesBySides(double a, double b, double level) {
    // Equality counts on both sides, so a pair that only touches the level crosses it, while a NaN
    // makes all four comparisons false. With level 0 and a = b = 1e-200 the result is false,
    // though the product of the distances, 1e-400, rounds to 0 as if a sample lay on the level.
    return (a <= level && b >= level) || (a >= level && b <= level);
}

TEST(LevelCrossing, PairsCrossWhereTheirSidesSayAtEveryMagnitude) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At -DBL_MAX the distance to DBL_MAX overflows, and at inf the distance to an infinite sample
    // is NaN.
    const std::vector<double> levels = {0.0,          -0.0,  1.0,      -1e-300, DBL_MIN,
                                        DBL_TRUE_MIN, 1e308, -DBL_MAX, inf};
    for (const double level : levels) {
        std::vector<double> samples = {0.0,
                                       -0.0,
                                       DBL_TRUE_MIN,
                                       -DBL_TRUE_MIN,
                                       DBL_MIN,
                                       -DBL_MIN,
                                       1e-200,
                                       -1e-200,
                                       1.0,
                                       -1.0,
                                       1e200,
                                       -1e200,
                                       DBL_MAX,
                                       -DBL_MAX,
                                       inf,
                                       -inf,
                                       nan,
                                       level,
                                       std::nextafter(level, inf),
                                       std::nextafter(level, -inf)};
        // Neighbours of the level a tiny distance away: their distances'
        // product underflows.
        samples.push_back(level + 1e-200);
        // At level 1.0 both sums round back to 1.0, so these two differ from the level only when
        // it is tiny.
        samples.push_back(level - 1e-200);
        for (const double a : samples)
            for (const double b : samples) {
                const double pair[] = {a, b};
                EXPECT_EQ(measCrossingMath::crosses(pair, 0, level), crossesBySides(a, b, level))
                    << "a " << a << " b " << b << " level " << level;
            }
    }
}

}  // namespace
