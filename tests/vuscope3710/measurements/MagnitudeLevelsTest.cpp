// The levels of magnitude of a record: samples counted by exponent, zeros
// of either sign apart from the subnormals that share their exponent field
// (the largest subnormal exponent beside zeros, the smallest alone), the
// non-finite samples of either sign listed apart, and levels starting at a
// gap of 2^8 between exponents that follow each other, at both ends of the
// range of doubles.
#include "measurements/MagnitudeLevels.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>


using namespace measMath;

namespace {

struct LevelsCase {
    const char* name;
    std::vector<double> x;
    int count;
    int lowestTop;
    long zeros;
    // The indices of levels 1 .. count - 1, then of the non-finite samples.
    std::vector<std::vector<long>> lists;
};

std::vector<std::vector<long>> listsOf(const MagnitudeLevels& levels) {
    std::vector<std::vector<long>> lists;
    for (int l = 1; l <= levels.count(); ++l)
        lists.emplace_back(levels.indices(l), levels.indices(l) + levels.size(l));
    if (levels.count() == 0) lists.emplace_back(levels.nonFinite(), levels.nonFinite() + levels.nonFiniteCount());
    return lists;
}

}  // namespace

TEST(MagnitudeLevels, SortsSamplesByExponentAtEveryEndOfTheRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = HUGE_VAL;
    const double largestSubnormal = 0x1p-1023;  // exponent field 0, the top fraction bit
    const LevelsCase cases[] = {
        {"zeros of both signs", {0.0, -0.0, 0.0}, 0, 0, 3, {{}}},
        {"zeros beside samples at 1", {0.0, 1.0, -0.0, 0.75, 0.0}, 1, 0, 3, {{}}},
        {"magnitudes 2^7 apart: one level", {1.0, 0x1p-7, -0x1p-7}, 1, 0, 0, {{}}},
        {"magnitudes 2^8 apart: two", {1.0, 0x1p-8, -1.5}, 2, -8, 0, {{0, 2}, {}}},
        {"the largest subnormal beside zeros", {0.0, largestSubnormal, -0.0, -largestSubnormal}, 1, -1023, 2, {{}}},
        {"the smallest subnormal beside the largest", {DBL_TRUE_MIN, largestSubnormal, 0.0}, 2, -1074, 1,
         {{1}, {}}},
        {"a subnormal beside samples at 1", {1.0, 0.0, -3 * DBL_TRUE_MIN, 0.5}, 2, -1073, 1, {{0, 3}, {}}},
        {"the largest doubles beside 1", {1.0, DBL_MAX, -DBL_MAX, 0.25}, 2, 0, 0, {{1, 2}, {}}},
        {"non-finite samples of both signs", {1.0, -inf, nan, -nan, inf, 0.0}, 1, 0, 1, {{1, 2, 3, 4}}},
        {"non-finite samples alone", {nan, -inf}, 0, 0, 0, {{0, 1}}},
        {"every kind together", {0.0, DBL_TRUE_MIN, 1.0, -DBL_MAX, -inf, -0.0, 1e-300, nan}, 4, -1074, 2,
         {{6}, {2}, {3}, {4, 7}}},
    };
    for (const LevelsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MagnitudeLevels levels(c.x.data(), static_cast<long>(c.x.size()));
        ASSERT_TRUE(levels.ok());
        EXPECT_EQ(levels.count(), c.count);
        EXPECT_EQ(levels.lowestTop(), c.lowestTop);
        EXPECT_EQ(levels.lowestLimit(), c.count == 0 ? 0x1p-1074 : std::ldexp(1.0, c.lowestTop + 1));
        EXPECT_EQ(levels.zeroCount(), c.zeros);
        EXPECT_EQ(listsOf(levels), c.lists);
    }
}
