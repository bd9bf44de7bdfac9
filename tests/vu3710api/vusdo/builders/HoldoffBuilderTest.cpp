// The holdoff builder: range check, device minimum, conversion to sample
// clocks rounded up to the clock ratio, and refusal of counts that would not
// fit 64 bits.
#include "vusdo/builders/HoldoffBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "atat/ranges/ActuallyNullRange.h"
#include "midt/DependencyAttribute.h"
#include "midt/IntermediateNode.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vu3710api/vusdo/builders/ErrorEntries.h"

namespace {

using builders_test::captureRaised;
using builders_test::doubleUsage;
using builders_test::identifierUsage;
using midt::IntermediateNode;
using ::testing::ElementsAre;

constexpr double kTwoTo64 = 18446744073709551616.0;

class HoldoffTest : public ::testing::Test {
  protected:
    void configure(double rate, double minimum, int ratio) {
        sampleRate.recruitCoercedWriter().setCoerced(rate);
        minimumHoldoff.recruitCoercedWriter().setCoerced(minimum);
        clockRatio.recruitCoercedWriter().setCoerced(ratio);
        for (auto* node : {&sampleRate.getDependency(), &minimumHoldoff.getDependency(),
                           &clockRatio.getDependency()}) {
            node->markResolveRequired();
        }
    }
    unsigned long clocks() { return output.recruitCoercedReader().getCoerced(); }
    double coerced() { return holdoff.getWrapper().getCoerced(); }
    void request(double seconds) { holdoff.getWrapper().setDesired(seconds); }

    midt_test::SessionRegistry registry;
    midt::Dependency root{"Verify Root Node"};
    IntermediateNode<double> sampleRate{"ADC Sample Rate"};
    IntermediateNode<double> minimumHoldoff{"Minimum Ref to Ref Holdoff Time in Seconds"};
    IntermediateNode<int> clockRatio{"Sample clock to FPGA clock ratio"};
    midt::DependencyAttribute<double> holdoff{1250016, nullptr, registry, 0.0,
                                              &vusdo::ActuallyNullRange<double>::instance};
    IntermediateNode<unsigned long> output{"Reference-to-reference Holdoff (clocks)"};
    vusdo::HoldoffBuilder<unsigned long, 64> builder{root,       minimumHoldoff, sampleRate,
                                                     clockRatio, holdoff,        output};
};

TEST_F(HoldoffTest, ReadsTheRateFirstAndTheMinimumSecond) {
    EXPECT_EQ(builder.getName(), "HoldoffBuilder");
    EXPECT_THAT(builder.getDependency().getPrerequisites(),
                ElementsAre(&sampleRate.getDependency(), &minimumHoldoff.getDependency(),
                            &clockRatio.getDependency(),
                            &holdoff.recruitDesiredDependency().getDependency()));
}

TEST_F(HoldoffTest, RaisesToTheMinimumAndRoundsUpToTheRatio) {
    struct Case {
        double desired;
        double minimum;
        int ratio;
        unsigned long clocks;
    };
    const Case cases[] = {
        {0.0, 1e-6, 8, 1000},      // 1 µs at 1 GS/s is already a multiple of 8
        {0.0, 1.001e-6, 8, 1008},  // 1001 clocks round up to 1008
        {2e-6, 1e-6, 8, 2000},     // above the minimum: the request counts
        {1.001e-6, 0.0, 1, 1001},  // ratio 1 leaves the count alone
        {1.001e-6, 0.0, 0, 1001},  // a ratio below 1 counts as 1
        {1.001e-6, 0.0, -4, 1001},
    };
    for (const Case& c : cases) {
        configure(1e9, c.minimum, c.ratio);
        request(c.desired);
        root.resolve();
        EXPECT_EQ(clocks(), c.clocks) << c.desired << " " << c.minimum << " " << c.ratio;
        EXPECT_EQ(coerced(), static_cast<double>(c.clocks) / 1e9);
    }
}

TEST_F(HoldoffTest, RejectsValuesOutsideZeroToTheLargestCountThatFits) {
    configure(1e9, 0.0, 8);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {-1e-9, nan, std::numeric_limits<double>::infinity(), kTwoTo64 / 1e9 * 2}) {
        request(bad);
        const auto error = captureRaised([&] { root.resolve(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u));
        EXPECT_EQ(error.file, "vusdo/builders/utilities");
        ASSERT_EQ(error.entries.size(), 4u);
        EXPECT_EQ(error.entries[0], identifierUsage(1250016));
        EXPECT_EQ(error.entries[2], doubleUsage("kUsageTypeMinValue", "0.0"));
    }
}

TEST_F(HoldoffTest, TheLargestAcceptedHoldoffGivesACountThatFits) {
    // At 1 S/s the counter's limit is reached at 2^64 seconds: a holdoff at
    // that limit must not wrap to a small count.
    configure(1.0, 0.0, 8);
    request(kTwoTo64);
    EXPECT_THROW(root.resolve(), vuerr::ExceptionBase);

    const double largest = std::nextafter(kTwoTo64, 0.0);
    request(largest);
    root.resolve();
    EXPECT_EQ(clocks(), static_cast<unsigned long>(largest));
    EXPECT_EQ(clocks() % 8, 0u);

    // Within the range check's tolerance of the maximum, yet beyond what
    // fits: refused, not wrapped.
    request(largest * (1 + 5e-13));
    EXPECT_THROW(root.resolve(), vuerr::ExceptionBase);
}

TEST_F(HoldoffTest, ARatioNotDividingTheLimitStillRoundsUpWithinIt) {
    // With a ratio of 3 the largest multiple below 2^64 is 2^64 - 1; the
    // largest double below it is 2^64 - 2048, which is not a multiple of 3 and
    // rounds up within range.
    configure(1.0, 0.0, 3);
    const double largest = std::nextafter(kTwoTo64, 0.0);
    request(largest);
    root.resolve();
    EXPECT_EQ(clocks() % 3, 0u);
    EXPECT_GE(clocks(), static_cast<unsigned long>(largest));
}

// A rate that is not a positive finite number converts no holdoff: refused,
// with nothing written, instead of storing a NaN holdoff as success.
TEST_F(HoldoffTest, ARateThatIsNotPositiveIsRefused) {
    configure(1e9, 0.0, 8);
    request(1e-6);
    root.resolve();
    const unsigned long before = clocks();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double rate : {0.0, -0.0, -1e9, nan, std::numeric_limits<double>::infinity()}) {
        for (double desired : {0.0, 1e-6}) {
            configure(rate, 0.0, 8);
            request(desired);
            const auto error = captureRaised([&] { root.resolve(); });
            EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u)) << rate << " " << desired;
            ASSERT_EQ(error.entries.size(), 4u) << rate;
            EXPECT_EQ(error.entries[0], identifierUsage(1250016));
            EXPECT_EQ(clocks(), before);
            EXPECT_FALSE(std::isnan(coerced())) << rate;
        }
    }
}

// A device minimum that pushes the count past the limit is the value named as
// invalid, not the user's request (which was within range).
TEST_F(HoldoffTest, AMinimumBeyondTheLimitIsTheValueNamed) {
    configure(1.0, kTwoTo64 * 2, 8);
    request(1.0);
    const auto error = captureRaised([&] { root.resolve(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u));
    ASSERT_EQ(error.entries.size(), 4u);
    EXPECT_EQ(error.entries[1], doubleUsage("kUsageTypeInvalidValue", "36.893488147419103e18"));
}

}  // namespace
