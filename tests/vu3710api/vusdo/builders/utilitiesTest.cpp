// The shared range check and the shape of the coercion error it raises.
#include "vusdo/builders/utilities.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "atat/ranges/ActuallyNullRange.h"
#include "midt/DependencyAttribute.h"
#include "midt/IntermediateNode.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vu3710api/vusdo/builders/ErrorEntries.h"

namespace {

using builders_test::captureRaised;
using builders_test::channelUsage;
using builders_test::doubleUsage;
using builders_test::identifierUsage;
using midt_test::ProbeBuilder;
using midt_test::SessionRegistry;
using ::testing::ElementsAre;

// Calls checkRange and its interval form directly on attributes bound to a probe builder. Each
// test writes a desired value through the attribute's wrapper and then runs the check, which
// returns that value or raises an error. captureRaised turns the error into fields, so its code,
// origin and ordered entries can be compared. NaN and infinity serve both as values to refuse and
// as bounds.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The check is run through two kinds of accessor, a coerced writer on holdoff and a desired reader
// on offset. holdoff has no channel and offset belongs to channel "3", which shows up in the error
// entries. The accessors come last because binding needs the builder and the attributes to exist
// already.
class CheckRange : public ::testing::Test {
  protected:
    SessionRegistry registry;
    midt::Dependency root{"Verify Root Node"};
    // The standard attributes' range lets NaN and infinities reach the check.
    midt::DependencyAttribute<double> holdoff{1250016, nullptr, registry, 0.0,
                                              &vusdo::ActuallyNullRange<double>::instance};
    midt::DependencyAttribute<double> offset{1250002, "3", registry, 0.0};
    ProbeBuilder builder{root};
    midt::AttributeCoercedWriterAccessor<double>& holdoffWriter =
        builder.bind<midt::AttributeCoercedWriterAccessor<double>>(holdoff);
    midt::AttributeDesiredReaderAccessor<double>& offsetReader =
        builder.bind<midt::AttributeDesiredReaderAccessor<double>>(offset);
};

TEST_F(CheckRange, AFailureCarriesTheRangeErrorShape) {
    holdoff.getWrapper().setDesired(-1.0);
    const auto error = captureRaised([&] { vusdo::checkRange(holdoffWriter, 0.0, 2.5); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u));
    // The constant is kept as its unevaluated text. It works out to the code above: 0x80000000 +
    // 0x3FFA0000 + 0x10 = 0xBFFA0010.
    EXPECT_EQ(error.errorConstant, "(((-2147483647L-1) + 0x3FFA0000L) + 0x10)");
    EXPECT_EQ(error.file, "vusdo/builders/utilities");
    EXPECT_EQ(error.line, 28);
    EXPECT_EQ(error.component, "vu3710api");
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    // The order of the entries is part of the expected shape. Whole numbers are printed with one
    // decimal, as in -1.0, and 2.5 with six, as 2.500000.
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(1250016), doubleUsage("kUsageTypeInvalidValue", "-1.0"),
                            doubleUsage("kUsageTypeMinValue", "0.0"),
                            doubleUsage("kUsageTypeMaxValue", "2.500000")));
}

TEST_F(CheckRange, AChannelAttributeAddsItsChannelName) {
    offset.getWrapper().setDesired(3.0);
    const auto error = captureRaised([&] { vusdo::checkRange(offsetReader, -1.0, 1.0); });
    EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1250002), channelUsage("3"),
                                           doubleUsage("kUsageTypeInvalidValue", "3.0"),
                                           doubleUsage("kUsageTypeMinValue", "-1.0"),
                                           doubleUsage("kUsageTypeMaxValue", "1.0")));
}

TEST_F(CheckRange, AcceptsWithinTheToleranceAndRejectsNonFiniteValues) {
    struct Case {
        double value;
        double minimum;
        double maximum;
        bool accepted;
    };
    // A value may pass a bound slightly: 5e-13 over the maximum is accepted and 1e-9 over is
    // refused. A NaN maximum sets no upper limit, so 1e300 passes. Non-finite values are refused
    // whatever the bounds, even -infinity in a range that runs from -infinity to infinity.
    const Case cases[] = {
        {1.0, 0.0, 1.0, true},
        {1.0 + 5e-13, 0.0, 1.0, true},
        {1.0 + 1e-9, 0.0, 1.0, false},
        {-1e-13, 0.0, 1.0, true},
        {-1e-9, 0.0, 1.0, false},
        {1e300, 0.0, kNaN, true},
        {kInfinity, 0.0, kNaN, false},
        {kNaN, 0.0, 1.0, false},
        {-kInfinity, -kInfinity, kInfinity, false},
    };
    for (const Case& c : cases) {
        holdoff.getWrapper().setDesired(c.value);
        if (c.accepted) {
            // The comparison is exact: a value accepted through the tolerance, such as 1.0 +
            // 5e-13, comes back unchanged and is not clamped to the bound.
            EXPECT_EQ(vusdo::checkRange(holdoffWriter, c.minimum, c.maximum), c.value) << c.value;
        } else {
            EXPECT_THROW(vusdo::checkRange(holdoffWriter, c.minimum, c.maximum),
                         vuerr::ExceptionBase)
                << c.value;
        }
    }
}

TEST_F(CheckRange, TwoFailuresInARowCarryTheSameEntries) {
    holdoff.getWrapper().setDesired(7.0);
    const auto first = captureRaised([&] { vusdo::checkRange(holdoffWriter, 0.0, 1.0); });
    // Nothing may carry over from the first failure. If entries piled up between calls, the second
    // error would hold more of them than the first.
    const auto second = captureRaised([&] { vusdo::checkRange(holdoffWriter, 0.0, 1.0); });
    EXPECT_EQ(first.entries, second.entries);
}

TEST_F(CheckRange, TheIntervalFormUsesTheNodesBounds) {
    midt::IntermediateNode<vusdo::Interval> range("Nominal range for the trigger channel");
    // Bound by a builder that goes before the node does.
    ProbeBuilder checker(root);
    auto& rangeReader = checker.bind<midt::CoercedReaderAccessor<vusdo::Interval>>(range);
    // The interval is written straight into the node, with no builder resolved, and the check
    // reads its bounds from there through rangeReader.
    range.recruitCoercedWriter().setCoerced(vusdo::Interval{-2.5, 2.5});
    offset.getWrapper().setDesired(2.0);
    EXPECT_EQ(vusdo::checkRangeInInterval(offsetReader, rangeReader), 2.0);
    // -3.0 lies below the node's lower bound of -2.5. The error prints both bounds as taken from
    // the node, in the same shape as when they are passed as numbers.
    offset.getWrapper().setDesired(-3.0);
    const auto error =
        captureRaised([&] { vusdo::checkRangeInInterval(offsetReader, rangeReader); });
    EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1250002), channelUsage("3"),
                                           doubleUsage("kUsageTypeInvalidValue", "-3.0"),
                                           doubleUsage("kUsageTypeMinValue", "-2.500000"),
                                           doubleUsage("kUsageTypeMaxValue", "2.500000")));
}

}  // namespace
