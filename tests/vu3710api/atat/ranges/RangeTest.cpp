/*
 * Tests how ranges compare and coerce values. DefaultComparison supplies the ordering and
 * equality, with a tolerance for doubles and no regard to case for strings, and the null ranges
 * give the same answers through equals(). NullRange<double> refuses NaN in coerce, while
 * ActuallyNullRange<double> lets it through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "atat/ranges/ActuallyNullRange.h"
#include "atat/ranges/DefaultComparison.h"
#include "atat/ranges/NullRange.h"
#include "vu3710api/atat/ErrorJson.h"

namespace range_test {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DefaultComparisonTest, DoubleTolerance) {
    struct Case {
        double a;
        double b;
        int32_t expected;
    };
    // Against zero the difference itself counts: 1e-13 is equal to 0.0, but 1e-12 is already
    // outside. Between nonzero values the size matters: 1e-13 and 2e-13 differ although they are
    // only 1e-13 apart, while 1.0 and 1.0 + 1e-13 are equal. Equal infinities must give 0, though
    // their difference is NaN. NaN on either side gives 1, so swapping the operands does not flip
    // the sign there.
    const Case cases[] = {
        {1.0, 1.0 + 1e-13, 0}, {1.0, 1.0 + 1e-11, -1}, {1.0 + 1e-11, 1.0, 1}, {0.0, 1e-13, 0},
        {0.0, 1e-12, -1},      {1e-13, 0.0, 0},        {1e-13, 2e-13, -1},    {-0.0, 0.0, 0},
        {kInf, kInf, 0},       {-kInf, kInf, -1},      {kNaN, kNaN, 1},       {kNaN, 1.0, 1},
        {1.0, kNaN, 1},        {0.0, kNaN, 1},         {-5.0, 5.0, -1},       {1e300, -1e300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(atat::DefaultComparison<double>::compare(c.a, c.b), c.expected);
        // equals must agree with compare on every row, so NaN is not equal to itself.
        EXPECT_EQ(atat::DefaultComparison<double>::equals(c.a, c.b), c.expected == 0);
    }
}

TEST(DefaultComparisonTest, StringsIgnoreCaseOtherTypesCompareExactly) {
    EXPECT_TRUE(atat::DefaultComparison<std::string>::equals("PFI0", "pfi0"));
    EXPECT_FALSE(atat::DefaultComparison<std::string>::equals("PFI0", "PFI1"));
    EXPECT_TRUE(atat::DefaultComparison<int>::equals(3, 3));
    EXPECT_FALSE(atat::DefaultComparison<int>::equals(3, 4));
    EXPECT_EQ(atat::DefaultComparison<vusdo::TriggerType>::compare(vusdo::TriggerType::Edge,
                                                                   vusdo::TriggerType::Software),
              -1);
}

TEST(NullRangeTest, DoubleRefusesOnlyNaN) {
    auto& range = atat::NullRange<double>::instance;
    // Infinity is a legal value here; only NaN is refused.
    EXPECT_EQ(range.coerce(kInf), kInf);
    EXPECT_EQ(range.coerce(-2.5), -2.5);
    auto error = atat_test::captureError([&] { range.coerce(kNaN); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA9126u);
    EXPECT_EQ(error.entries,
              (std::vector<std::string>{"usage kUsageTypeInvalidInput=NaN (float)",
                                        "comment The input value is not a number."}));
    EXPECT_TRUE(range.equals(1.0, 1.0 + 1e-13));
    EXPECT_FALSE(range.equals(kNaN, kNaN));
}

TEST(NullRangeTest, OtherTypesPassEveryValue) {
    EXPECT_EQ(atat::NullRange<std::string>::instance.coerce("Abc"), "Abc");
    EXPECT_TRUE(atat::NullRange<std::string>::instance.equals("PFI0", "pfi0"));
    EXPECT_EQ(atat::NullRange<long>::instance.coerce(-7), -7);
    // isnan is needed because NaN would fail EXPECT_EQ even when passed through unchanged.
    EXPECT_TRUE(std::isnan(vusdo::ActuallyNullRange<double>::instance.coerce(kNaN)));
    EXPECT_TRUE(vusdo::ActuallyNullRange<double>::instance.equals(0.0, 1e-13));
}

// As with NotSettable, a range built with code 0 still throws, using 0xBFFA4001, so a refused NaN
// cannot look like success.
TEST(NullRangeTest, CodeZeroIsNeverRaised) {
    atat::NullRange<double> range(0);
    auto error = atat_test::captureError([&] { range.coerce(kNaN); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA4001u);
}

}  // namespace

}  // namespace range_test
